/*
 * Writes the page's section on the parameter space: the maps, then the periods, then each node's
 * response. Numbers come from the Landscape, and pictures are read from the PNGs that R has drawn,
 * so R must have ended and r_status must be set before landscape_section is called. The same tests
 * that chose R's plots decide here which figures to show. A plot that was due but cannot be
 * embedded becomes a note with R's status and transcript, while the numbers below it still appear.
 */
#include "report/landscape_section.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network/format.h"
#include "report/html.h"
#include "report/landscape_plots.h"

namespace {

// Up to these many cells of a map and levels of a response the page holds their numbers: a
// screen of 1,000 levels by 1,000 would make a page of a hundred megabytes.
const std::size_t kMostCellsInTable = 10000;
const std::size_t kMostLevelsInTable = 1000;

// Returns markup, not text: the name is escaped here, so the result must not pass through
// html_escape again.
std::string code(const std::string& name) { return "<code>" + html_escape(name) + "</code>"; }

// A number of the tables: six significant digits, "&ndash;" where there is none.
std::string value_text(double value) {
  // Levels without a steady state arrive here as NaN. The dash is a character reference, so this
  // result goes into a cell unescaped.
  return std::isfinite(value) ? format_double(value) : "&ndash;";
}

std::string percent(long long count, long long of) {
  // A cell without conditions has no share; a dash keeps it apart from 0.0, as the map leaves such
  // a cell without a colour.
  if (of <= 0) return "&ndash;";
  char text[32];
  // The 100.0 makes the division a floating-point one: 1 of 3 is 33.3, not 0.
  std::snprintf(text, sizeof text, "%.1f", 100.0 * count / of);
  return text;
}

// The plot or why it is missing, with the R transcript to look at.
std::string plot_or_note(const std::string& path, const std::string& alt, int r_status) {
  // An empty image means that the file is absent, unreadable or no PNG; the note names the path in
  // each case.
  const std::string image = embedded_png(path, alt);
  if (!image.empty()) return image;
  return paragraph("<span class=\"missing\"><code>" + html_escape(path) + "</code> is missing (" +
                   (r_status != 0 ? "R ended with status " + std::to_string(r_status) + "; " : "") +
                   "see <code>" + kLandscapeScript + ".Rout</code>).</span>");
}

// The shares of one kind of condition as a table laid out as the map: the second parameter's
// levels from the top down, the first's from left to right.
std::string share_table(const StateMap& map, const std::vector<long long>& counts) {
  // Needs at least one axis; maps gets here only for a map that map_is_drawn accepts, which
  // requires one.
  const LevelAxis& x = map.axes[0];
  const std::size_t nx = x.values.size();
  // A map of one parameter is a single row, headed "share" in place of a level.
  const std::size_t ny = map.axes.size() > 1 ? map.axes[1].values.size() : 1;
  std::string text = "<table class=\"shares\">\n<tr><th>" +
                     (map.axes.size() > 1 ? code(map.axes[1].name) + " \\ " : std::string()) +
                     code(x.name) + "</th>";
  for (double v : x.values) text += "<th class=\"number\">" + format_double(v) + "</th>";
  text += "</tr>\n";
  // Counts down with an unsigned index: for ny = 3 it visits 2, 1 and 0, and the test before the
  // decrement ends the loop without wrapping into it.
  for (std::size_t y = ny; y-- > 0;) {
    text += "<tr><th class=\"number\">" +
            (map.axes.size() > 1 ? format_double(map.axes[1].values[y]) : std::string("share")) +
            "</th>";
    // Both vectors use the cell order of read_landscape, x + y * nx, so share and total belong to
    // the same cell.
    for (std::size_t xi = 0; xi < nx; ++xi)
      text += number_cell(percent(counts[xi + y * nx], map.conditions[xi + y * nx]));
    text += "</tr>\n";
  }
  return text + "</table>";
}

// What a level is for a sampled screen.
std::string binned_note(const LevelAxis& axis) {
  if (!axis.binned) return "";
  return " The factors of a sample are cut into " + std::to_string(axis.values.size()) +
         " log-spaced bins of their range: a level is a bin, named by its centre.";
}

// Figures come first, then one sentence that gives the reason for each map left out.
std::string maps(const Landscape& land) {
  const StateMap& map = land.map;
  if (map.axes.empty()) return paragraph("Nothing is varied: the screen is one condition.");
  std::string axes = code(map.axes[0].name);
  if (map.axes.size() > 1) axes += " (across) and " + code(map.axes[1].name) + " (up)";
  // Settles two wordings: the introduction appears only with a map to introduce, and the closing
  // sentence says that no map is drawn when there is none.
  bool any = false;
  for (const MapKind& kind : kMapKinds) any = any || map_is_drawn(map, kind);
  std::string text;
  if (any)
    text = paragraph("The maps are drawn over the levels of " + axes + ", " +
                     html_escape(map.chosen_by) +
                     ": each cell is the share of the conditions at those levels, over every "
                     "level of the other parameters." +
                     binned_note(map.axes[0]));
  // In the order of kMapKinds, since k picks the kind and its counts together; an entry moved in
  // one must move in the other.
  const std::vector<long long>* counts[] = {&map.several_states, &map.oscillating, &map.without};
  for (std::size_t k = 0; k < 3; ++k) {
    const MapKind& kind = kMapKinds[k];
    if (!map_is_drawn(map, kind)) continue;
    const std::string id = std::string("map-") + kind.column;
    // The figure stays whatever the size; only the table depends on it. The limit of 10000 cells
    // is reached by 100 levels along both axes.
    text +=
        "<figure class=\"cells\" id=\"" + id + "\"><div class=\"scroll\">" +
        plot_or_note(map_plot(kind), kind.title, land.r_status) + "</div><figcaption>" +
        kind.title +
        ": their share of the conditions of each cell, in per cent.</figcaption></figure>\n" +
        (map.conditions.size() <= kMostCellsInTable
             ? "<details><summary>The shares of the map, in per cent</summary>\n" +
                   share_table(map, *counts[k]) + "\n</details>\n"
             : paragraph("The map's " + number_text(static_cast<long long>(map.conditions.size())) +
                         " cells are too many for a table here: their counts are in "
                         "<code>module_REPORT/map.tsv</code>.") +
                   "\n");
  }
  std::vector<std::string> none;
  // A count that was not made must not read as a count of zero, so this case comes before the one
  // that says there are none.
  if (!map.states_known)
    none.push_back(
        "conditions with two or more stable states are not counted here (the search's line "
        "above says why)");
  else if (!map_is_drawn(map, kMapKinds[0]))
    none.push_back("no condition has two or more stable steady states");
  if (!map_is_drawn(map, kMapKinds[1])) none.push_back("no condition oscillates");
  if (!map_is_drawn(map, kMapKinds[2])) {
    // map_is_drawn refuses this map for two reasons, and the page must tell them apart: counts
    // equal to the oscillating ones, or no such condition at all. Any count above zero means the
    // first.
    bool without = false;
    for (long long c : map.without) without = without || c > 0;
    none.push_back(without ? "every condition without a steady state oscillates: their map is "
                             "the one of the oscillating conditions"
                           : "every condition has a steady state");
  }
  std::string said;
  // Two reasons are joined as "a; and b", three as "a; b; and c".
  for (std::size_t k = 0; k < none.size(); ++k)
    said += (k == 0 ? "" : k + 1 == none.size() ? "; and " : "; ") + none[k];
  if (!said.empty()) {
    // The reasons start in lower case so that they can stand anywhere in the sentence. The cast
    // matters because toupper is undefined for a negative char.
    said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    text += paragraph(html_escape(said) + (any ? "." : ": no map is drawn."));
  }
  return text;
}

std::string periods(const Landscape& land) {
  if (land.periods.empty() && land.unmeasured_periods == 0) return "";
  std::string text = "<h3>Periods of the oscillating conditions</h3>\n";
  if (!land.periods.empty()) {
    // A copy, because median_of reorders its values, while the lowest and highest below are taken
    // from the ends of the sorted list.
    std::vector<double> p = land.periods;
    const double median = median_of(p);
    text += paragraph(
        number_text(static_cast<long long>(land.periods.size())) +
        " oscillating conditions with a measured period: from <span "
        "class=\"period-low\">" +
        format_double(land.periods.front()) + "</span> to <span class=\"period-high\">" +
        format_double(land.periods.back()) + "</span>, median <span class=\"period-median\">" +
        format_double(median) + "</span>, in the model's time unit" +
        (land.unmeasured_periods > 0 ? "; " + number_text(land.unmeasured_periods) +
                                           " more whose period could not be measured"
                                     : "") +
        ". The range of every node over one period is in "
        "<code>RESULTS/Oscillations.dat</code>.");
    text += "<figure class=\"line\" id=\"periods\">" +
            plot_or_note(kPeriodsPlot, "Histogram of the periods", land.r_status) +
            "<figcaption>The periods of the oscillating conditions.</figcaption></figure>\n";
  } else {
    // Only unmeasured periods: there is no periods plot to look for, so a sentence stands alone.
    text += paragraph(number_text(land.unmeasured_periods) +
                      " oscillating conditions, none with a period that could be measured.");
  }
  return text;
}

std::string responses(const Landscape& land) {
  if (land.responses.empty()) return "";
  std::string text =
      "<h3>Each node against its most influential parameter</h3>\n" +
      paragraph(
          "Every node's steady state against the levels of the parameter that moves it most, on "
          "a log axis: the median and the range over every level of the other parameters, of "
          "the conditions with a steady state." +
          binned_note(land.responses[0].axis)) +
      "\n<div class=\"plots\">\n";
  // Tables are gathered apart from the figures and follow the closed "plots" box, so that the box
  // holds figures only.
  std::string tables;
  for (std::size_t n = 0; n < land.responses.size(); ++n) {
    const Response& r = land.responses[n];
    // Plain text, left unescaped here because embedded_png escapes it as the alt text.
    const std::string what = "Steady state of " + r.node + " against " + r.axis.name;
    // The plot is looked up with the same n and node that plot_calls used for its file name. Where
    // no level has a steady state no plot was asked of R, so the note says that and does not call
    // a file missing.
    text += "<figure class=\"line\" id=\"response-" + html_escape(r.node) + "\">" +
            (response_is_drawn(r)
                 ? plot_or_note(response_plot(n, r.node), what, land.r_status)
                 : paragraph("<span class=\"missing\">No condition has a steady state.</span>")) +
            "<figcaption>" + code(r.node) + " against " + code(r.axis.name) + ", " +
            html_escape(r.chosen_by) + ".</figcaption></figure>\n";
    if (r.axis.values.size() > kMostLevelsInTable) {
      tables +=
          paragraph("The " + number_text(static_cast<long long>(r.axis.values.size())) +
                    " levels of " + code(r.axis.name) + " are too many for a table of " +
                    code(r.node) + " here: they are in <code>module_REPORT/responses.tsv</code>.") +
          "\n";
      // Skips the table alone; this node's figure is already in the text.
      continue;
    }
    tables += "<details class=\"response\" data-node=\"" + html_escape(r.node) +
              "\"><summary>The values of " + code(r.node) + " against " + code(r.axis.name) +
              "</summary>\n<table>\n<tr><th class=\"number\">" + code(r.axis.name) +
              "</th><th class=\"number\">conditions</th><th class=\"number\">median</th><th "
              "class=\"number\">lowest</th><th class=\"number\">highest</th></tr>\n";
    // A level without a steady state keeps its row, with 0 conditions and three dashes.
    for (std::size_t level = 0; level < r.axis.values.size(); ++level)
      tables += "<tr>" + number_cell(format_double(r.axis.values[level])) +
                number_cell(number_text(r.conditions[level])) +
                number_cell(value_text(r.median[level])) + number_cell(value_text(r.low[level])) +
                number_cell(value_text(r.high[level])) + "</tr>\n";
    tables += "</table>\n</details>\n";
  }
  return text + "</div>\n" + tables;
}

}  // namespace

std::string landscape_section(const Landscape& land) {
  // Without the table of steady states the counts would be zeros that look like results, so one
  // note replaces the whole section.
  if (!land.found)
    return paragraph(
        "<span class=\"missing\"><code>RESULTS/SteadyState.dat</code> is missing.</span>");
  return maps(land) + periods(land) + responses(land);
}
