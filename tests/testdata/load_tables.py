"""Loads every header-led table of RESULTS with pandas as a user would, no arguments but the
separator, and prints per table: its name, rows, columns, then figures that only a reading to
the right rows and columns gives (counts and sums of its fields). tests/tables_test.cc computes
the same figures from the files' text."""
import os

import pandas as pd


def figures(name, frame, *numbers):
    print(name, len(frame), len(frame.columns), *["%.10g" % n for n in numbers])


def read(path):
    return pd.read_csv(path, sep="\t")


status = read("RESULTS/SteadyState_status.dat")
figures("status", status, status.row.sum(), (status.status == "oscillation").sum(),
        (status.status == "settled").sum(), status.reason.isna().sum())
if os.path.exists("RESULTS/SteadyState_states.dat"):
    states = read("RESULTS/SteadyState_states.dat")
    values = states.iloc[:, 2:].to_numpy(dtype=float)
    figures("states", states, states.row.sum(), states.state.sum(), values.sum(),
            (states.groupby("row").size() >= 2).sum())
cycles = read("RESULTS/Oscillations.dat")
figures("oscillations", cycles, cycles.row.sum(), cycles.period.isna().sum(),
        cycles.period.sum(skipna=True), cycles.iloc[:, 2:-1].sum(skipna=True).sum(),
        cycles.note.notna().sum())
columns = read("RESULTS/columns.tsv")
figures("columns", columns, (columns.table == "SteadyState.dat").sum(),
        (columns.table == "Sensitivity.dat").sum(), columns.column.sum(), columns.name.nunique())
for name in ("GlobalSensitivity", "GlobalSensitivity_pairs"):
    path = "RESULTS/%s.dat" % name
    if os.path.exists(path):
        table = read(path)
        last = table.columns[-1]
        figures(name, table, table[last].sum(skipna=True), table[last].isna().sum())
