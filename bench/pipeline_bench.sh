#!/bin/sh
# Benchmark of the whole pipeline, answered "E", in one command from the repository:
#   bench/pipeline_bench.sh [--with-1e6] [--sizes 100,1000,10000,100000] [--cpus 1,N]
#                           [--no-results] [--keep]
# Builds Pelmarin and the driver (Release, targets of the CMake build), runs every configuration
# (screen size x CPUs, by default 10^2 to 10^5 conditions with 1 and nproc CPUs), prints the
# tables and writes them into the section "Whole pipeline" of bench/RESULTS.md.
# Expected time: about 6 minutes on 15 cores (measured), about 8 on 2 (estimated); --with-1e6
# takes about 55 minutes on 15 cores (measured): the R analyses and the one-CPU solver run grow
# with the screen.
#
#   bench/pipeline_bench.sh --versus-script [--sizes 1000,10000,100000] [--cpus 1,8] [--runs 3]
#                           [--no-results] [--keep]
# runs Pelmarin side by side with bench/screen_in_python.py on the same screens, in turns,
# checks that the script's tables equal Pelmarin's byte for byte, and writes the medians into
# the section "Side by side with a Python script" of bench/RESULTS.md (needs python3-numpy,
# python3-scipy, python3-matplotlib). Expected time: about 6 minutes on 15 cores (measured).
#
#   bench/pipeline_bench.sh --versus-peer PATH [--sizes ...] [--cpus ...] [--runs 3] [--no-results]
# the same against another hand's script PATH (peer_screen.py: SteadyState.dat in Pelmarin's
# format, Sensitivity.tsv), into the section "Side by side with the peer script". For the
# tables of bench/RESULTS.md, with either script:
#   --pin        every run confined (taskset) to as many of the cores this process may use as its
#                CPUs: `--versus-peer ../shared/bench/peer_screen.py --cpus 1,2,8 --pin`
#   --cores N    every run confined to N of them (the tables "on two cores": `--cores 2 --cpus 1,2`)
#   --before REV also the Pelmarin of the commit REV, built from `git archive` in
#                $build/before-REV, in turns with this tree's: a column of each (start and end)
#   --kept       each Pelmarin as a network's first run and with the programs a run before kept
# The table is printed with the commit of each binary, the command and the load averages.
# Expected time: 2 to 6 s a configuration and run at 10^3 (measured, load 17 to 40), about a minute
# for --sizes 1000,10000 --cpus 1,2,8 --runs 3 (estimated); --before and --kept double it.
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones, or "fresh"
# (the runs against a script only): a new empty directory for each run, so that every run is a
# network's first and copies only the sensitivity program the build compiled.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
build=${PELMARIN_BENCH_BUILD:-build-bench}
if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time is missing: apt-get install time" >&2
  exit 1
fi
# One build at a time: a second benchmark started meanwhile waits, then finds it done.
mkdir -p "$build"
exec 9> "$build/.bench-build.lock"
flock 9
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF -DPELMARIN_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target Pelmarin precompiled_headers pipeline_bench versus_script_bench >/dev/null
exec 9>&-
if [ "${1:-}" = --versus-script ] || [ "${1:-}" = --versus-peer ]; then
  command="bench/pipeline_bench.sh $*"
  other="--script bench/screen_in_python.py"
  if [ "$1" = --versus-peer ]; then
    [ -f "${2:-}" ] || { echo "--versus-peer needs the peer script's path (${2:-none}: not a file)" >&2; exit 1; }
    other="--peer $2"
    shift
  fi
  shift
  results="--results bench/RESULTS.md"
  rest=""
  before=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --no-results) results="" ;;
      --before) before=$2; shift ;;
      *) rest="$rest $1" ;;
    esac
    shift
  done
  before_args=""
  if [ -n "$before" ]; then
    hash=$(git rev-parse --short "$before^{commit}") || { echo "no commit $before" >&2; exit 1; }
    tree="$build/before-$hash"
    if [ ! -x "$tree/build/Pelmarin" ]; then
      echo "building Pelmarin at $hash in $tree ..." >&2
      rm -rf "$tree" && mkdir -p "$tree/src"
      git archive "$hash" | tar -x -C "$tree/src"
      cmake -S "$tree/src" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DPELMARIN_TESTS=OFF >/dev/null
      cmake --build "$tree/build" -j 6 --target Pelmarin precompiled_headers >/dev/null 2>&1 ||
        cmake --build "$tree/build" -j 6 --target Pelmarin >/dev/null
    fi
    before_args="--before $tree/build/Pelmarin --before-label $hash"
  fi
  # shellcheck disable=SC2086
  exec "$build/versus_script_bench" --pelmarin "$build/Pelmarin" --label "$(bench/commit_of_tree.sh)" \
    --command "$command" $before_args $other $results $rest
fi
exec "$build/pipeline_bench" --pelmarin "$build/Pelmarin" --results bench/RESULTS.md "$@"
