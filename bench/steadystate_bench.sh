#!/bin/sh
# Benchmark of the steady-state module, in one command from the repository:
#   bench/steadystate_bench.sh [--values N] [--cpus 1,2,4,8] [--memory 3,4,5] [--keep]
# Builds the module's library (Release) and the driver, then runs the driver.
set -eu
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelmarin_steadystate >/dev/null
g++ -std=c++17 -O2 -Wall -Wextra -I. bench/steadystate_bench.cc testing/network_builder.cc \
  "$build/libpelmarin_steadystate.a" "$build/libpelmarin_run.a" "$build/libpelmarin_network.a" \
  -o "$build/steadystate_bench"
exec "$build/steadystate_bench" "$@"
