// Numbers as the text files and the console show them.
#pragma once

#include <string>

// A double as a default-formatted stream writes it (printf "%g": six
// significant digits, exponent form below 1e-4 and from 1e6 on).
std::string format_double(double value);

// A double with `digits` significant digits (printf "%.«digits»g"), for the tables that must
// carry more than six; NaN is always written "nan".
std::string format_significant(double value, int digits);
