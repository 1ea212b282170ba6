// The parameter sets reach the solver through a table written with nine
// decimals: a value the format cannot carry would be screened as another.
#pragma once

// Returns when every value of every range is written to within 0.1 % and
// no two values of a range are written alike; otherwise refuses the input
// (status 122) naming the parameter and the smallest value that works.
void decimals_pass();
