/*
 * Builds the headers and status rows of the result tables and reads status rows back. The node
 * columns follow NODE_NAME, so the network must be loaded before the headers are built.
 * read_status_line takes apart what status_line joins.
 */
#include "network/result_tables.h"

#include <charconv>
#include <system_error>

#include "network/tables.h"

const char kStatusHeader[] = "row\tstatus\treason";

std::string states_header() {
  std::string header = "row\tstate";
  for (const std::string& node : NODE_NAME) header += "\t" + node;
  return header;
}

std::string oscillations_header() {
  std::string header = "row\tperiod";
  for (const std::string& node : NODE_NAME) header += "\t" + node + "_min\t" + node + "_max";
  return header + "\tnote";
}

std::string status_line(std::int64_t row, const std::string& status, const std::string& reason) {
  return std::to_string(row) + "\t" + status + "\t" + reason;
}

bool read_status_line(const std::string& line, StatusLine* status) {
  const std::size_t first = line.find('\t');
  if (first == std::string::npos) return false;
  const std::size_t second = line.find('\t', first + 1);
  if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) return false;
  const std::from_chars_result read =
      std::from_chars(line.data(), line.data() + first, status->row);
  // The number must fill its field: "12x" fails, and so does the header, which also has two tabs
  // but starts with "row". The row may already be changed when false is returned.
  if (read.ec != std::errc() || read.ptr != line.data() + first || status->row < 1) return false;
  status->status = line.substr(first + 1, second - first - 1);
  status->reason = line.substr(second + 1);
  return !status->status.empty();
}
