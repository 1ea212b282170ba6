// The progress line of the sensitivity run: a process counts as finished once
// its output file exists and it no longer runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

// "  finished / total sensitivity processes finished"
std::string format_process_progress(int finished, int total);

// A callback for run_launch: empty (no progress) when standard error is no terminal.
std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts);

// Whether a "./SENS ... «index»" process of this working directory still runs.
bool sensitivity_process_running(const std::string& index_text);
