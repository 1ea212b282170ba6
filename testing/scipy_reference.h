// The steady states and oscillations of a network computed independently with
// NumPy and SciPy (testing/steady_states.py), for the tests of the search.
#pragma once

#include <string>
#include <vector>

#include "testing/reference_solver.h"

// The set `p` (a steady-state line's parameter values) of `model`, asked
// "zero" (the state a stiff integration from zero ends on), "all" (every
// stable steady state of a network of one or two nodes, from the nullclines)
// , "period" (the period, then every node's minimum and maximum on the limit
// cycle) or "twins" (where the trajectory from zero ends with the nodes of each
// class kept equal, then the largest real part of the Jacobian's eigenvalues
// there); `more` adds members to the script's JSON ("\"end\":5000" for the
// period's time, "\"twins\":[[2,3]]"): the lines of numbers the script
// prints. Empty when it failed.
std::vector<std::vector<double>> scipy_reference(const ReferenceModel& model,
                                                 const std::vector<double>& p,
                                                 const std::string& ask,
                                                 const std::string& more = "");

// Every stable steady state of each of the `sets` of `model` by a multistart of hundreds of
// points integrated to rest, polished and kept when every eigenvalue of the Jacobian has a
// negative real part: one list of states a set, in the sets' order. Empty when it failed.
std::vector<std::vector<std::vector<double>>> scipy_multistart(
    const ReferenceModel& model, const std::vector<std::vector<double>>& sets);
