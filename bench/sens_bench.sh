#!/bin/sh
# Benchmark of the sensitivity module, in one command from the repository:
#   bench/sens_bench.sh [--rows 100000,1000000,2000000] [--values 5] [--keep]
# Builds the driver (Release, a target of the CMake build), then runs it.
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target sens_bench >/dev/null
exec "$build/sens_bench" "$@"
