// The parameter sets reach the solver through a table written with nine
// decimals: a value the format cannot carry would be screened as another.
#pragma once

#include "network/refusal.h"

// Nothing when every value of every range is written to within 0.1 % and no
// two values of a range are written alike; otherwise the refusal (status 122)
// naming the parameter and the smallest value that works.
Refused decimals_pass();
