#!/bin/sh
# Benchmark of the sensitivity module, in one command from the repository:
#   bench/sens_bench.sh [--rows 100000,1000000,2000000] [--values 5] [--keep]
# Builds the module libraries (Release) and the driver, then runs the driver.
set -eu
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelmarin_sensitivity pelmarin_steadystate >/dev/null
g++ -std=c++17 -O2 -Wall -Wextra -I. bench/sens_bench.cc testing/network_builder.cc \
  "$build/libpelmarin_sensitivity.a" "$build/libpelmarin_steadystate.a" \
  "$build/libpelmarin_run.a" "$build/libpelmarin_network.a" -o "$build/sens_bench"
exec "$build/sens_bench" "$@"
