#!/bin/sh
# Benchmark of the check of every steady-state row and the second pass, in
# one command from the repository:
#   bench/rowcheck_bench.sh [--values N] [--cpus 1,4] [--repeat R]
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target rowcheck_bench >/dev/null
exec "$build/rowcheck_bench" "$@"
