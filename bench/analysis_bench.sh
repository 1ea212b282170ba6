#!/bin/sh
# The analysis stage before and after it was made faster, in one command from the repository:
#   bench/analysis_bench.sh [--sizes 100000,1000000] [--runs 3] [RUN_DIR...]
# Without RUN_DIRs it runs Pelmarin (answered E, 8 CPUs) on the pipeline benchmark's screens of
# those sizes in build-bench/analysis_runs/ first, then times the earlier extraction and script
# against the module's steps on their tables, interleaved, and compares every plot and table.
# Expected time: about 2 minutes for 10^5, 10 for 10^6 (15 shared cores, measured).
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
sizes=100000,1000000
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j 6 --target Pelmarin precompiled_headers analysis_bench >/dev/null
if [ $# -eq 0 ]; then
  for size in $(echo "$sizes" | tr , ' '); do
    dir="$build/analysis_runs/$size"
    rm -rf "$dir" && mkdir -p "$dir"
    "$build/analysis_bench" --write-input "$size" 8 > "$dir/in.inp"
    (cd "$dir" && echo E | "$OLDPWD/$build/Pelmarin" in.inp > run.log 2>&1) || {
      echo "the run of $size conditions did not complete: see $dir/run.log" >&2
      exit 1
    }
    set -- "$@" "$dir"
  done
fi
"$build/analysis_bench" "$PWD" "$runs" "$@" | grep '^|'
