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
# change: the number of tasks above, and the input file below.

cd "$SLURM_SUBMIT_DIR" || exit 1
echo E | Pelmarin --cpus "$SLURM_NTASKS" screen.inp
