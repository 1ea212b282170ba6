// The page's section on where in the parameter space things happen: the maps, the periods and
// each node's response, each plot with its numbers in a table beside it.
#pragma once

#include <string>

#include "report/landscape.h"

std::string landscape_section(const Landscape& land);
