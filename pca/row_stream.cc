#include "pca/row_stream.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "pca/table_lines.h"

namespace {

// The field's value, as R's scan reads it; NaN when it is no number. An empty (missing)
// field is `missing`.
double value_of(std::string_view field, double missing) {
  if (field.empty()) return missing;
  if (field.front() == '+') field.remove_prefix(1);
  double value = std::numeric_limits<double>::quiet_NaN();
  const std::from_chars_result read =
      std::from_chars(field.data(), field.data() + field.size(), value);
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond the doubles: an infinity, below them, zero, as strtod reads them.
    return std::strtod(std::string(field).c_str(), nullptr);
  }
  if (read.ec != std::errc() || read.ptr != field.data() + field.size())
    return std::numeric_limits<double>::quiet_NaN();
  return value;
}

bool has_inf_or_nan(std::string_view field) {
  return field.find("inf") != std::string_view::npos || field.find("nan") != std::string_view::npos;
}

// The values of the rows of [begin, end) that `kind` keeps, appended to `out` as bytes.
void values_of_part(const char* text, std::size_t begin, std::size_t end, PCARows kind,
                    std::size_t first_field, std::size_t columns, std::string* out) {
  std::vector<std::string_view> fields(columns);
  std::vector<double> row(columns);
  for_each_line_columns(text, begin, end, first_field, &fields, [&](const auto& fields) {
    bool keep = kind == PCARows::kSensitivity;
    for (std::size_t c = 0; c < columns; ++c) {
      if (kind == PCARows::kSensitivity) {
        if (has_inf_or_nan(fields[c])) keep = false;
        row[c] = value_of(fields[c], std::numeric_limits<double>::quiet_NaN());
      } else {
        // awk compares a missing field, an empty text, and a text that is no number unequal
        // to 0: the row is kept, for the reader to refuse.
        if (!(value_of(fields[c], std::numeric_limits<double>::quiet_NaN()) == 0)) keep = true;
        row[c] = value_of(fields[c], std::numeric_limits<double>::quiet_NaN());
      }
    }
    if (keep) out->append(reinterpret_cast<const char*>(row.data()), columns * sizeof(double));
  });
}

}  // namespace

long long stream_node_values(const std::string& table, PCARows kind, std::size_t first_field,
                             std::size_t columns, unsigned threads, int fd, std::string* fault) {
  const MappedTable in(table);
  if (!in.fault.empty()) {
    *fault = in.fault;
    return -1;
  }
  long long rows = 0;
  int error = 0;
  const bool whole = in_line_rounds(
      in.text, in.size, threads,
      [&](std::size_t begin, std::size_t end, long long, std::string* values) {
        values_of_part(in.text, begin, end, kind, first_field, columns, values);
      },
      [&](const std::string& values) {
        if (!write_whole(fd, values)) {
          error = errno;
          return false;
        }
        rows += static_cast<long long>(values.size() / (columns * sizeof(double)));
        return true;
      });
  if (!whole) {
    *fault = std::string("could not write the rows (") + std::strerror(error) + ")";
    return -1;
  }
  return rows;
}
