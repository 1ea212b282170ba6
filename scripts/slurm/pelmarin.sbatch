#!/bin/sh
# Runs one Pelmarin screen as a Slurm batch job. Copy this file beside your
# input file, change the lines marked "change", and submit it from there:
#
#     sbatch pelmarin.sbatch
#
# Pelmarin runs in the directory the job was submitted from and uses as many
# CPU cores as the job has tasks, whatever the input file's CPUs line says.
# The answer E is given on standard input: the screen runs without asking.
#
# A job stopped by its time limit, by pre-emption or by a node failure leaves
# its run interrupted: submitted again, or requeued, the job resumes that run
# when it was made from the same input file and CPU count, and starts afresh
# otherwise. Two minutes before the time limit (--signal) the job puts itself
# back into the queue (--requeue), so a long screen goes on by itself.
#
# Several nodes: ask for more tasks (or --nodes=2 --ntasks-per-node=16), and
# submit from a directory on a file system that every node mounts at the same
# path (your home or project space on most clusters, not /tmp): every solver
# process reads its parameter block there and writes its results there.
# Every node needs openmpi-bin and GSL's runtime library; g++ and the rest are
# needed only on the node where the job starts.
#
#SBATCH --job-name=pelmarin
#SBATCH --ntasks=4
#SBATCH --output=pelmarin-%j.out
#SBATCH --open-mode=append
#SBATCH --requeue
#SBATCH --signal=B:USR1@120
# change: the number of tasks above, and the input file below.

cd "$SLURM_SUBMIT_DIR" || exit 1
input=screen.inp
trap 'scontrol requeue "$SLURM_JOB_ID"' USR1
# 71 to 74: no run of this input and CPU count was stopped here, so it starts afresh.
(Pelmarin --resume --cpus "$SLURM_NTASKS" "$input"
 status=$?; [ "$status" -ge 71 ] && [ "$status" -le 74 ] || exit "$status"
 echo E | Pelmarin --cpus "$SLURM_NTASKS" "$input") &
run=$!
wait "$run"; status=$?
# The trap ends a wait early: wait on until the run has ended.
while kill -0 "$run" 2>/dev/null; do wait "$run"; status=$?; done
exit "$status"
