# Loads every header-led table of RESULTS with R's read.delim as a user would, no arguments, and
# prints per table: its name, rows, columns, then figures that only a reading to the right rows
# and columns gives (counts and sums of its fields), as tests/testdata/load_tables.py does.
figures <- function(name, frame, ...) {
  numbers <- sapply(list(...), function(n) sprintf("%.10g", as.numeric(n)))
  cat(name, nrow(frame), ncol(frame), numbers, "\n")
}

status <- read.delim("RESULTS/SteadyState_status.dat")
figures("status", status, sum(status$row), sum(status$status == "oscillation"),
        sum(status$status == "settled"), sum(is.na(status$reason) | status$reason == ""))
if (file.exists("RESULTS/SteadyState_states.dat")) {
  states <- read.delim("RESULTS/SteadyState_states.dat")
  figures("states", states, sum(states$row), sum(states$state), sum(as.matrix(states[, -(1:2)])),
          sum(table(states$row) >= 2))
}
cycles <- read.delim("RESULTS/Oscillations.dat")
figures("oscillations", cycles, sum(cycles$row), sum(is.na(cycles$period)),
        sum(cycles$period, na.rm = TRUE),
        sum(as.matrix(cycles[, 3:(ncol(cycles) - 1)]), na.rm = TRUE),
        sum(!is.na(cycles$note) & cycles$note != ""))
columns <- read.delim("RESULTS/columns.tsv")
figures("columns", columns, sum(columns$table == "SteadyState.dat"),
        sum(columns$table == "Sensitivity.dat"), sum(columns$column), length(unique(columns$name)))
for (name in c("GlobalSensitivity", "GlobalSensitivity_pairs")) {
  path <- sprintf("RESULTS/%s.dat", name)
  if (file.exists(path)) {
    table <- read.delim(path)
    last <- table[[ncol(table)]]
    figures(name, table, sum(last, na.rm = TRUE), sum(is.na(last)))
  }
}
