#!/bin/sh
# The least a screen can cost against what a whole run costs, in one command from the repository:
#   bench/minimal_run.sh [--pelmarin PATH] [--keep] SIZE CPUS
# runs Pelmarin (answered "E", untraced, the viewer a program that returns at once) on the
# pipeline benchmark's screen of SIZE conditions (1000 ... 1000000) with CPUS CPUs, then in a
# fresh directory the minimal program of the same screen: the enumeration, the integration and
# both tables and nothing else, made of the run's own generated programs started by hand
# (make_param_blocks.sh on CPUS awk processes, CPUS solvers started at once without a launcher,
# their parts joined in the run's order, the sensitivity program), so that its tables are the
# run's byte for byte (checked with cmp). Prints the commit, the load, each part's seconds, the
# whole run's and their ratio. Builds Pelmarin in build-bench unless --pelmarin names one.
# Expected time: twice the run's own, plus a first build of a minute.
set -eu
cd "$(dirname "$0")/.."
scratch_name=pelmarin-minimal
. bench/one_run_setup.sh
mkdir "$dir/run" "$dir/minimal"
mv "$dir/input.inp" "$dir/run/"
load_start=$(cut -d' ' -f1 /proc/loadavg)
now() { date +%s.%N; }

cd "$dir/run"
t0=$(now)
echo E | PATH="$dir/bin:$PATH" "$pelmarin" input.inp > console.log 2> errors.log || {
  echo "the run did not complete: see $dir/run/console.log" >&2
  exit 1
}
t1=$(now)

# The run's programs, as it compiled them.
cd "$dir/minimal"
cp ../run/module_SSODE/make_param_blocks.sh ../run/module_SSODE/SSODE ../run/module_SENS/SENS \
  ../run/module_SENS/SENS_parallel_runfile.sh ../run/module_SENS/varied_params.par .
mkdir RESULTS
t2=$(now)
sh make_param_blocks.sh "$cpus" > /dev/null
t3=$(now)
k=1
while [ "$k" -le "$cpus" ]; do
  ./SSODE "ParameterBlock_CPU$k" > "results_CPU$k" &
  k=$((k + 1))
done
wait
t4=$(now)
cat results_CPU* > RESULTS/SteadyState.dat
t5=$(now)
sh SENS_parallel_runfile.sh
t6=$(now)

same=yes
for table in SteadyState.dat Sensitivity.dat; do
  cmp -s "RESULTS/$table" "../run/RESULTS/$table" || same=no
done
python3 - "$t0" "$t1" "$t2" "$t3" "$t4" "$t5" "$t6" "$commit" "$load_start" "$size" "$cpus" \
  "$same" <<'PY'
import sys
t = [float(x) for x in sys.argv[1:8]]
commit, load, size, cpus, same = sys.argv[8:13]
run, minimal = t[1] - t[0], t[6] - t[2]
print("Pelmarin at %s, %s x %s, load average %s at the start, %s at the end: "
      "`bench/minimal_run.sh %s %s`" % (commit, size, cpus, load,
                                        open("/proc/loadavg").read().split()[0], size, cpus))
print()
print("| | seconds |")
print("|---|---:|")
for name, seconds in (("enumeration (make_param_blocks.sh, %s awk processes)" % cpus, t[3] - t[2]),
                      ("integration (%s solvers started by hand)" % cpus, t[4] - t[3]),
                      ("the steady-state table (the parts joined)", t[5] - t[4]),
                      ("the sensitivity table (the sensitivity program)", t[6] - t[5]),
                      ("**the minimal program**", minimal),
                      ("**the whole run** (untraced)", run)):
    print("| %s | %.2f |" % (name, seconds))
print()
print("The whole run is %.1f times the minimal program; both tables of the minimal program "
      "equal to the run's (cmp): %s." % (run / minimal, same))
PY
cd /
if [ "$keep" = yes ]; then echo "kept $dir"; else rm -rf "$dir"; fi
[ "$same" = yes ]
