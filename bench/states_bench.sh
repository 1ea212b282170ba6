#!/bin/sh
# Benchmark of the search for every steady state against the first pass, in
# one command from the repository:
#   bench/states_bench.sh [--conditions N] [--cpus 8] [--repeat R] [--keep]
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j "${PELMARIN_BENCH_JOBS:-5}" --target states_bench >/dev/null
exec "$build/states_bench" "$@"
