// The progress line of the sensitivity run: a varied parameter counts as finished once SENS
// has recorded the length of the collected table after its lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

// "  finished / total varied parameters done"
std::string format_sensitivity_progress(int finished, int total);

// The varied parameters among `index_texts` that the record at `record` lists.
int recorded_parameters(const std::string& record, const std::vector<std::string>& index_texts);

// A callback for run_launch: empty (no progress) when standard error is no terminal.
std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts);
