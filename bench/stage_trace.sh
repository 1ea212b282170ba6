#!/bin/sh
# Where the time of one whole run goes, one row per program, and what the run writes:
#   bench/stage_trace.sh [--pelmarin PATH] [--keep] SIZE CPUS
# runs Pelmarin (answered "E", the viewer a program that returns at once) on the pipeline
# benchmark's screen of SIZE conditions (1000 ... 1000000) with CPUS CPUs in a fresh directory,
# traced by strace (process starts and ends only). Prints the commit and the load average, the
# wall seconds of every program (the time while at least one process of it ran, so parallel
# processes count once), the number of its processes, the whole run's wall time, the largest
# resident size of any one process (GNU time's, of the whole tree) and which process it was
# (every process of the run sampled from /proc every 0.1 s), the largest resident size of each
# program (of any one of its processes, as sampled), the bytes the run wrote
# (write_bytes: to the disk, and wchar: through write calls, pipes included) and the sizes of
# the two result tables. Builds Pelmarin in build-bench unless --pelmarin names one; needs
# strace and GNU time (scripts/install-deps installs them).
# Expected time: the run's own (under strace some 20 % longer), plus a first build of a minute.
# SIZE 10000000 takes minutes, some 7 GB of memory at once and 14 GB of disk under /tmp.
set -eu
cd "$(dirname "$0")/.."
scratch_name=pelmarin-trace
. bench/one_run_setup.sh
echo "Pelmarin at $commit, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores (nproc), load average $(cut -d' ' -f1 /proc/loadavg) at the start: \`bench/stage_trace.sh $size $cpus\`"
echo
cd "$dir"
# Every process whose working directory is in the run's: the largest VmHWM and when it was seen,
# and the largest of each program.
python3 - "$dir" > largest <<'EOF' &
import os, sys, time
root, best, since, each = os.path.realpath(sys.argv[1]), (0, "none", 0.0), time.time(), {}
while not os.path.exists(os.path.join(root, "traced")):
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if not os.path.realpath("/proc/%s/cwd" % pid).startswith(root):
                continue
            fields = dict(l.split(":", 1) for l in open("/proc/%s/status" % pid) if ":" in l)
            kib = int(fields.get("VmHWM", "0 kB").split()[0])
            name = fields["Name"].strip()
            if int(pid) != os.getpid():  # not this sampler
                each[name] = max(each.get(name, 0), kib)
            if kib > best[0]:
                best = (kib, name, time.time() - since)
        except (OSError, ValueError, KeyError):
            pass
    time.sleep(0.1)
print("%s, %.0f MB at %.1f s of the run" % (best[1], best[0] / 1024, best[2]))
with open(os.path.join(root, "each_peak"), "w") as out:
    for name, kib in sorted(each.items(), key=lambda item: -item[1]):
        if kib >= 8 * 1024:
            out.write("| %s | %.0f |\n" % (name, kib / 1024))
EOF
sampler=$!
start=$(date +%s.%N)
echo E | PATH="$dir/bin:$PATH" /usr/bin/time -f "%M" -o peak \
  strace -f -q --seccomp-bpf -e trace=execve -e signal=none -ttt -o trace \
  sh -c '"$0" input.inp > console.log 2> errors.log; status=$?; cat /proc/$$/io > io; exit $status' \
  "$pelmarin"
end=$(date +%s.%N)
touch traced
wait "$sampler"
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
print("largest process (every process of the run sampled from /proc every 0.1 s): %s; load "
      "average at the end %s" % (open("largest").read().strip(),
                                 open("/proc/loadavg").read().split()[0]))
print()
print("| program | largest resident MB (sampled) |")
print("|---|---:|")
print(open("each_peak").read(), end="")
EOF
if [ "$keep" = yes ]; then echo "kept $dir"; else rm -rf "$dir"; fi
