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
  missing.
"""
import base64
import math
import os
import re
import sys
from collections import Counter

import html5lib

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


def main():
    limit = int(sys.argv[1])
    raw = open("RESULTS/report.html", "rb").read()
    if len(raw) > limit:
        fault("the page has %d bytes, more than %d" % (len(raw), limit))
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
    expected = ["network", "screen", "steady-states", "global-sensitivity", "local-sensitivity",
                "pca"]
    if header != ["run"]:
        fault("no header of the run: %s" % header)
    if ids[:6] != expected or ids[6:] not in ([], ["incomplete"]):
        fault("sections %s" % ids)

    steady = [line.rstrip("\n") for line in open("RESULTS/SteadyState.dat")]
    screen = section(root, "screen")
    first = text_of(screen.find(NS + "p")) if screen is not None else ""
    if first != "{:,} conditions.".format(len(steady)):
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
        values = []
        for line in open("RESULTS/Sensitivity.dat"):
            for text in line.split("\t")[2].split():
                v = float(text)
                if math.isfinite(v):
                    values.append(abs(v))
        values.sort(reverse=True)
        tables = list(local.iter(NS + "table"))
        shown = [abs(float(row[0])) for row in table_rows(tables[0])[1:]] if tables else []
        if len(shown) != min(20, len(values)) or any(
                abs(a - b) > 1e-9 * max(1, b) for a, b in zip(shown, values)):
            fault("largest |S|: page %s, file %s" % (shown[:5], values[:5]))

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

    pca = section(root, "pca")
    figures = list(pca.iter(NS + "figure"))
    plots = ["histogram.png", "scores.png", "biplot.png", "loadings.png", "loadings-hc.png"]
    if len(figures) != 10:
        fault("%d PCA figures" % len(figures))
    for figure, (table, plot) in zip(figures, [(t, p) for t in ("PCA_SteadyState", "PCA_Sensitivity")
                                                for p in plots]):
        path = "RESULTS/%s/%s" % (table, plot)
        image = figure.find(NS + "img")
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
