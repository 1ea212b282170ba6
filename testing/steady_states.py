#!/usr/bin/env python3
"""An independent reference for the steady states of a network, for the tests.

Reads a model as JSON on standard input:
  {"beta": [...], "delta": [...], "links": [[source, target, inhibits, alpha, gamma, eta], ...],
   "ask": "zero" | "all" | "period"}
and prints lines of numbers (repr, blank-separated):
  zero:   the state where a stiff integration (BDF) from the all-zero state ends
  all:    one line per stable steady state of a network of one or two nodes, from the
          sign changes of the reduced equation on a fine grid (the nullclines'
          intersections), each refined by brentq, stability from the eigenvalues of a
          finite-difference Jacobian
  period: the period on the limit cycle reached from zero, then a line of every node's
          minimum and one of its maximum over that period ("end": the time integrated to,
          200 slowest decay times by default)
  twins:  the classes of nodes that share an equation (the same beta and delta, and links in
          from the same sources, each other's taken for one's own, with the same values), one
          line of node indices each; then "end", the state where the trajectory from zero
          ends with each class kept equal (its rates averaged), and a line with the largest
          real part of the full Jacobian's eigenvalues there
Or several models at once, {"sets": [model, ...], "ask": "multistart"}, printing for each a line
"set k" and then one line per stable steady state: a multistart of hundreds of points over
the box every steady state lies in (uniform, and near its vertices), all integrated together
to rest, polished by fsolve and kept when non-negative, at rest (residual 1e-9 of delta X)
and every eigenvalue of the Jacobian has a negative real part; distinct within 1e-6.
"""
import json
import sys

import numpy as np
from scipy.integrate import solve_ivp
from scipy.optimize import brentq, fsolve, minimize_scalar


def rates(model):
    beta = np.array(model["beta"], float)
    delta = np.array(model["delta"], float)
    links = model["links"]

    def production(y):
        # y of shape (nodes,) or (nodes, points): every point at once
        y = np.asarray(y, float)
        shape = (-1,) + (1,) * (y.ndim - 1)
        act = np.broadcast_to(beta.reshape(shape), y.shape).copy()
        inh = np.ones_like(act)
        for s, t, inhibits, a, g, e in links:
            S = np.maximum(y[s], 0.0)
            if inhibits:
                inh[t] = inh[t] * (a * g**e / (S**e + g**e))
            else:
                act[t] = act[t] + a * S**e / (S**e + g**e)
        return act * inh

    def f(_t, y):
        y = np.asarray(y, float)
        return -delta.reshape((-1,) + (1,) * (y.ndim - 1)) * y + production(y)

    return f, production, delta


def jacobian(f, y):
    y = np.asarray(y, float)
    J = np.zeros((len(y), len(y)))
    for k in range(len(y)):
        h = 1e-7 * max(abs(y[k]), 1e-7)
        up, down = y.copy(), y.copy()
        up[k] += h
        down[k] -= h
        J[:, k] = (f(0, up) - f(0, down)) / (2 * h)
    return J


def stable(f, y):
    return bool(np.all(np.linalg.eigvals(jacobian(f, y)).real < 0))


def from_zero(model):
    f, _, delta = rates(model)
    n = len(delta)
    end = 2000.0 / min(delta)
    sol = solve_ivp(f, (0, end), np.zeros(n), method="BDF", rtol=1e-10, atol=1e-14)
    y = sol.y[:, -1]
    root = fsolve(lambda v: f(0, v), y, xtol=1e-14)
    return [list(root)]


def twin_classes(model):
    n = len(model["delta"])

    def inputs(node, image):
        return sorted((image.get(s, s), bool(inh), a, g, e)
                      for s, t, inh, a, g, e in model["links"] if t == node)
    parent = list(range(n))

    def find(x):
        while parent[x] != x:
            x = parent[x]
        return x
    for a in range(n):
        for b in range(a + 1, n):
            if (model["beta"][a] == model["beta"][b] and model["delta"][a] == model["delta"][b]
                    and inputs(a, {a: b, b: a}) == inputs(b, {})):
                parent[find(b)] = find(a)
    classes = {}
    for x in range(n):
        classes.setdefault(find(x), []).append(x)
    return [members for members in classes.values() if len(members) > 1]


def twins_from_zero(model):
    f, _, delta = rates(model)
    n = len(delta)
    classes = twin_classes(model)

    def kept(_t, y):
        rate = f(0, y)
        for members in classes:
            rate[members] = rate[members].mean()
        return rate
    sol = solve_ivp(kept, (0, 2000.0 / min(delta)), np.zeros(n), method="BDF", rtol=1e-10,
                    atol=1e-14)
    root = fsolve(lambda v: kept(0, v), sol.y[:, -1], xtol=1e-14)
    return classes + [["end"], list(root), [max(np.linalg.eigvals(jacobian(f, root)).real)]]


def b_at_rest_of_a(model):
    """B as a function of A on A's nullcline, for two nodes where the one link from B to A
    can be inverted: NaN where no B >= 0 puts A at rest."""
    beta, delta = model["beta"], model["delta"]
    into_a = [link for link in model["links"] if link[1] == 0 and link[0] == 1]
    if len(into_a) != 1:
        raise SystemExit("all: two nodes need one link from B to A")
    _, _, inhibits_a, alpha, gamma, eta = into_a[0]

    def full(x):
        a = np.asarray(x, float)
        act, inh = np.full_like(a, beta[0]), np.ones_like(a)
        for s, t, inhibits, al, g, e in model["links"]:
            if s == 0 and t == 0:
                if inhibits:
                    inh = inh * (al * g**e / (a**e + g**e))
                else:
                    act = act + al * a**e / (a**e + g**e)
        need = delta[0] * a
        if inhibits_a:
            h = need / (act * inh)  # alpha gamma^eta / (gamma^eta + B^eta)
            valid = (h > 0) & (h <= alpha)
            b = gamma * np.power(np.where(valid, alpha / np.where(valid, h, 1) - 1, 0), 1 / eta)
        else:
            v = need / inh - act  # alpha B^eta / (B^eta + gamma^eta)
            valid = (v >= 0) & (v < alpha)
            b = gamma * np.power(np.where(valid, v / np.where(valid, alpha - v, 1), 0), 1 / eta)
        return np.array([a, np.where(valid, b, np.nan)])
    return full


def upper_bounds(model, delta):
    """Every steady state lies in 0 <= X <= (beta + sum of alpha in) * prod of alpha in / delta."""
    bound_act = np.array(model["beta"], float)
    bound_inh = np.ones(len(delta))
    for s, t, inhibits, a, g, e in model["links"]:
        if inhibits:
            bound_inh[t] *= a
        else:
            bound_act[t] += a
    return bound_act * bound_inh / delta


def all_stable(model):
    f, production, delta = rates(model)
    n = len(delta)
    high = upper_bounds(model, delta)
    # the steady states are the roots of one node's rate along the other's nullcline
    at_rest = 0
    if n == 1:
        def full(x):
            return np.array([x])
    elif n == 2 and not any(s == 1 and t == 1 for s, t, *_ in model["links"]):
        # B's production depends on A alone: B = production_B(A) / delta_B
        def full(x):
            a = np.asarray(x, float)
            return np.array([a, production(np.array([a, np.zeros_like(a)]))[1] / delta[1]])
    elif n == 2:
        # B regulates itself too: B from A's nullcline, then B's rate
        full, at_rest = b_at_rest_of_a(model), 1
    else:
        raise SystemExit("all: one or two nodes only")

    def reduced(x):
        y = full(x)
        return np.where(np.isnan(y[-1]), np.nan, f(0, np.nan_to_num(y))[at_rest])
    grid = np.concatenate([np.geomspace(1e-12, high[0], 200000), [high[0]]])
    values = reduced(grid)
    found = []
    for k in range(len(grid) - 1):
        # NaN compares false: no root where B cannot put A at rest
        if values[k] == 0 or values[k] * values[k + 1] < 0:
            x = grid[k] if values[k] == 0 else brentq(lambda v: float(reduced(v)), grid[k],
                                                      grid[k + 1], xtol=1e-15, rtol=1e-14)
            y = full(float(x))
            if stable(f, y):
                found.append([float(v) for v in y])
    return found


def period(model):
    f, _, delta = rates(model)
    n = len(delta)
    end = float(model.get("end", 200.0 / min(delta)))
    # the last stretch only, densely: the start brought there without dense output
    settle = solve_ivp(f, (0, 0.9 * end), np.zeros(n), method="DOP853", rtol=1e-12, atol=1e-14)
    sol = solve_ivp(f, (0.9 * end, end), settle.y[:, -1], method="DOP853", rtol=1e-12,
                    atol=1e-14, dense_output=True)
    t = np.linspace(end * 0.9, end, 200001)
    y = sol.sol(t)
    level = 0.5 * (y[0].min() + y[0].max())
    ups = [k for k in range(len(t) - 1) if y[0][k] < level <= y[0][k + 1]]
    crossings = [brentq(lambda s: sol.sol(s)[0] - level, t[k], t[k + 1], xtol=1e-13)
                 for k in ups]
    periods = np.diff(crossings)
    last = np.linspace(crossings[-2], crossings[-1], 200001)
    cycle = sol.sol(last)
    low, high = cycle.min(axis=1), cycle.max(axis=1)
    # each extreme refined between the samples next to it
    for x in range(n):
        for values, sign, out in ((cycle[x], 1.0, low), (cycle[x], -1.0, high)):
            k = int(np.argmin(sign * values))
            a, b = last[max(k - 1, 0)], last[min(k + 1, len(last) - 1)]
            best = minimize_scalar(lambda s: sign * sol.sol(s)[x], bounds=(a, b),
                                   method="bounded", options={"xatol": 1e-14})
            out[x] = min(out[x], best.fun) if sign > 0 else max(out[x], -best.fun)
    return [[periods[-1]], list(low), list(high)]


def multistart(models):
    lines = []
    rng = np.random.default_rng(20270105)
    for k, model in enumerate(models):
        lines.append(["set", k])
        f, _, delta = rates(model)
        n = len(delta)
        high = upper_bounds(model, delta)
        # uniform over the box, log-uniform over it, and near its vertices
        uniform = rng.random((n, 200)) * high[:, None]
        logs = np.exp(rng.uniform(np.log(1e-4), 0, (n, 200))) * high[:, None]
        corners = np.where(rng.random((n, 200)) < 0.5, 0.02, 0.98) * high[:, None]
        starts = np.concatenate([uniform, logs, corners], axis=1)
        m = starts.shape[1]

        def flat(_t, v):
            return f(0, v.reshape(n, m)).ravel()
        end = 400.0 / min(delta)
        sol = solve_ivp(flat, (0, end), starts.ravel(), method="RK45", rtol=1e-8, atol=1e-12)
        ends = sol.y[:, -1].reshape(n, m)
        found = []
        # one polish a cluster of ends
        keys = {}
        for j in range(m):
            key = tuple(np.round(np.log10(np.maximum(ends[:, j], 1e-300)), 3))
            keys.setdefault(key, ends[:, j])
        for y in keys.values():
            # judged by its residual: fsolve says it made no progress from a point at rest
            root = fsolve(lambda v: f(0, v), y, xtol=1e-14)
            if not np.all(np.isfinite(root)) or np.any(root < 0):
                continue
            if np.any(np.abs(f(0, root)) > 1e-9 * delta * np.abs(root) + 1e-14):
                continue
            if not stable(f, root):
                continue
            if not any(np.all(np.abs(root - other) <= 1e-6 * np.abs(other)) for other in found):
                found.append(root)
        lines.extend([list(state) for state in found])
    return lines


def main():
    model = json.load(sys.stdin)
    with np.errstate(over="ignore", invalid="ignore", divide="ignore"):
        if model["ask"] == "multistart":
            lines = multistart(model["sets"])
        else:
            lines = {"zero": from_zero, "all": all_stable, "period": period,
                     "twins": twins_from_zero}[model["ask"]](model)
    for line in lines:
        if line and line[0] == "set":
            print("set", line[1])
        elif line == ["end"]:
            print("end")
        else:
            print(" ".join(repr(float(v)) for v in line))


if __name__ == "__main__":
    main()
