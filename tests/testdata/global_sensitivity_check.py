"""Recomputes the global sensitivity tables of a finished run from its steady-state and
sensitivity tables, by the definitions and with NumPy, and compares them with Pelmarin's.

Usage: global_sensitivity_check.py NODE... -- PARAMETER... (the varied parameters' names in
column order, each as name=column). Prints one line per disagreement and a last line
"checked <lines> lines, <left out> left out"; exits 1 on a disagreement."""
import sys
from collections import defaultdict

import numpy as np

args = sys.argv[1:]
split = args.index("--")
nodes = args[:split]
varied = [(p.split("=")[0], int(p.split("=")[1])) for p in args[split + 1:]]
columns = [c for _, c in varied]

rows = []
for line in open("RESULTS/SteadyState.dat"):
    parameters, states = line.split("\t")
    p = [float(v) for v in parameters.split()]
    y = [float(v) for v in states.split()]
    rows.append((tuple(p[c] for c in columns), y))
levels = [sorted({r[0][k] for r in rows}) for k in range(len(columns))]
grid_size = int(np.prod([len(l) for l in levels]))
kept = [r for r in rows if any(v != 0 for v in r[1]) and all(np.isfinite(r[1]))]
keys = np.array([r[0] for r in kept])
values = np.array([r[1] for r in kept])


def indices(y):
    """S1, ST per axis and S2 per pair of one node's values over the kept rows."""
    axes = len(columns)
    f0 = y.mean()
    ss = ((y - f0) ** 2).sum()
    if y.min() == y.max():
        return [0.0] * axes, [0.0] * axes, {}

    def between(key_columns):
        groups = defaultdict(list)
        for key, v in zip(keys, y):
            groups[tuple(key[list(key_columns)])].append(v)
        return sum(len(g) * (np.mean(g) - f0) ** 2 for g in groups.values())

    s1 = [between([k]) / ss for k in range(axes)]
    st = [1 - between([j for j in range(axes) if j != k]) / ss for k in range(axes)]
    s2 = {(i, j): between([i, j]) / ss - s1[i] - s1[j]
          for i in range(axes) for j in range(i + 1, axes)}
    return s1, st, s2


# The finite sensitivities of every node to every varied parameter.
effects = defaultdict(list)
for line in open("RESULTS/Sensitivity.dat"):
    blocks = line.split("\t")
    p = int(blocks[0].split()[0].split(",")[1].rstrip("]"))
    for node, s in enumerate(blocks[2].split()):
        s = float(s)
        if np.isfinite(s):
            effects[(node, p)].append(s)

wrong = []


def compare(what, have, want):
    if np.isnan(want):
        if have != "nan":
            wrong.append(f"{what}: {have} for nan")
    elif have == "nan" or abs(float(have) - want) > 1e-6:
        wrong.append(f"{what}: {have} for {want:.9g}")


table = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity.dat")]
if table[0] != "node parameter conditions S1 ST S1_ln ST_ln mu_star mu sigma".split():
    wrong.append(f"header {table[0]}")
want_lines = [(n, k) for n in range(len(nodes)) for k in range(len(columns))]
if len(table) - 1 != len(want_lines):
    wrong.append(f"{len(table) - 1} lines for {len(want_lines)}")
pairs_table = None
if len(columns) > 1:
    pairs_table = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity_pairs.dat")]
    if pairs_table[0] != "node parameter_1 parameter_2 S2 S2_ln".split():
        wrong.append(f"pairs header {pairs_table[0]}")
checked = 0
for node in range(len(nodes)):
    y = values[:, node]
    linear = indices(y)
    log = indices(np.log(y)) if (y > 0).all() else None
    for k, (name, column) in enumerate(varied):
        line = table[1 + node * len(columns) + k]
        where = f"{nodes[node]} {name}"
        if line[:3] != [nodes[node], name, str(len(kept))]:
            wrong.append(f"{where}: {line[:3]}")
        compare(where + " S1", line[3], linear[0][k])
        compare(where + " ST", line[4], linear[1][k])
        compare(where + " S1_ln", line[5], log[0][k] if log else np.nan)
        compare(where + " ST_ln", line[6], log[1][k] if log else np.nan)
        s = np.array(effects[(node, column)])
        compare(where + " mu_star", line[7], np.abs(s).mean() if len(s) else np.nan)
        compare(where + " mu", line[8], s.mean() if len(s) else np.nan)
        compare(where + " sigma", line[9], s.std() if len(s) else np.nan)
        checked += 1
    if pairs_table is None:
        continue
    pair_list = [(i, j) for i in range(len(columns)) for j in range(i + 1, len(columns))]
    for p, (i, j) in enumerate(pair_list):
        line = pairs_table[1 + node * len(pair_list) + p]
        where = f"{nodes[node]} {varied[i][0]} {varied[j][0]}"
        if line[:3] != [nodes[node], varied[i][0], varied[j][0]]:
            wrong.append(f"{where}: {line[:3]}")
        compare(where + " S2", line[3], linear[2].get((i, j), 0.0))
        compare(where + " S2_ln", line[4], log[2].get((i, j), 0.0) if log else np.nan)
        checked += 1
for w in wrong:
    print(w)
print(f"checked {checked} lines, {grid_size - len(kept)} left out")
sys.exit(1 if wrong else 0)
