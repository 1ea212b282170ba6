// The progress lines of the steady-state stages: the solver run and the check
// of its rows, counted in the numbered files their processes append to.
#pragma once

#include <cstdint>
#include <functional>

// Callbacks for run_launch: empty (no progress) when standard error is no terminal.
// The steady-state run: lines of results_CPU<k> against those of ParameterBlock_CPU<k>.
std::function<void()> steady_state_progress(int cpus);
// The check of the steady-state rows: lines of checked_CPU<k> against the table's rows.
std::function<void()> row_check_progress(int processes, std::int64_t rows);
