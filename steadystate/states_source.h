// The generated search for every steady state, STATES.cc, and its compilation.
#pragma once

#include <cstdint>
#include <string>

// The search starts from every vertex of the narrowed box on a network of up to
// kVertexNodes nodes, then from rounds of `--states K` spread points until a
// round finds no new state, at most kSearchRounds rounds.
constexpr int kVertexNodes = 8;
constexpr int kSearchRounds = 8;

// The whole text of STATES.cc for the network in the tables.
std::string states_source();
// The search built with Pelmarin: STATES.cc's text with the network read from
// STATES_network.txt at start, the same for every network.
std::string prebuilt_states_source();

// The compile of STATES.cc, with light or full optimisation; the program writes the same bytes
// either way. It is the longest compile of a run, which waits for it on a small screen: -Og
// takes about half the time of -O2 and the program runs about 15 % slower. A screen of
// kOptimisedStatesFromSets sets or more gets -O2.
std::string states_compile_command(bool optimised);
constexpr std::int64_t kOptimisedStatesFromSets = 10000;

// Writes STATES.cc and starts its compile into STATES (beside the other
// compiles), when the network can have several steady states or oscillate;
// otherwise does nothing.
void start_STATES();
// Waits for the compile that start_STATES started.
void finish_STATES();
// Stops the compile that start_STATES started, when the run does not need STATES after all.
void cancel_STATES();
