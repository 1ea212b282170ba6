// Numbers as the text files and the console show them.
#pragma once

#include <string>

// A double as a default-formatted stream writes it (printf "%g": six
// significant digits, exponent form below 1e-4 and from 1e6 on).
std::string format_double(double value);
