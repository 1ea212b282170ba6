#include "network/format.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

std::string format_double(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string format_significant(double value, int digits) {
  // printf writes a NaN with its sign bit as "-nan".
  if (std::isnan(value)) return "nan";
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}
