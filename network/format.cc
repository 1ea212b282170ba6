#include "network/format.h"

#include <locale>
#include <sstream>

std::string format_double(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}
