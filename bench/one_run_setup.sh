# The set-up of the benchmarks of one whole run, sourced by bench/stage_trace.sh and
# bench/minimal_run.sh from the repository's root with their arguments, [--pelmarin PATH]
# [--keep] SIZE CPUS: builds Pelmarin in build-bench unless --pelmarin names one, and makes a
# fresh directory $dir (under /tmp, named after $scratch_name) holding the pipeline benchmark's
# screen of SIZE conditions (10000000: 9,984,600 of them) with CPUS CPUs as input.inp and the stand-in viewer in bin.
# Sets build, pelmarin (absolute), commit, keep, size, cpus and dir.
# Every run compiles its programs unless the caller chose a directory of kept ones, or "fresh":
# a new empty one, so that the run is a network's first.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
build=${PELMARIN_BENCH_BUILD:-build-bench}
pelmarin=""
keep=no
while [ $# -gt 2 ]; do
  case "$1" in
    --pelmarin) pelmarin=$2; shift 2 ;;
    --keep) keep=yes; shift ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: $0 [--pelmarin PATH] [--keep] SIZE CPUS" >&2; exit 1; }
size=$1 cpus=$2
case "$size" in
  1000|10000|100000|1000000|10000000) ;;
  *) echo "sizes: 1000 10000 100000 1000000 10000000" >&2; exit 1 ;;
esac
case "$cpus" in
  ''|*[!0-9]*|0) echo "CPUS: a whole number from 1 up" >&2; exit 1 ;;
esac
# One build at a time: a second benchmark started meanwhile waits, then finds it done, instead
# of relinking the binary under the first one.
mkdir -p "$build"
exec 9> "$build/.bench-build.lock"
flock 9
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
if [ -z "$pelmarin" ]; then
  cmake --build "$build" -j 6 --target Pelmarin precompiled_headers analysis_bench >/dev/null
  pelmarin=$build/Pelmarin
  commit=$(bench/commit_of_tree.sh)
else
  cmake --build "$build" -j 6 --target analysis_bench >/dev/null
  commit=$pelmarin
fi
exec 9>&-
pelmarin=$(realpath "$pelmarin")
dir=$(mktemp -d "/tmp/$scratch_name-XXXXXX")
[ "$PELMARIN_COMPILE_CACHE" = fresh ] && PELMARIN_COMPILE_CACHE=$dir/kept
mkdir "$dir/bin"
printf '#!/bin/sh\nexit 0\n' > "$dir/bin/eog"
chmod +x "$dir/bin/eog"
"$build/analysis_bench" --write-input "$size" "$cpus" > "$dir/input.inp"
