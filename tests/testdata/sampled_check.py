#!/usr/bin/python3
"""Recomputes a sampled screen from its tables, independently of Pelmarin's code.

Usage: sampled_check.py N NAME=LOW:HIGH ... [--second-order]

Reads RESULTS/SampleDesign.dat, RESULTS/SteadyState.dat, RESULTS/Sensitivity.dat and
RESULTS/GlobalSensitivity.dat in the working directory and checks:
  - the design: every base point's rows are SciPy's unscrambled Sobol' point (2D dimensions,
    the zero point skipped) made log-uniform over each factor's range, A from the first D
    numbers, B from the next D, AB_i A with factor i from B; every (point, matrix) once;
  - that line r of the steady-state table holds the factor values of row r of the design;
  - S1 (Saltelli 2010) and ST (Jansen) on y and ln y, and the points used, against
    GlobalSensitivity.dat to 1e-9; the bootstrap half-widths against NumPy's own bootstrap
    of 1,000 resamples within a fifth;
  - mu_star and mu against the elementary effects of the pairs (A_j, AB_i,j) computed from
    the steady-state table, and the number of sensitivity lines of every factor;
  - with --second-order, the rows BA_i (B with factor i from A) of the design and S2
    (Saltelli 2002) on y and ln y in GlobalSensitivity_pairs.dat, as the indices above.
Prints "checked K indices, L points left out" or what disagrees, and exits 1 then.
"""
import sys

import numpy as np
from scipy.stats import qmc


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def main():
    points = int(sys.argv[1])
    second_order = "--second-order" in sys.argv
    factors = []
    for arg in sys.argv[2:]:
        if arg == "--second-order":
            continue
        name, bounds = arg.split("=")
        low, high = (float(v) for v in bounds.split(":"))
        factors.append((name, low, high))
    d = len(factors)

    lines = open("RESULTS/SampleDesign.dat").read().split("\n")
    header = lines[0].split("\t")
    if header != ["row", "point", "matrix"] + [f[0] for f in factors]:
        fail("header %r" % header)
    rows = [l.split("\t") for l in lines[1:] if l]
    matrices = ["A", "B"] + ["AB_" + f[0] for f in factors]
    if second_order:
        matrices += ["BA_" + f[0] for f in factors]
    if len(rows) != points * len(matrices):
        fail("%d design rows for %d points" % (len(rows), points))

    unit = qmc.Sobol(2 * d, scramble=False).random_base2(int(np.log2(points)) + 1)[1:points + 1]
    low = np.array([f[1] for f in factors])
    high = np.array([f[2] for f in factors])

    def values(u):
        return low * (high / low) ** u

    seen = set()
    where = {}  # (point, matrix) -> line index (from 0) of the tables
    for r, row in enumerate(rows):
        if int(row[0]) != r + 1:
            fail("row %s at line %d" % (row[0], r + 2))
        point, matrix = int(row[1]), row[2]
        if (point, matrix) in seen:
            fail("point %d matrix %s twice" % (point, matrix))
        seen.add((point, matrix))
        where[(point, matrix)] = r
        a, b = unit[point - 1][:d], unit[point - 1][d:]
        u = a.copy() if matrix != "B" else b.copy()
        if matrix.startswith("AB_"):
            i = [f[0] for f in factors].index(matrix[3:])
            u[i] = b[i]
        if matrix.startswith("BA_"):
            i = [f[0] for f in factors].index(matrix[3:])
            u = b.copy()
            u[i] = a[i]
        expected = values(u)
        got = np.array([float(v) for v in row[3:]])
        if not np.allclose(got, expected, rtol=1e-13, atol=0):
            fail("design row %d: %r, Sobol' gives %r" % (r + 1, got, expected))

    # The steady-state table: parameters, a TAB, the node values.
    table = [l for l in open("RESULTS/SteadyState.dat").read().split("\n") if l]
    if len(table) != len(rows):
        fail("%d table lines for %d design rows" % (len(table), len(rows)))
    params = np.array([[float(v) for v in l.split("\t")[0].split()] for l in table])
    states = np.array([[float(v) for v in l.split("\t")[1].split()] for l in table])
    global_lines = open("RESULTS/GlobalSensitivity.dat").read().split("\n")
    if global_lines[0] != ("node\tparameter\tconditions\tS1\tS1_conf\tST\tST_conf\tS1_ln\t"
                           "S1_ln_conf\tST_ln\tST_ln_conf\tmu_star\tmu\tsigma"):
        fail("global header %r" % global_lines[0])
    entries = [l.split("\t") for l in global_lines[1:] if l]
    nodes = []
    for e in entries:
        if e[0] not in nodes:
            nodes.append(e[0])
    # Which parameter column each factor is: the one whose values are the design's.
    design_values = np.array([[float(v) for v in row[3:]] for row in rows])
    columns = []
    for i in range(d):
        rounded = np.array([float("%.9g" % float("%.9f" % v)) for v in design_values[:, i]])
        matches = [c for c in range(params.shape[1]) if np.array_equal(params[:, c], rounded)]
        if not matches:
            fail("no column of the steady-state table holds the design's %s" % factors[i][0])
        columns.append(matches[0])

    steady = np.all(np.isfinite(states), axis=1) & np.any(states != 0, axis=1)
    rng = np.random.default_rng(7)
    checked = 0
    left_out = set()
    # The sensitivity lines of every factor: (parameter index) -> their S per node.
    sens = {}
    for l in open("RESULTS/Sensitivity.dat").read().split("\n"):
        if not l:
            continue
        blocks = l.split("\t")
        p = int(blocks[0].split()[0].split(",")[1].rstrip("]"))
        sens.setdefault(p, []).append([float(v) for v in blocks[2].split()])

    def close(got, want):
        if np.isnan(want):
            return np.isnan(got)
        return abs(got - want) <= 1e-9 + 6e-9 * abs(want)

    for k, node in enumerate(nodes):
        for i, (name, _, _) in enumerate(factors):
            entry = [e for e in entries if e[0] == node and e[1] == name]
            if len(entry) != 1:
                fail("%s %s: %d lines" % (node, name, len(entry)))
            e = entry[0]
            ra = np.array([where[(j, "A")] for j in range(1, points + 1)])
            rb = np.array([where[(j, "B")] for j in range(1, points + 1)])
            rab = np.array([where[(j, "AB_" + name)] for j in range(1, points + 1)])
            use = steady[ra] & steady[rb] & steady[rab]
            left_out.update(np.nonzero(~use)[0].tolist())
            n = int(use.sum())
            if int(e[2]) != n:
                fail("%s %s: conditions %s, NumPy %d" % (node, name, e[2], n))
            fa, fb, fab = states[ra[use], k], states[rb[use], k], states[rab[use], k]

            def indices(a, b, ab):
                v = np.var(np.concatenate([a, b]))
                if v == 0:
                    return 0.0, 0.0
                return np.mean(b * (ab - a)) / v, np.mean((a - ab) ** 2) / (2 * v)

            def boot(a, b, ab):
                draws = rng.integers(0, len(a), size=(1000, len(a)))
                A, B, AB = a[draws], b[draws], ab[draws]
                v = np.var(np.concatenate([A, B], axis=1), axis=1)
                with np.errstate(divide="ignore", invalid="ignore"):
                    s1 = np.where(v == 0, 0.0, np.mean(B * (AB - A), axis=1) / v)
                    st = np.where(v == 0, 0.0, np.mean((A - AB) ** 2, axis=1) / (2 * v))
                return 1.96 * s1.std(ddof=1), 1.96 * st.std(ddof=1)

            views = [(fa, fb, fab)]
            if n >= 2 and np.all(fa > 0) and np.all(fb > 0) and np.all(fab > 0):
                views.append((np.log(fa), np.log(fb), np.log(fab)))
            else:
                views.append(None)
            for view, (s1_col, st_col) in zip(views, [(3, 5), (7, 9)]):
                if n < 2 or view is None:
                    want = (np.nan, np.nan)
                    conf = (np.nan, np.nan)
                else:
                    want = indices(*view)
                    conf = boot(*view)
                for col, w, c in ((s1_col, want[0], conf[0]), (st_col, want[1], conf[1])):
                    got, got_conf = float(e[col]), float(e[col + 1])
                    if not close(got, w):
                        fail("%s %s %s: %r, NumPy %r" % (node, name, global_lines[0].split("\t")[col],
                                                         got, w))
                    if np.isnan(c) != np.isnan(got_conf) or (
                            not np.isnan(c) and not (abs(got_conf - c) <= 0.2 * c + 1e-12)):
                        fail("%s %s %s_conf: %r, NumPy's bootstrap %r" %
                             (node, name, global_lines[0].split("\t")[col], got_conf, c))
                    checked += 1
            # The elementary effects of the pairs whose factor value differs.
            xa, xab = params[ra, columns[i]], params[rab, columns[i]]
            differ = xa != xab
            lines_of_factor = sens.get(columns[i], [])
            if len(lines_of_factor) != int(differ.sum()):
                fail("%s: %d sensitivity lines, %d pairs" % (name, len(lines_of_factor),
                                                             int(differ.sum())))
            with np.errstate(divide="ignore", invalid="ignore"):
                effects = np.log(states[rab[differ], k] / states[ra[differ], k]) / np.log(
                    xab[differ] / xa[differ])
            effects = effects[np.isfinite(effects)]
            mu_star = np.mean(np.abs(effects)) if len(effects) else np.nan
            mu = np.mean(effects) if len(effects) else np.nan
            for col, w in ((11, mu_star), (12, mu)):
                got = float(e[col])
                if not (np.isnan(w) and np.isnan(got)) and not abs(got - w) <= 1e-4 * (1 + abs(w)):
                    fail("%s %s %s: %r, NumPy %r" % (node, name, global_lines[0].split("\t")[col],
                                                     got, w))
    if second_order:
        checked += check_pairs(points, factors, nodes, where, steady, states, rng, close)
    print("checked %d indices, %d points left out" % (checked, len(left_out)))


def check_pairs(points, factors, nodes, where, steady, states, rng, close):
    lines = open("RESULTS/GlobalSensitivity_pairs.dat").read().split("\n")
    if lines[0] != "node\tparameter_1\tparameter_2\tS2\tS2_conf\tS2_ln\tS2_ln_conf":
        fail("pairs header %r" % lines[0])
    entries = {(e[0], e[1], e[2]): e for e in (l.split("\t") for l in lines[1:] if l)}
    names = [f[0] for f in factors]
    checked = 0
    for k, node in enumerate(nodes):
        for j in range(len(names)):
            for l in range(j + 1, len(names)):
                e = entries.pop((node, names[j], names[l]))
                rows = {m: np.array([where[(p, m)] for p in range(1, points + 1)])
                        for m in ("A", "B", "AB_" + names[j], "AB_" + names[l], "BA_" + names[j])}
                use = np.all([steady[r] for r in rows.values()], axis=0)
                a, b, abj, abk, baj = (states[rows[m][use], k] for m in
                                       ("A", "B", "AB_" + names[j], "AB_" + names[l],
                                        "BA_" + names[j]))

                def s2(a, b, abj, abk, baj, axis=None):
                    v = np.var(np.concatenate([a, b], axis=-1), axis=-1)
                    with np.errstate(divide="ignore", invalid="ignore"):
                        got = (np.mean(baj * abk - a * b, axis=-1) - np.mean(b * (abj - a), axis=-1)
                               - np.mean(b * (abk - a), axis=-1)) / v
                    return np.where(v == 0, 0.0, got)

                views = [(a, b, abj, abk, baj)]
                positive = all(np.all(x > 0) for x in views[0])
                views.append(tuple(np.log(x) for x in views[0]) if positive else None)
                for view, col in zip(views, (3, 5)):
                    if len(a) < 2 or view is None:
                        want, conf = np.nan, np.nan
                    else:
                        want = float(s2(*view))
                        draws = rng.integers(0, len(a), size=(1000, len(a)))
                        conf = 1.96 * s2(*(x[draws] for x in view)).std(ddof=1)
                    got, got_conf = float(e[col]), float(e[col + 1])
                    if not close(got, want):
                        fail("%s %s %s S2 column %d: %r, NumPy %r" % (node, names[j], names[l],
                                                                      col, got, want))
                    if np.isnan(conf) != np.isnan(got_conf) or (
                            not np.isnan(conf) and not abs(got_conf - conf) <= 0.2 * conf + 1e-12):
                        fail("%s %s %s S2 conf column %d: %r, NumPy's bootstrap %r" %
                             (node, names[j], names[l], col + 1, got_conf, conf))
                    checked += 1
    if entries:
        fail("pairs beyond the factors: %r" % list(entries)[:3])
    return checked


main()
