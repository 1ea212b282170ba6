#!/bin/sh
# Where the time of one whole run goes, one row per program, and what the run writes:
#   bench/stage_trace.sh [--pelmarin PATH] [--keep] SIZE CPUS
# runs Pelmarin (answered "E", the viewer a program that returns at once) on the pipeline
# benchmark's screen of SIZE conditions (1000 ... 1000000) with CPUS CPUs in a fresh directory,
# traced by strace (process starts and ends only). Prints the wall seconds of every program
# (the time while at least one process of it ran, so parallel processes count once), the
# number of its processes, the whole run's wall time, the largest resident size of any one
# process, the bytes the run wrote (write_bytes: to the disk, and wchar: through write calls,
# pipes included) and the sizes of the two result tables.
set -eu
# Every run compiles its programs unless the caller chose a directory of kept ones, or "fresh":
# a new empty one, so that the run is a network's first.
export PELMARIN_COMPILE_CACHE="${PELMARIN_COMPILE_CACHE-off}"
cd "$(dirname "$0")/.."
pelmarin=build-bench/Pelmarin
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
  1000) grid="10 10 10" ;; 10000) grid="25 20 20" ;; 100000) grid="50 50 40" ;;
  1000000) grid="100 100 100" ;; *) echo "sizes: 1000 10000 100000 1000000" >&2; exit 1 ;;
esac
pelmarin=$(realpath "$pelmarin")
dir=$(mktemp -d /tmp/pelmarin-trace-XXXXXX)
[ "$PELMARIN_COMPILE_CACHE" = fresh ] && PELMARIN_COMPILE_CACHE=$dir/kept
mkdir "$dir/bin"
printf '#!/bin/sh\nexit 0\n' > "$dir/bin/eog"
chmod +x "$dir/bin/eog"
# shellcheck disable=SC2086
python3 - $grid "$cpus" > "$dir/input.inp" <<'EOF'
import math, sys
def g6(x): return '%.6g' % x
def range_text(start, spread, values):
    step = g6(spread ** (1.0 / (values - 1)))
    s = float(step)
    return g6(start) + ':' + step + ':' + g6(start * s ** (values - 1) * math.sqrt(s))
nb, ng, ne, cpus = map(int, sys.argv[1:5])
tab = '\t'
print("""#comment_start#
Benchmark screen: the 3-node example with beta_A, gamma_AaB and eta_BaC varied
#comment_end#

#comment_start# %s%s NODES %s%s #comment_end#
{
A (beta[%s];delta[1:2:1])
B (beta[0.001:2:0.001];delta[1:2:1])
C (beta[0.001:2:0.001];delta[1:2:1])
}

#comment_start# %s%s REACTIONS %s%s #comment_end#
[
A + B (alpha[1:2:1];gamma[%s];eta[1:2:1])
B + C (alpha[1:2:1];gamma[1:2:1];eta[%s])
C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])
]

#comment_start# %s%s Number of CPU cores to be used %s #comment_end#
CPUs = %d
""" % (tab, tab, tab, tab, range_text(0.001, 100, nb), tab, tab, tab, tab,
       range_text(0.1, 100, ng), range_text(1, 4, ne), tab, tab, tab, cpus))
EOF
cd "$dir"
start=$(date +%s.%N)
echo E | PATH="$dir/bin:$PATH" /usr/bin/time -f "%M" -o peak \
  strace -f -q --seccomp-bpf -e trace=execve -e signal=none -ttt -o trace \
  sh -c '"$0" input.inp > console.log 2> errors.log; status=$?; cat /proc/$$/io > io; exit $status' \
  "$pelmarin"
end=$(date +%s.%N)
python3 - "$start" "$end" <<'EOF'
import collections, os, re, sys
start, end = float(sys.argv[1]), float(sys.argv[2])
runs = {}      # pid -> [program, since]
pending = {}   # pid -> program of an execve not yet returned
spans = collections.defaultdict(list)
count = collections.Counter()
for line in open("trace"):
    m = re.match(r"(\d+)\s+(\d+\.\d+) (.*)", line)
    if not m:
        continue
    pid, t, what = int(m.group(1)), float(m.group(2)), m.group(3)
    started = None
    e = re.match(r'execve\("([^"]*)"', what)
    if e and what.endswith("<unfinished ...>"):
        pending[pid] = e.group(1)
    elif e and what.endswith(" = 0"):
        started = e.group(1)
    elif what.startswith("<... execve resumed>") and what.endswith(" = 0"):
        started = pending.pop(pid, None)
    if started:
        if pid in runs:
            spans[runs[pid][0]].append((runs[pid][1], t))
        program = os.path.basename(started)
        runs[pid] = [program, t]
        count[program] += 1
    elif what.startswith("+++ exited") or what.startswith("+++ killed"):
        if pid in runs:
            spans[runs[pid][0]].append((runs[pid][1], t))
            del runs[pid]
def covered(intervals):
    total, reach = 0.0, None
    for a, b in sorted(intervals):
        if reach is None or a > reach:
            total += b - a
            reach = b
        elif b > reach:
            total += b - reach
            reach = b
    return total
rows = sorted(((covered(v), k) for k, v in spans.items()), reverse=True)
print("| program | processes | wall s |")
print("|---|---:|---:|")
for seconds, program in rows:
    if seconds >= 0.05:
        print("| %s | %d | %.2f |" % (program, count[program], seconds))
io = dict(l.split(": ") for l in open("io").read().split("\n") if ": " in l)
tables = [os.path.getsize("RESULTS/" + t) if os.path.exists("RESULTS/" + t) else 0
          for t in ("SteadyState.dat", "Sensitivity.dat")]
print()
print("whole run: %.2f s; largest process: %.0f MB; written: %.0f MB to the disk, %.0f MB "
      "through write calls; tables: SteadyState.dat %.0f MB, Sensitivity.dat %.0f MB "
      "(together %.0f MB)" % (end - start, int(open("peak").read().split()[-1]) / 1024,
      int(io["write_bytes"]) / 1e6, int(io["wchar"]) / 1e6, tables[0] / 1e6, tables[1] / 1e6,
      sum(tables) / 1e6))
EOF
if [ "$keep" = yes ]; then echo "kept $dir"; else rm -rf "$dir"; fi
