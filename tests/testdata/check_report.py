"""Checks RESULTS/report.html of a run in the working directory against the run's own files,
computed here independently: prints one line per fault, nothing when the page is right.

    python3 check_report.py MAX_BYTES

- the HTML5 parser finds no error, the page is at most MAX_BYTES;
- nothing is fetched: no script, no stylesheet or image from a file or the network;
- the sections in their order;
- the count of conditions (the lines of RESULTS/SteadyState.dat), the count of every status and
  the first 20 conditions without a steady state, with their row numbers and parameters;
- the multistability counts of RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat;
- the 20 largest finite |S| of RESULTS/Sensitivity.dat;
- each node's three largest total indices of RESULTS/GlobalSensitivity.dat, and the heatmaps;
- every PCA plot of RESULTS embedded byte for byte, or in its place the skip line or that it is
  missing;
- the page is valid UTF-8 without a control character;
- where things happen, recomputed with NumPy from the rows' own values: the pair of the maps (the
  largest S2, or the first two varied parameters), the share of every kind of condition in every
  cell, the maps drawn and not drawn; each node's parameter of the largest ST and the median,
  lowest and highest steady state at each of its values; the count, range and median of the
  periods;
- the count of conditions the global indices left out, when some were;
- the share of the variance of each principal component, against NumPy's PCA of the table R read.
"""
import base64
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

import html5lib
import numpy

NS = "{http://www.w3.org/1999/xhtml}"
faults = []


def fault(text):
    faults.append(text)


def text_of(element):
    return "".join(element.itertext()).strip()


def table_rows(table):
    rows = []
    for tr in table.iter(NS + "tr"):
        cells = [text_of(c) for c in tr if c.tag in (NS + "td", NS + "th")]
        rows.append(cells)
    return rows


def section(root, ident):
    for s in root.iter(NS + "section"):
        if s.get("id") == ident:
            return s
    return None


def close(a, b, digits=6):
    """Whether the page's number a (printed with `digits` significant digits) is b."""
    return abs(a - b) <= 10 ** (1 - digits) * max(abs(b), 1e-300)


def parameter_names():
    names = {}
    text = open("RESULTS/resultmap.txt").read()
    block = text.split("Parameter name and index:")[1].split("\n\n")[0]
    for line in block.strip().splitlines():
        name, index = line.split(" -> ")
        names[int(index)] = name
    return names


def read_rows():
    """The parameters and the steady states of every row, read a chunk of lines at a time."""
    params, states = [], []
    with open("RESULTS/SteadyState.dat") as f:
        while True:
            lines = f.readlines(1 << 24)
            if not lines:
                break
            width = len(lines[0].split("\t")[0].split())
            chunk = numpy.array([l.split() for l in lines], dtype=float)
            params.append(chunk[:, :width])
            states.append(chunk[:, width:])
    return numpy.concatenate(params), numpy.concatenate(states)


def value_key(values, shown):
    """The value among `values` that the page's six-digit text `shown` writes."""
    for v in values:
        if close(float(shown), v):
            return v
    return None


def embedded(root, path):
    """The plot embedded byte for byte, or, when R did not draw it, the page says so."""
    if not os.path.exists(path):
        return re.search(re.escape(path) + r" is missing \((R ended with status \d+; )?see "
                         r"module_REPORT/runfile_page_plots\.r\.Rout\)\.", text_of(root)) is not None
    data = base64.b64encode(open(path, "rb").read()).decode()
    return any(i.get("src", "").endswith(data) for i in root.iter(NS + "img"))


def check_landscape(root, raw):
    land = section(root, "landscape")
    if land is None:
        return
    params, states = read_rows()
    names = parameter_names()
    index_of = {n: i for i, n in names.items()}
    varied = [i for i in range(params.shape[1]) if len(numpy.unique(params[:, i])) > 1]
    # A sample's factors in 9 log-spaced bins of the range the page's screen table gives.
    sampled = os.path.exists("RESULTS/SampleDesign.dat")
    ranges = {}
    if sampled:
        for row in table_rows(section(root, "screen").find(NS + "table"))[1:]:
            if len(row) == 5:
                ranges[row[0]] = (float(row[1]), float(row[3]))
        varied = [i for i in varied if names[i] in ranges]

    def keys(i):
        """Every row's level of parameter i: its value, or a sample's bin."""
        if not sampled:
            return params[:, i]
        low, high = ranges[names[i]]
        return numpy.clip(numpy.floor(numpy.log(params[:, i] / low) / numpy.log(high / low) * 9), 0, 8)

    def levels(i):
        """The levels of parameter i in order: (key, the value that names it)."""
        if not sampled:
            return [(v, v) for v in numpy.unique(params[:, i])]
        low, high = ranges[names[i]]
        return [(k, low * (high / low) ** ((k + 0.5) / 9)) for k in range(9)]

    def key_of(i, shown):
        for key, value in levels(i):
            if close(float(shown), value):
                return key
        return None

    rows = len(params)
    statuses = [""] * rows
    for line in list(open("RESULTS/SteadyState_status.dat"))[1:]:
        row, status, _ = line.rstrip("\n").split("\t")
        statuses[int(row) - 1] = status
    # A line per stable state, when the search was made.
    counted = os.path.exists("RESULTS/SteadyState_states.dat")
    found = Counter(int(l.split("\t")[0]) for l in list(open("RESULTS/SteadyState_states.dat"))[1:]) \
        if counted else Counter()
    several = numpy.array([found[r] >= 2 for r in range(1, rows + 1)])
    oscillating = numpy.array([s == "oscillation" for s in statuses])
    without = numpy.array([s in ("oscillation", "unstable-point", "not-converged") for s in statuses])
    steady = numpy.all(numpy.isfinite(states), axis=1) & numpy.any(states != 0, axis=1)

    # The pair of the maps.
    axes = varied[:2]
    if os.path.exists("RESULTS/GlobalSensitivity_pairs.dat"):
        lines = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity_pairs.dat")]
        head = lines[0]
        finite = [dict(zip(head, r)) for r in lines[1:] if math.isfinite(float(dict(zip(head, r))["S2"]))]
        if finite:
            top = max(float(r["S2"]) for r in finite)
            first = [r for r in finite if float(r["S2"]) == top][0]
            axes = [index_of[first["parameter_1"]], index_of[first["parameter_2"]]]
    if any(f.get("id", "").startswith("map-") for f in land.iter(NS + "figure")):
        said = text_of(land.find(NS + "p"))
        wanted = "The maps are drawn over the levels of " + names[axes[0]]
        if len(axes) > 1:
            wanted += " (across) and %s (up)" % names[axes[1]]
        if not said.startswith(wanted):
            fault("maps: %r, not over %r" % (said, wanted))
    kinds = [("several_states", several), ("oscillating", oscillating), ("without", without)]
    figures = {f.get("id"): f for f in land.iter(NS + "figure")}
    details = list(land.iter(NS + "details"))
    for kind, flags in kinds:
        drawn = bool(varied) and bool(flags.any()) and (kind != "several_states" or counted) and \
            (kind != "without" or not numpy.array_equal(without, oscillating))
        figure = figures.get("map-" + kind)
        if drawn != (figure is not None):
            fault("map of %s: drawn %s, on the page %s" % (kind, drawn, figure is not None))
        if figure is None:
            continue
        if not embedded(figure, "RESULTS/Map_%s.png" % kind):
            fault("RESULTS/Map_%s.png is not embedded as it is" % kind)
        # Its table follows it, or for a large map the file that holds its numbers.
        children = list(land)
        following = children[children.index(figure) + 1]
        if following.tag != NS + "details":
            if "are too many for a table here: their counts are in module_REPORT/map.tsv" not in \
                    text_of(following):
                fault("map of %s: neither its table nor where its numbers are" % kind)
            continue
        rows = table_rows(following.find(NS + "table"))
        xs = levels(axes[0])
        ys = levels(axes[1]) if len(axes) > 1 else [None]
        header = rows[0][1:]
        if len(header) != len(xs) or len(rows) - 1 != len(ys):
            fault("map of %s: %d x %d cells, the screen %d x %d" % (kind, len(header), len(rows) - 1, len(xs), len(ys)))
            continue
        for row in rows[1:]:
            y = key_of(axes[1], row[0]) if len(axes) > 1 else None
            for shown_x, shown in zip(header, row[1:]):
                x = key_of(axes[0], shown_x)
                at = keys(axes[0]) == x
                if len(axes) > 1:
                    at &= keys(axes[1]) == y
                n = int(at.sum())
                share = 100.0 * flags[at].sum() / n if n else None
                if share is None:
                    ok = shown == "\u2013"
                else:
                    ok = shown != "\u2013" and abs(float(shown) - share) <= 0.05 + 1e-9
                if not ok:
                    fault("map of %s at %s, %s: page %s, rows %s" % (kind, shown_x, row[0], shown, share))

    # Each node against its parameter of the largest finite ST.
    nodes = [l.split(" (N")[0] for l in open("RESULTS/resultmap.txt").read().split(
        "Node name and index:")[1].split("\n\n")[0].strip().splitlines()]
    ranked = {}
    if os.path.exists("RESULTS/GlobalSensitivity.dat"):
        lines = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity.dat")]
        for r in lines[1:]:
            cells = dict(zip(lines[0], r))
            st = float(cells["ST"])
            if math.isfinite(st) and st > ranked.get(cells["node"], ("", -1))[1]:
                ranked[cells["node"]] = (cells["parameter"], st)
    responses = {d.get("data-node"): d for d in details if d.get("class") == "response"}
    if len(responses) != (len(nodes) if varied else 0):
        fault("responses of %s for nodes %s" % (sorted(responses), nodes))
    for n, node in enumerate(nodes):
        if node not in responses:
            continue
        parameter = index_of[ranked[node][0]] if node in ranked else varied[0]
        rows = table_rows(responses[node].find(NS + "table"))
        if rows[0][0] != names[parameter]:
            fault("response of %s to %s, not to %s" % (node, rows[0][0], names[parameter]))
            continue
        values = levels(parameter)
        if len(rows) - 1 != len(values):
            fault("response of %s: %d levels, the screen %d" % (node, len(rows) - 1, len(values)))
            continue
        for row, (key, value) in zip(rows[1:], values):
            y = states[steady & (keys(parameter) == key), n]
            if not close(float(row[0]), value) or int(row[1].replace(",", "")) != len(y):
                fault("response of %s at %s: %s conditions, rows %d" % (node, row[0], row[1], len(y)))
                continue
            if len(y) == 0:
                if row[2:] != ["\u2013"] * 3:
                    fault("response of %s at %s: %s without a condition" % (node, row[0], row[2:]))
                continue
            for shown, computed in zip(row[2:], (numpy.median(y), y.min(), y.max())):
                if not close(float(shown), computed):
                    fault("response of %s at %s: page %s, rows %r" % (node, row[0], shown, computed))
        plot = "RESULTS/Response_%s.png" % (node if len(node) <= 100 else "N%d" % n)
        if steady.any() and not embedded(land, plot):
            fault("%s is not embedded as it is" % plot)

    # The periods.
    periods = []
    if os.path.exists("RESULTS/Oscillations.dat"):
        periods = [float(l.split("\t")[1]) for l in list(open("RESULTS/Oscillations.dat"))[1:]]
    measured = numpy.array([p for p in periods if math.isfinite(p)])
    spans = {s.get("class"): text_of(s) for s in land.iter(NS + "span")}
    if len(measured):
        for name, computed in (("period-low", measured.min()), ("period-high", measured.max()),
                               ("period-median", numpy.median(measured))):
            if name not in spans or not close(float(spans[name]), computed):
                fault("%s: page %s, file %r" % (name, spans.get(name), computed))
        if "{:,} oscillating conditions with a measured period".format(len(measured)) not in text_of(land):
            fault("the page does not count %d measured periods" % len(measured))
        if not embedded(land, "RESULTS/Periods.png"):
            fault("RESULTS/Periods.png is not embedded as it is")
    elif "period-low" in spans:
        fault("periods on the page without a measured one")


def rows_analysed(table):
    """PCA.dat where the module wrote it; a table R read streamed has none, so its rows are
    taken again by the module's own extraction script (the rows, not the analysis)."""
    if os.path.exists("module_PCA/%s/PCA.dat" % table):
        return "module_PCA/%s/PCA.dat" % table
    script = {"PCA_SteadyState": "extract_PCA_data_ss.sh",
              "PCA_Sensitivity": "extract_PCA_data_sens.sh"}[table]
    scratch = tempfile.mkdtemp()
    os.symlink(os.path.abspath("RESULTS"), os.path.join(scratch, "RESULTS"))
    subprocess.run(["sh", os.path.abspath("module_PCA/" + script)], cwd=scratch, check=True)
    rows = os.path.join(scratch, table + ".rows")
    os.rename(os.path.join(scratch, table + ".dat"), rows)
    return rows


def check_variance_shares(table, shown):
    """The share of the variance of each principal component of the table R analysed."""
    # The covariance matrix from sums over chunks of rows: a table of millions of rows fits.
    n, total, products = 0, None, None
    with open(rows_analysed(table)) as f:
        if not f.name.endswith(".rows"):
            f.readline()  # PCA.dat's header
        while True:
            lines = f.readlines(1 << 24)
            if not lines:
                break
            chunk = numpy.array([l.split()[1:] for l in lines if l.strip()], dtype=float)
            n += len(chunk)
            total = chunk.sum(axis=0) if total is None else total + chunk.sum(axis=0)
            products = chunk.T @ chunk if products is None else products + chunk.T @ chunk
    if f.name.endswith(".rows"):
        shutil.rmtree(os.path.dirname(f.name))
    mean = total / n
    variances = numpy.sort(numpy.linalg.eigvalsh(products / n - numpy.outer(mean, mean)))[::-1]
    variances = numpy.clip(variances, 0, None)
    shares = 100 * variances / variances.sum()
    if len(shown) != min(6, len(shares)) or any(
            abs(a - b) > 0.05 + 1e-6 for a, b in zip(shown, shares)):
        fault("variance shares of %s: page %s, NumPy %s" % (table, shown, list(shares[:6])))


def check_left_out(root):
    # A sample's points left out are said by the step's own line, index by index.
    if not os.path.exists("RESULTS/GlobalSensitivity.dat") or os.path.exists("RESULTS/SampleDesign.dat"):
        return
    lines = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity.dat")]
    if len(lines) < 2:
        return
    used = int(dict(zip(lines[0], lines[1]))["conditions"])
    total = sum(1 for _ in open("RESULTS/SteadyState.dat"))
    said = text_of(section(root, "global-sensitivity"))
    wanted = "{:,} of {:,} conditions left out of the global indices".format(total - used, total)
    if used < total and wanted not in said:
        fault("the page does not say %r" % wanted)
    if used == total and "left out of the global indices" in said:
        fault("the page says conditions were left out of the global indices")


def main():
    limit = int(sys.argv[1])
    raw = open("RESULTS/report.html", "rb").read()
    if len(raw) > limit:
        fault("the page has %d bytes, more than %d" % (len(raw), limit))
    try:
        text = raw.decode("utf-8")
        controls = [c for c in text if (ord(c) < 32 and c not in "\t\n\r") or 127 <= ord(c) < 160]
        if controls:
            fault("the page holds control characters %r" % controls[:5])
    except UnicodeDecodeError as error:
        fault("the page is no UTF-8: %s" % error)
    parser = html5lib.HTMLParser(strict=False)
    root = parser.parse(raw)
    for position, code, data in parser.errors:
        fault("HTML5 parse error %s at %s %s" % (code, position, data))

    for element in root.iter():
        tag = element.tag.replace(NS, "") if isinstance(element.tag, str) else ""
        if tag in ("script", "link", "iframe", "object", "embed"):
            fault("the page holds a <%s>" % tag)
        for attribute in ("src", "href"):
            value = element.get(attribute)
            if value is not None and not value.startswith("data:") and not value.startswith("#"):
                fault("the page refers to %s" % value)
    if re.search(rb"url\(", raw):
        fault("the style sheet fetches a url()")

    ids = [s.get("id") for s in root.iter(NS + "section")]
    header = [h.get("id") for h in root.iter(NS + "header")]
    expected = ["network", "screen", "steady-states", "landscape", "global-sensitivity",
                "local-sensitivity", "pca"]
    if header != ["run"]:
        fault("no header of the run: %s" % header)
    if ids[:7] != expected or ids[7:] not in ([], ["incomplete"]):
        fault("sections %s" % ids)

    steady = [line.rstrip("\n") for line in open("RESULTS/SteadyState.dat")]
    screen = section(root, "screen")
    first = text_of(screen.find(NS + "p")) if screen is not None else ""
    sampled_screen = "{:,} conditions of the sampled design".format(len(steady))
    if first != "{:,} conditions.".format(len(steady)) and not (
            os.path.exists("RESULTS/SampleDesign.dat") and first.startswith(sampled_screen)):
        fault("screen says %r for %d conditions" % (first, len(steady)))

    states = section(root, "steady-states")
    if os.path.exists("RESULTS/SteadyState_status.dat"):
        statuses = [line.rstrip("\n").split("\t")[1]
                    for line in list(open("RESULTS/SteadyState_status.dat"))[1:]]
        counts = Counter(statuses)
        tables = list(states.iter(NS + "table"))
        shown = {row[0]: int(row[1].replace(",", "")) for row in table_rows(tables[0])[1:]}
        for status in set(counts) | set(shown):
            if shown.get(status, 0) != counts.get(status, 0):
                fault("status %s: page %s, file %d" % (status, shown.get(status), counts[status]))
        none = [r for r, s in enumerate(statuses, 1)
                if s in ("oscillation", "unstable-point", "not-converged")]
        if none:
            listed = table_rows(tables[1])[1:]
            if [int(row[0].replace(",", "")) for row in listed] != none[:20]:
                fault("conditions without steady state: %s, file %s"
                      % ([row[0] for row in listed], none[:20]))
            names = open("RESULTS/resultmap.txt").read()
            for row in listed:
                r = int(row[0].replace(",", ""))
                values = steady[r - 1].split("\t")[0].split()
                for pair in row[2].split(", "):
                    if pair == "nothing varied":
                        continue
                    name, value = pair.split(" = ")
                    index = int(re.search(r"^%s -> (\d+)$" % re.escape(name), names, re.M).group(1))
                    if values[index] != value:
                        fault("row %d: %s = %s, file %s" % (r, name, value, values[index]))

    if os.path.exists("RESULTS/Oscillations.dat"):
        cycles = [l.rstrip("\n").split("\t") for l in list(open("RESULTS/Oscillations.dat"))[1:]]
        unmeasured = sum(1 for c in cycles if c[-1])
        oscillating = "{:,} oscillating".format(len(cycles))
        oscillating += " ({:,} without a measured period).".format(unmeasured) if unmeasured else "."
        if os.path.exists("RESULTS/SteadyState_states.dat"):
            # one line per stable state, numbered from 1 within its row
            numbers = [l.rstrip("\n").split("\t")[1]
                       for l in list(open("RESULTS/SteadyState_states.dat"))[1:]]
            said = ["Multistability search: {:,} conditions with two or more stable steady "
                    "states, ".format(numbers.count("2")) + oscillating]
        else:
            # no search: the page says why, and counts the oscillating rows
            said = ["Multistability: "] + (["; " + oscillating] if cycles else [])
        for text in said:
            if text not in text_of(states):
                fault("the multistability line lacks %r" % text)

    local = section(root, "local-sensitivity")
    if os.path.exists("RESULTS/Sensitivity.dat"):
        # The largest |S| of each node and parameter.
        best = {}
        for line in open("RESULTS/Sensitivity.dat"):
            blocks = line.split("\t")
            labels = blocks[0].split()
            for label, text in zip(labels, blocks[2].split()):
                v = float(text)
                if math.isfinite(v):
                    pair = tuple(int(i) for i in label[2:-1].split(","))
                    best[pair] = max(best.get(pair, 0.0), abs(v))
        values = sorted(best.values(), reverse=True)
        tables = list(local.iter(NS + "table"))
        rows = table_rows(tables[0])[1:] if tables else []
        shown = [abs(float(row[0])) for row in rows]
        if len(shown) != min(20, len(values)) or any(
                abs(a - b) > 1e-9 * max(1, b) for a, b in zip(shown, values)):
            fault("largest |S|: page %s, file %s" % (shown[:5], values[:5]))
        if len(set((row[1], row[2]) for row in rows)) != len(rows):
            fault("a node and parameter listed twice among the largest |S|")

    glob = section(root, "global-sensitivity")
    if os.path.exists("RESULTS/GlobalSensitivity.dat"):
        lines = [l.rstrip("\n").split("\t") for l in open("RESULTS/GlobalSensitivity.dat")]
        head, rows = lines[0], lines[1:]
        ranked = {}
        for row in rows:
            cells = dict(zip(head, row))
            st = float(cells["ST"])
            ranked.setdefault(cells["node"], []).append((st if math.isfinite(st) else -1,
                                                         cells["parameter"]))
        tables = list(glob.iter(NS + "table"))
        shown = {row[0]: [c.split(" ")[0] for c in row[1:] if c] for row in table_rows(tables[0])[1:]} if tables else {}
        for node, entries in ranked.items():
            top = [p for _, p in sorted(entries, key=lambda e: -e[0])[:3]]
            if shown.get(node) != top:
                fault("largest total indices of %s: page %s, file %s" % (node, shown.get(node), top))
        for name in ("GlobalSensitivity_ST.png", "GlobalSensitivity_S1.png"):
            path = "RESULTS/" + name
            if os.path.exists(path):
                data = open(path, "rb").read()
                if not any(i.get("src", "").endswith(base64.b64encode(data).decode()) for i in glob.iter(NS + "img")):
                    fault("%s is not embedded as it is" % path)

    check_landscape(root, raw)
    check_left_out(root)

    pca = section(root, "pca")
    figures = list(pca.iter(NS + "figure"))
    plots = ["histogram.png", "scores.png", "biplot.png", "loadings.png", "loadings-hc.png"]
    if len(figures) != 10:
        fault("%d PCA figures" % len(figures))
    for figure, (table, plot) in zip(figures, [(t, p) for t in ("PCA_SteadyState", "PCA_Sensitivity")
                                                for p in plots]):
        path = "RESULTS/%s/%s" % (table, plot)
        image = figure.find(NS + "img")
        shares = [float(text_of(v)) for v in figure.iter(NS + "span") if v.get("class") == "variance"]
        if shares:
            check_variance_shares(table, shares)
        if os.path.exists(path):
            if image is None or base64.b64decode(image.get("src").split(",", 1)[1]) != open(path, "rb").read():
                fault("%s is not embedded as it is" % path)
        else:
            said = figure.find(NS + "p")
            said = text_of(said) if said is not None else ""
            if not said.startswith(plot + " skipped: ") and said != path + " is missing.":
                fault("%s is missing and the page does not say so" % path)

    for line in faults:
        print(line)


main()
