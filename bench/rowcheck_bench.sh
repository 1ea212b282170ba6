#!/bin/sh
# Benchmark of the check of every steady-state row and the second pass, in
# one command from the repository:
#   bench/rowcheck_bench.sh [--values N] [--cpus 1,4] [--repeat R]
set -eu
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelmarin_steadystate >/dev/null
g++ -std=c++17 -O2 -Wall -Wextra -I. bench/rowcheck_bench.cc testing/network_builder.cc \
  "$build/libpelmarin_steadystate.a" "$build/libpelmarin_run.a" "$build/libpelmarin_network.a" \
  -o "$build/rowcheck_bench"
exec "$build/rowcheck_bench" "$@"
