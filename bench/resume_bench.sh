#!/bin/sh
# What a stop costs, in one command from the repository:
#   bench/resume_bench.sh [--size 100000] [--cpus 8] [--at 0.9] [--runs 3] [--no-results]
# Builds Pelmarin and the driver (Release, targets of the CMake build), runs the whole-pipeline
# screen to its end and, in turns, the same screen killed at 90 % of its solver stage and
# resumed, checks that the resumed RESULTS equal the full run's byte for byte, and writes the
# medians into the section "Resuming a stopped run" of bench/RESULTS.md.
# Expected time: about 2 minutes on 15 cores (measured).
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j 6 --target Pelmarin precompiled_headers resume_bench >/dev/null
results="--results bench/RESULTS.md"
for arg in "$@"; do [ "$arg" = --no-results ] && results=""; done
set -- $(for arg in "$@"; do [ "$arg" = --no-results ] || echo "$arg"; done)
# The viewer is not wanted: a stand-in that returns at once, first on PATH.
viewer=$(mktemp -d)
trap 'rm -rf "$viewer"' EXIT
printf '#!/bin/sh\nexit 0\n' > "$viewer/eog"
chmod +x "$viewer/eog"
PATH="$viewer:$PATH" "$build/resume_bench" --pelmarin "$(pwd)/$build/Pelmarin" $results "$@"
