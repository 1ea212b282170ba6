#!/usr/bin/python3
"""A Pelmarin screen as a Python user would script it, for the side-by-side benchmark.

    screen_in_python.py INPUT.inp

Run in a working directory, it reads the input file (nodes, links, ranges, CPUs), enumerates
the same grid in the same order, integrates every set from the all-zero state with the same
fixed-step fourth-order Runge-Kutta step (two half steps, as GSL's stepper advances) until the
state stops changing, computes the log-sensitivities of the same neighbouring pairs, makes a
PCA of both tables and draws the five plots of each. It writes RESULTS/SteadyState.dat and
RESULTS/Sensitivity.dat in Pelmarin's formats, so that the benchmark can compare them byte for
byte, and the plots into RESULTS/PCA_SteadyState and RESULTS/PCA_Sensitivity.

The sets are split into one contiguous block per CPU and solved in a process pool, NumPy
arrays over all the sets of a block at once.
"""
import os
import re
import sys

# NumPy's AVX-512 power and logarithm differ from the C library's in the last bit; the
# generated programs use the C library's, and identical tables need the same numbers.
with open("/proc/cpuinfo") as cpuinfo:
    if "avx512f" in cpuinfo.read():
        os.environ.setdefault(
            "NPY_DISABLE_CPU_FEATURES",
            "AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL")

import multiprocessing  # noqa: E402

import numpy as np  # noqa: E402

T0, H, TMAX, THRESHOLD = 0.0, 1.0, 5000.0, 100
MOST_ROWS_NAMED = 1000


# ---- the input file ----

def read_input(path):
    with open(path) as f:
        text = f.read()
    text = re.sub(r"#comment_start#.*?#comment_end#", " ", text, flags=re.S)
    words = text.split()
    nodes_from, nodes_to = words.index("{"), words.index("}")
    links_from = words.index("[", nodes_to)
    links_to = words.index("]", links_from)

    def group(word):
        return [(name, [float("%g" % float(v)) for v in r.split(":")])
                for name, r in re.findall(r"(\w+)\[([^\]]*)\]", word)]

    node_words = words[nodes_from + 1:nodes_to]
    nodes = [(node_words[i], group(node_words[i + 1])) for i in range(0, len(node_words), 2)]
    names = {n for n, _ in nodes}
    link_words = words[links_from + 1:links_to]
    links = []
    for i in range(0, len(link_words), 4):
        source, sign, target, params = link_words[i:i + 4]
        if source in names and target in names:
            links.append((source, sign, target, group(params)))
    cpus = re.search(r"CPUs\s*=\s*(\S+)", text)
    cpus = int(cpus.group(1)) if cpus and cpus.group(1).isdigit() else 1
    return nodes, links, max(cpus, 1)


class Network:
    def __init__(self, nodes, links):
        self.nodes = [n for n, _ in nodes]
        self.index = {n: i for i, n in enumerate(self.nodes)}
        self.node_params = [[(f"{p}_{n}", r) for p, r in params] for n, params in nodes]
        self.link_params = [[(f"{p}_{s}{'a' if sign == '+' else 'i'}{t}", r) for p, r in params]
                            for s, sign, t, params in links]
        self.links = [(s, sign, t, [name for name, _ in params])
                      for (s, sign, t, _), params in zip(links, self.link_params)]
        # alphas, betas, deltas, gammas, etas: the tables' column order
        self.columns = ([p[0] for p in self.link_params] + [p[0] for p in self.node_params] +
                        [p[1] for p in self.node_params] + [p[1] for p in self.link_params] +
                        [p[2] for p in self.link_params])
        self.column_names = [name for name, _ in self.columns]

    def loop_order(self):
        """Varied parameters, outermost loop first."""
        varied = lambda owners: [p for ps in owners for p in ps if p[1][2] > p[1][0]]
        return varied(self.node_params)[::-1] + varied(self.link_params)[::-1]


def values(r):
    start, step, stop = r
    if not stop > start:
        return [start]
    out, v = [], start
    while v <= stop:
        out.append(v)
        v = v * step
    return out


# ---- the grid ----

def enumerate_grid(net):
    """Every set in the enumeration's order: the parameters as the solver reads them back
    from the block file ("%.9f") and their texts as it writes them ("%.9g")."""
    order = net.loop_order()
    varied_names = [name for name, _ in order]
    lists = [values(r) for _, r in order]
    grids = np.meshgrid(*[np.arange(len(v)) for v in lists], indexing="ij") if lists else []
    count = int(np.prod([len(v) for v in lists])) if lists else 1
    params, texts = {}, {}
    for name, r in net.columns:
        read_back = [float("%.9f" % v) for v in values(r)]
        if name in varied_names:
            idx = grids[varied_names.index(name)].ravel()
        else:
            idx = np.zeros(count, dtype=np.int64)
        params[name] = np.array(read_back)[idx]
        texts[name] = np.array(["%.9g" % v for v in read_back], dtype=object)[idx]
    return count, params, texts


# ---- steady states ----

def make_rates(net, p):
    """dy/dt of every node, in the generated solver's order of operations."""
    n = len(net.nodes)
    gamma_powers = {}
    for s, sign, t, (alpha, gamma, eta) in net.links:
        gamma_powers[gamma, eta] = np.power(p[gamma], p[eta])

    def rates(y):
        f = np.empty_like(y)
        for x, node in enumerate(net.nodes):
            beta, delta = net.node_params[x][0][0], net.node_params[x][1][0]
            production = p[beta]
            for s, sign, t, (alpha, gamma, eta) in net.links:
                if t == node and sign == "+":
                    ys = np.power(y[net.index[s]], p[eta])
                    production = production + p[alpha] * ys / (ys + gamma_powers[gamma, eta])
            for s, sign, t, (alpha, gamma, eta) in net.links:
                if t == node and sign == "-":
                    ys = np.power(y[net.index[s]], p[eta])
                    g = gamma_powers[gamma, eta]
                    production = production * p[alpha] * g / (ys + g)
            f[x] = -p[delta] * y[x] + production
        return f

    return rates, n


def rk4(y0, k1, h, rates):
    y = y0 + h / 6.0 * k1
    k = rates(y0 + 0.5 * h * k1)
    y = y + h / 3.0 * k
    k = rates(y0 + 0.5 * h * k)
    y = y + h / 3.0 * k
    k = rates(y0 + h * k)
    return y + h / 6.0 * k


def solve_block(args):
    """Steady states of one block: (N, m) values, zeros where none was reached."""
    net, p = args
    m = len(next(iter(p.values())))
    n = len(net.nodes)
    result = np.zeros((n, m))
    active = np.arange(m)
    rates, _ = make_rates(net, p)
    y = np.zeros((n, m))
    dydt = rates(y)
    counter = np.zeros(m)
    t = T0
    with np.errstate(all="ignore"):
        while t < TMAX and active.size:
            y_old = y
            y = np.where(y < 0, 0.0, y)
            bad = np.any(np.isnan(y) | np.isinf(y), axis=0)
            if bad.any():  # blown up: zeros
                keep = ~bad
                active, y, y_old, dydt = active[keep], y[:, keep], y_old[:, keep], dydt[:, keep]
                counter = counter[keep]
                rates, _ = make_rates(net, {k: v[active] for k, v in p.items()})
                if not active.size:
                    break
            half = rk4(y, dydt, H / 2.0, rates)
            y = rk4(half, rates(half), H / 2.0, rates)
            dydt = rates(y)
            t += H
            change = np.zeros(active.size)
            for k in range(n):
                change = change + np.abs(y_old[k] - y[k])
            unchanged = change == 0
            counter = counter + unchanged
            # a state unchanged bit for bit stays so: it settles once counted past the threshold
            fixed = unchanged & np.all(y_old.view(np.int64) == y.view(np.int64), axis=0)
            steps_left = np.floor(THRESHOLD - counter) + 1  # steps until counter > threshold
            settles = (counter > THRESHOLD) | (fixed & (t + steps_left * H <= TMAX))
            finished = settles | fixed | (t >= TMAX)
            if finished.any():
                result[:, active[settles]] = y[:, settles]
                keep = ~finished
                active, y, dydt, counter = active[keep], y[:, keep], dydt[:, keep], counter[keep]
                rates, _ = make_rates(net, {k: v[active] for k, v in p.items()})
    return result


def steady_states(net, params, count, cpus):
    bounds = [count * k // cpus for k in range(cpus + 1)] if count > cpus else list(
        range(count + 1))
    blocks = [({k: v[a:b] for k, v in params.items()}) for a, b in zip(bounds, bounds[1:])]
    if len(blocks) > 1:
        with multiprocessing.get_context("fork").Pool(len(blocks)) as pool:
            parts = pool.map(solve_block, [(net, b) for b in blocks])
    else:
        parts = [solve_block((net, blocks[0]))]
    return np.concatenate(parts, axis=1)


# ---- tables ----

def g6(v):
    """A double as C++ streams write it by default (%g)."""
    if v != v:
        return "-nan" if np.signbit(v) else "nan"
    return "%g" % v


def write_steady_state_table(net, texts, y, count):
    y_texts = [["%.9g" % v for v in row] for row in y]
    lines = []
    columns = [texts[name] for name in net.column_names]
    for i in range(count):
        lines.append("".join(" " + c[i] for c in columns) + " \t " +
                     "".join(" " + r[i] for r in y_texts) + "\n")
    with open("RESULTS/SteadyState.dat", "w") as f:
        f.write("".join(lines))
    return columns, y_texts


def sensitivities(net, columns, y_texts):
    """Sensitivity.dat's lines, for every varied parameter in column order."""
    n = len(net.nodes)
    P = np.array([[float(v) for v in c] for c in columns])  # as the program reads them
    Y = np.array([[float(v) for v in r] for r in y_texts])
    varied = [c for c, (_, r) in enumerate(net.columns) if r[0] != r[2]]
    cache = {}
    g6_cached = lambda v: cache[v] if v in cache else cache.setdefault(v, g6(v))
    pt = list(zip(*[[g6_cached(v) for v in row] for row in P]))
    yt = list(zip(*[[g6(v) for v in row] for row in Y]))
    lines = []
    for p in varied:
        keys = [P[p]] + [P[c] for c in reversed(varied) if c != p]
        order = np.lexsort(keys)
        cur, nxt = order[:-1], order[1:]
        pairs = P[p, nxt] > P[p, cur]
        cur, nxt = cur[pairs], nxt[pairs]
        with np.errstate(all="ignore"):
            log_p = np.log(P[p, nxt] / P[p, cur])
            S = np.log(Y[:, nxt] / Y[:, cur]) / log_p
        largest = np.full(cur.size, -1e10)
        for k in range(n):
            largest = np.where(S[k] > largest, S[k], largest)
        labels = "".join(f" S[{k},{p}]" for k in range(n)) + "\t"
        for j in range(cur.size):
            a, b = cur[j], nxt[j]
            lines.append(labels + " " + g6(largest[j]) + "\t" +
                         "".join(" " + g6(S[k, j]) for k in range(n)) + "\t" +
                         "".join(" " + v for v in pt[a]) + "\t" + "".join(" " + v for v in yt[a]) +
                         "\t" + "".join(" " + v for v in pt[b]) + "\t" +
                         "".join(" " + v for v in yt[b]) + "\n")
    with open("RESULTS/Sensitivity.dat", "w") as f:
        f.write("".join(lines))
    return lines


# ---- PCA and plots ----

def pca_plots(data, nodes, directory):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from scipy.cluster import hierarchy

    os.makedirs(directory, exist_ok=True)
    centred = data - data.mean(axis=0)
    u, s, vt = np.linalg.svd(centred, full_matrices=False)
    scores = u * s
    loadings = vt.T
    variances = s ** 2 / max(len(data) - 1, 1)
    named = len(data) <= MOST_ROWS_NAMED
    size = (4.8, 4.8)

    fig, ax = plt.subplots(figsize=size)
    ax.bar(range(1, len(variances) + 1), variances)
    ax.set_ylabel("Variances")
    fig.savefig(f"{directory}/histogram.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=size)
    ax.scatter(scores[:, 0], scores[:, 1], s=12 if named else 1, facecolors="none" if named
               else "black", edgecolors="black", linewidths=0.5)
    if named:
        for i, (a, b) in enumerate(scores[:, :2]):
            ax.annotate(str(i), (a, b), xytext=(3, 0), textcoords="offset points", fontsize=7)
    ax.plot([-5, 5], [0, 0], "k--", lw=0.8)
    ax.plot([0, 0], [-4, 3], "k--", lw=0.8)
    ax.set_xlabel("Scores 1")
    ax.set_ylabel("Scores 2")
    fig.savefig(f"{directory}/scores.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=size)
    ax.scatter(scores[:, 0] / s[0], scores[:, 1] / s[min(1, len(s) - 1)], s=1, color="black")
    for k, node in enumerate(nodes):
        ax.annotate("", xy=(loadings[k, 0], loadings[k, min(1, len(s) - 1)]), xytext=(0, 0),
                    arrowprops=dict(arrowstyle="->", color="red"))
        ax.text(loadings[k, 0], loadings[k, min(1, len(s) - 1)], node, color="red")
    ax.set_xlabel("PC1")
    ax.set_ylabel("PC2")
    fig.savefig(f"{directory}/biplot.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(5.8, 5.8))
    markers = "osD^v<>pP*hHXd8"
    for k, node in enumerate(nodes):
        ax.scatter(loadings[k, 0], loadings[k, min(1, len(s) - 1)], marker=markers[k % 15],
                   s=90, facecolors="none", edgecolors="black", label=node)
    ax.set_xlim(-1, 1)
    ax.set_ylim(-1, 1)
    ax.set_xlabel("PC 1")
    ax.set_ylabel("PC 2")
    ax.legend(loc="upper left", bbox_to_anchor=(1.0, 1.0))
    fig.tight_layout()
    fig.savefig(f"{directory}/loadings.png", dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=size)
    if len(nodes) > 1:
        hierarchy.dendrogram(hierarchy.linkage(loadings[:, :1], "complete"), labels=nodes, ax=ax)
    fig.savefig(f"{directory}/loadings-hc.png", dpi=100)
    plt.close(fig)


def main():
    nodes, links, cpus = read_input(sys.argv[1])
    net = Network(nodes, links)
    count, params, texts = enumerate_grid(net)
    os.makedirs("RESULTS", exist_ok=True)
    y = steady_states(net, params, count, cpus)
    columns, y_texts = write_steady_state_table(net, texts, y, count)
    lines = sensitivities(net, columns, y_texts)

    steady = np.array([[float(v) for v in r] for r in y_texts]).T
    steady = steady[~np.all(steady == 0, axis=1)]
    sens = [l for l in lines if "inf" not in l and "nan" not in l]
    sens = np.array([[float(v) for v in l.split("\t")[2].split()] for l in sens])
    plots = [(steady, "RESULTS/PCA_SteadyState"), (sens, "RESULTS/PCA_Sensitivity")]
    if cpus > 1:
        with multiprocessing.get_context("fork").Pool(2) as pool:
            pool.starmap(pca_plots, [(d, net.nodes, where) for d, where in plots])
    else:
        for d, where in plots:
            pca_plots(d, net.nodes, where)


if __name__ == "__main__":
    main()
