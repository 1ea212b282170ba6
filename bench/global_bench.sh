#!/bin/sh
# Benchmark of the global sensitivity step, in one command from the repository:
#   bench/global_bench.sh [--conditions 100000,1000000] [--nodes 3] [--varied 3] [--repeat 3]
# Builds the driver (Release, a target of the CMake build), then runs it.
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j 6 --target global_bench >/dev/null
exec "$build/global_bench" "$@"
