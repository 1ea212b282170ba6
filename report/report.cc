/*
 * Builds the HTML page of a finished run and writes it to RESULTS/report.html. One function per
 * section reads the tables and plots that the modules left in the working directory, together with
 * the global description of the network, and returns a piece of HTML; report_html puts the pieces
 * into the template and write_report replaces the file. The section functions escape the names,
 * paths and table texts they insert, so their results must not be escaped again. A missing table
 * or plot becomes a sentence in its section and does not stop the page. The network and
 * SCREEN_DESIGN must be set before the page is built, and must be those the tables were computed
 * with, because columns are matched to parameters by position.
 */
#include "report/report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/characters.h"
#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/tables.h"
#include "report/html.h"
#include "report/landscape.h"
#include "report/landscape_plots.h"
#include "report/landscape_section.h"
#include "report/results.h"
#include "runner/replacing_file.h"

namespace {

// How many conditions without a steady state and local sensitivities the page lists, and how
// many parameters of each node by their total index.
const std::size_t kListed = 20;
// The table in global_sensitivity has its headings written out for three columns (largest, second,
// third), so a change of this number needs a change there too.
const std::size_t kLargestPerNode = 3;

// The page. Everything it shows is inside it: the style sheets, the plots as data, the diagram
// as inline SVG; it needs no script and fetches nothing. "@@" is CSS's own "@".
const char kPageTemplate[] = R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@title@</title>
<style>
body { font-family: sans-serif; line-height: 1.4; color: #222; max-width: 62rem; margin: 0 auto; padding: 1rem 1.5rem; }
h1 { font-size: 1.6rem; margin-bottom: 0.3rem; }
h2 { font-size: 1.25rem; border-bottom: 1px solid #ccc; padding-bottom: 0.2rem; margin-top: 2rem; }
h3 { font-size: 1.05rem; }
body { overflow-wrap: anywhere; }
table { border-collapse: collapse; margin: 0.5rem 0; display: block; max-width: 100%; overflow-x: auto; overflow-wrap: normal; }
th, td { border: 1px solid #ccc; padding: 0.2rem 0.5rem; text-align: left; vertical-align: top; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
dl.run { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: 0.1rem 1rem; }
dl.run dt { font-weight: bold; }
dl.run dd { margin: 0; }
code { font-size: 0.95em; }
.diagram svg { max-width: 100%; height: auto; max-height: 32rem; }
.plots { display: flex; flex-wrap: wrap; gap: 1rem; }
figure { margin: 0; width: 20rem; }
figure img { width: 100%; height: auto; border: 1px solid #ddd; }
figcaption { font-size: 0.9rem; color: #444; }
figure.cells, figure.wide { width: auto; max-width: 100%; }
figure.line { width: 28rem; max-width: 100%; }
.cells .scroll { overflow-x: auto; }
.cells img { width: auto; max-width: none; }
details { margin: 0.3rem 0 1rem; }
summary { cursor: pointer; color: #444; }
.warning { color: #8a4b00; }
td.meaning { color: #444; }
.skipped, .missing { color: #8a4b00; }
.incomplete { color: #a00; font-weight: bold; }
@@media print {
  @@page { size: A4; margin: 15mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  table, figure, .diagram { break-inside: avoid; }
  figure, figure.line { width: 48%; }
  figure.cells { width: auto; }
  .cells img { max-width: 100%; height: auto; }
  .diagram svg { max-height: 12cm; }
}
</style>
</head>
<body>
<header id="run">
<h1>@title@</h1>
@run_facts@
</header>
<section id="network">
<h2>Network</h2>
@input_warnings@
@diagram@
</section>
<section id="screen">
<h2>Screen</h2>
@screen@
</section>
<section id="steady-states">
<h2>Steady states</h2>
@steady_states@
</section>
<section id="landscape">
<h2>Where in the parameter space</h2>
@landscape@
</section>
<section id="global-sensitivity">
<h2>Global sensitivity</h2>
@global_sensitivity@
</section>
<section id="local-sensitivity">
<h2>Local sensitivity</h2>
@local_sensitivity@
</section>
<section id="pca">
<h2>Principal component analysis</h2>
@pca@
</section>
@incomplete@
</body>
</html>
)HTML";

// Returns plain text: report_html escapes it once for both places where the template uses it, the
// title element and the heading. Empty comments are passed over, so the fixed title appears when
// the network has no comment with text.
std::string title_text() {
  for (const std::string& comment : NETWORK_COMMENTS)
    if (!comment.empty()) return comment;
  return "Pelmarin screen";
}

// 1. The run: input, date, version, command line, CPUs and the time each module took.
std::string run_facts(const RunRecord& run) {
  // Built first because the whole table goes inside the last dd of the list returned below.
  std::string modules =
      "<table><tr><th>module</th><th class=\"number\">time</th><th>state</th></tr>";
  // An incomplete module keeps its row and its time here; what it lacks is told by incomplete() at
  // the end of the page.
  for (const ModuleRecord& m : run.modules) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", m.seconds);
    modules += "<tr>" + cell(html_escape(m.name)) + number_cell(seconds) +
               (m.complete ? cell("complete") : "<td class=\"incomplete\">incomplete</td>") +
               "</tr>";
  }
  modules += "</table>";
  return "<dl class=\"run\">\n<dt>Input file</dt><dd><code>" + html_escape(run.input_path) +
         "</code></dd>\n<dt>Date</dt><dd>" + html_escape(run.date) +
         "</dd>\n<dt>Pelmarin</dt><dd>version " + PELMARIN_VERSION +
         "</dd>\n<dt>Command</dt><dd><code>" + html_escape(run.command_line) +
         "</code></dd>\n<dt>Design</dt><dd>" + html_escape(design_description(SCREEN_DESIGN)) +
         "</dd>\n<dt>CPUs</dt><dd>" + std::to_string(run.cpus) + "</dd>\n<dt>Modules</dt><dd>" +
         modules + "</dd>\n</dl>";
}

// 2. The network diagram that neato drew before the prompt.
std::string diagram() {
  // The file is put in as it stands, since escaping it would show its source instead of the
  // drawing. An empty result is taken as a missing diagram.
  const std::string svg = inline_svg("graphviz_network.svg");
  if (svg.empty())
    return paragraph(
        "<span class=\"missing\">No diagram: <code>graphviz_network.svg</code> is "
        "missing (neato did not draw it).</span>");
  return "<div class=\"diagram\">\n" + svg + "\n</div>";
}

// What each position of a node's and a link's parameter group sets.
std::string kind_of(bool node, std::size_t position) {
  // The texts hold HTML entities and go into the page unescaped. The order must be that of the
  // parameters within a node's group (two) and a link's group (three), which screen() walks by the
  // same positions; a position beyond them gets a general name instead of reading past the array.
  static const char* const kNode[] = {"basal level &beta;", "decay &delta;"};
  static const char* const kLink[] = {"scale &alpha;", "affinity &gamma;", "Hill exponent &eta;"};
  if (node) return position < 2 ? kNode[position] : "node parameter";
  return position < 3 ? kLink[position] : "link parameter";
}

// The last value the screen takes, which the typed stop need not be: the enumeration's own
// for a count that fits in memory.
double last_level(const std::vector<double>& range, double levels) {
  // Above a million levels the list is not built just to read its end, and the closed form start ·
  // step^(levels − 1) stands in for it. Both agree up to rounding: start 1, step 2 and 3 levels
  // give 1 · 2² = 4, the end of the list 1, 2, 4.
  if (levels <= 1e6) return screened_values(range).back();
  return range[0] * std::pow(range[1], levels - 1);
}

// The links the reader left out, a line each; nothing when there is none.
std::string input_warnings() {
  // Without warnings the result is empty rather than an empty list, so the template's place for it
  // leaves nothing on the page.
  std::string items;
  for (const std::string& warning : INPUT_WARNINGS)
    items += "<li>" + html_escape(warning) + "</li>\n";
  return items.empty() ? "" : "<ul class=\"warnings\">\n" + items + "</ul>";
}

// 3. The screen: every varied parameter a row, the constant ones folded into one row a kind.
std::string screen() {
  std::string rows;
  // The product of the level counts is kept as a double, so a large screen does not overflow an
  // integer while it is multiplied up; it is rounded once, for the text. Levels of 3, 2 and 2 give
  // 12 conditions. A screen with nothing varied keeps the 1 it starts with: a single condition.
  double conditions = 1;
  for (const ColumnParameter& p : parameters_in_column_order())
    if (is_varied(*p.range)) {
      const std::vector<double>& r = *p.range;
      // One count serves the product, the last level and the levels column, so the three cannot
      // disagree.
      const double levels = screened_value_count(r);
      conditions *= levels;
      rows += "<tr>" + cell("<code>" + html_escape(p.name) + "</code>") +
              number_cell(format_double(r[0])) + number_cell(format_double(r[1])) +
              number_cell(format_double(last_level(r, levels))) +
              number_cell(format_double(levels)) + "</tr>\n";
    }
  // The first pass takes the nodes' parameters, the second the links', each with its own group
  // width.
  for (int group = 0; group < 2; ++group) {
    const bool node = group == 0;
    const std::vector<ColumnParameter> params = node ? node_parameters() : link_parameters();
    // The width is the number of parameters in one group, and the loop below steps by it: for
    // nodes, position 1 visits entries 1, 3, 5, which are the decays of successive nodes. This
    // holds only while node_parameters and link_parameters list whole groups in a fixed order.
    const std::size_t width = node ? 2 : 3;
    for (std::size_t position = 0; position < width; ++position) {
      std::vector<const ColumnParameter*> constant;
      for (std::size_t i = position; i < params.size(); i += width)
        if (!is_varied(*params[i].range)) constant.push_back(&params[i]);
      // A kind whose parameters are all varied already has its rows above, and constant[0] below
      // needs at least one entry.
      if (constant.empty()) continue;
      // Parameters are alike when their start values are exactly equal. One number then stands for
      // the whole row; otherwise the values are listed in the order of the names, so that the
      // second value belongs to the second name.
      bool alike = true;
      for (const ColumnParameter* p : constant) alike &= (*p->range)[0] == (*constant[0]->range)[0];
      std::string names, values;
      for (const ColumnParameter* p : constant) {
        names += (names.empty() ? "" : ", ") + ("<code>" + html_escape(p->name) + "</code>");
        values += (values.empty() ? "" : ", ") + format_double((*p->range)[0]);
      }
      // A constant has no step and no last level, so its value spans the three columns start, step
      // and last level, and the levels column gets 1. The result of kind_of goes in unescaped for
      // the sake of its entities; the names were escaped above.
      rows += "<tr>" + cell("constant " + kind_of(node, position) + ": " + names) +
              "<td class=\"number\" colspan=\"3\">" +
              (alike ? format_double((*constant[0]->range)[0]) : values) + "</td>" +
              number_cell("1") + "</tr>\n";
    }
  }
  // A sample screens its own count of conditions over the factors' ranges.
  const std::string count =
      SCREEN_DESIGN.sampled
          ? number_text(std::llround(design_conditions())) + " conditions of " +
                html_escape(design_description(SCREEN_DESIGN)) +
                ": every parameter of more than one level is a factor, log-uniform between its "
                "first and last level."
          : number_text(std::llround(conditions)) + " conditions.";
  // For a sampled design the count comes from the design and not from the product of levels, which
  // would be the size of the full grid.
  return paragraph(count) +
         "\n<table>\n<tr><th>parameter</th><th class=\"number\">start</th><th "
         "class=\"number\">step</th><th class=\"number\">last level</th><th "
         "class=\"number\">levels</th></tr>\n" +
         rows + "</table>";
}

// The varied parameters of a set of fields in column order, as "name = value" pairs.
std::string varied_values(const std::vector<std::string>& set) {
  // The fields of the set are the parameter columns of a table's row, so field i belongs to
  // params[i] and the indexes of the varied parameters serve for both.
  const std::vector<ColumnParameter> params = parameters_in_column_order();
  std::string text;
  for (std::size_t index : varied_parameter_indexes()) {
    // A row with fewer fields than the network has parameters yields fewer pairs instead of a read
    // past its end. If no pair is left, the text is the same as for a screen without varied
    // parameters.
    if (index >= set.size()) continue;
    text += (text.empty() ? "" : ", ") +
            ("<code>" + html_escape(params[index].name) + "</code> = " + html_escape(set[index]));
  }
  return text.empty() ? "nothing varied" : text;
}

// What a status of the check of the rows means, as the README explains it.
std::string status_meaning(const std::string& status) {
  // The words must match those in the status table letter for letter. An unknown one gets an empty
  // meaning, and its row with the count still appears.
  static const std::pair<const char*, const char*> kMeanings[] = {
      {"settled", "the solver's steady state passed the check"},
      {"solved-again", "the solver's row failed the check; the second pass found the steady state"},
      {"oscillation", "the trajectory keeps oscillating: no stable steady state"},
      {"unstable-point",
       "the trajectory ended on an unstable point (a saddle): no stable steady state"},
      {"not-converged", "no steady state was reached by the time limit"},
      {"unchecked", "the check could not run for this row: nothing is known of it"}};
  for (const auto& [word, meaning] : kMeanings)
    if (status == word) return meaning;
  return "";
}

// 4. Steady states: the statuses, the first conditions without one, the multistability counts
// (or, from `states_note`, why no search for them was made).
std::string steady_states(const std::string& states_note) {
  // The summary counts every condition without a steady state but holds the details of the first
  // kListed at most, which is why s.without and the size of s.first_without are compared further
  // down.
  const SteadyStateSummary s = read_steady_states(kListed);
  if (!s.found)
    return paragraph(
        "<span class=\"missing\"><code>RESULTS/SteadyState_status.dat</code> is "
        "missing: the steady states were not checked.</span>");
  // The shares are taken of the sum over all statuses, so they add up to 100 % apart from
  // rounding: 3 conditions of 12 are 25.0 %. With a total of 0 the share is written as 0.0 instead
  // of dividing by it.
  long long total = 0;
  for (const auto& entry : s.statuses) total += entry.second;
  std::string text =
      "<table>\n<tr><th>status</th><th class=\"number\">conditions</th><th "
      "class=\"number\">share</th><th>meaning</th></tr>\n";
  for (const auto& [status, count] : s.statuses) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f %%", total > 0 ? 100.0 * count / total : 0.0);
    text += "<tr>" + cell("<code>" + html_escape(status) + "</code>") +
            number_cell(number_text(count)) + number_cell(share) + "<td class=\"meaning\">" +
            status_meaning(status) + "</td></tr>\n";
  }
  text += "</table>\n";
  // The note on saddles needs a count above zero; a status listed with 0 conditions does not bring
  // it up.
  const auto saddles = std::find_if(s.statuses.begin(), s.statuses.end(), [](const auto& entry) {
    return entry.first == "unstable-point" && entry.second > 0;
  });
  if (saddles != s.statuses.end())
    text += paragraph(
        "<code>unstable-point</code>: the trajectory from zero ends on a saddle, for example "
        "between two states that mirror each other in nodes that share an equation; the row "
        "has zeros, and its stable states are in <code>RESULTS/SteadyState_states.dat</code>.");
  if (s.without == 0) {
    text += paragraph("Every condition has a steady state.");
  } else {
    // With 57 such conditions and 20 of them listed the sentence ends in "; the first 20:", while
    // 12 conditions, all listed, end it in a plain colon.
    text += paragraph(number_text(s.without) + " conditions have no steady state" +
                      (s.without > static_cast<long long>(s.first_without.size())
                           ? "; the first " + std::to_string(s.first_without.size()) + ":"
                           : ":"));
    text += "<table>\n<tr><th class=\"number\">row</th><th>status</th><th>condition</th></tr>\n";
    for (const ConditionWithout& c : s.first_without)
      text += "<tr>" + number_cell(number_text(c.row)) +
              cell("<code>" + html_escape(c.status) + "</code>") +
              cell(varied_values(c.parameters)) + "</tr>\n";
    text += "</table>\n";
    text += paragraph(
        "The word after the status says why the solver's row failed the check: "
        "<code>blow-up</code> (its state became NaN or infinite), <code>not-settled</code> "
        "(still changing at its time limit), <code>residual</code>, <code>negative</code>, "
        "<code>unstable</code> or <code>basin</code>; the status says what the second pass "
        "found.");
    // The file is mentioned only if it exists in the working directory, so the page does not point
    // to something that is not there.
    struct stat info;
    if (stat("uncomplete_runs.par", &info) == 0)
      text += paragraph(
          "<code>uncomplete_runs.par</code> lists every parameter set left without a "
          "steady state.");
  }
  // Oscillations are counted apart from the search for several states: with a states_note the
  // number of multistable conditions is left out, because no search stands behind it, but the
  // oscillating ones are still reported when there are some.
  const MultistabilitySummary m = read_multistability();
  if (m.found) {
    const std::string oscillating =
        number_text(m.oscillating) + " oscillating" +
        (m.unmeasured > 0 ? " (" + number_text(m.unmeasured) + " without a measured period)" : "");
    // The note comes without a full stop; the sentence adds either the oscillating count or just
    // the stop.
    if (!states_note.empty())
      text += paragraph("Multistability: " + html_escape(states_note) +
                        (m.oscillating > 0 ? "; " + oscillating + "." : "."));
    else
      text += paragraph("Multistability search: " + number_text(m.multistable) +
                        " conditions with two or more stable steady states, " + oscillating + ".");
  }
  return text;
}

// 5. Global sensitivity: the heatmaps and each node's largest total indices, when computed.
std::string global_sensitivity() {
  // The table and the heatmaps are looked for separately. One heatmap is enough for the section to
  // appear, and embedded_or_note then deals with the other; the sentence that nothing was computed
  // needs the table and both heatmaps to be absent.
  const GlobalIndices g = read_global_indices(kLargestPerNode);
  struct stat info;
  const bool heatmaps = stat("RESULTS/GlobalSensitivity_ST.png", &info) == 0 ||
                        stat("RESULTS/GlobalSensitivity_S1.png", &info) == 0;
  if (!g.found && !heatmaps) return paragraph("No global indices were computed in this run.");
  std::string text;
  // A sample's points left out are counted by the step's own line, index by index.
  if (g.found && g.conditions >= 0 && !SCREEN_DESIGN.sampled) {
    // The size of the full grid, the product of the varied parameters' level counts, is set
    // against the number of conditions the indices were computed from. A grid of 12 with 9 used
    // gives "3 of 12 conditions left out". A negative g.conditions skips the comparison, and equal
    // numbers leave no remark.
    double screened = 1;
    for (std::size_t index : varied_parameter_indexes())
      screened *= screened_value_count(*parameters_in_column_order()[index].range);
    const long long conditions = std::llround(screened);
    // With none, nothing was measured: the indices are no approximation but nan.
    if (g.conditions == 0)
      text += paragraph(
                  "<span class=\"missing\">No condition of the screen has a steady state: every "
                  "global index is nan, nothing was measured (the heatmaps' cells are hatched "
                  "grey).</span>") +
              "\n";
    else if (g.conditions < conditions)
      text += paragraph("<span class=\"warning\">" + number_text(conditions - g.conditions) +
                        " of " + number_text(conditions) +
                        " conditions left out of the global indices (no steady state): the grid "
                        "is no longer balanced, the indices are approximate.</span>") +
              "\n";
  }
  text += "<div class=\"plots\">\n";
  const std::pair<const char*, const char*> maps[] = {
      {"RESULTS/GlobalSensitivity_ST.png",
       "Total index ST of every node (rows) to every varied parameter (columns): the share of the "
       "node's variance over the screen that the parameter causes, alone and with others."},
      {"RESULTS/GlobalSensitivity_S1.png",
       "First-order index S1: the share the parameter causes alone."}};
  for (const auto& [path, caption] : maps)
    text += "<figure class=\"cells\"><div class=\"scroll\">" + embedded_or_note(path, caption) +
            "</div><figcaption>" + caption + "</figcaption></figure>\n";
  // Only a sampled design gets the figure of the bootstrap intervals; on a full grid its absence
  // would otherwise be reported as a missing plot.
  if (SCREEN_DESIGN.sampled) {
    const char caption[] =
        "The sampled indices S1 and ST of every node and factor with their 95 % bootstrap "
        "intervals (RESULTS/GlobalSensitivity.dat).";
    text += "<figure>" + embedded_or_note("RESULTS/GlobalSensitivity_bars.png", caption) +
            "<figcaption>" + caption + "</figcaption></figure>\n";
  }
  text += "</div>\n";
  if (g.found) {
    text +=
        "<table>\n<tr><th>node</th><th>largest total "
        "index</th><th>second</th><th>third</th></tr>\n";
    // A node with fewer ranked parameters than the table has columns is filled up with empty
    // cells, which keeps every row as wide as the heading.
    for (const NodeRanking& n : g.nodes) {
      text += "<tr>" + cell("<code>" + html_escape(n.node) + "</code>");
      for (std::size_t k = 0; k < kLargestPerNode; ++k)
        text += k < n.largest.size() ? cell("<code>" + html_escape(n.largest[k].first) +
                                            "</code> " + html_escape(n.largest[k].second))
                                     : cell("");
      text += "</tr>\n";
    }
    text += "</table>";
  }
  return text;
}

// 6. Local sensitivity: the largest |S| with its node, parameter and the two conditions.
std::string local_sensitivity(const RunRecord& run) {
  // A summary already held by the run saves reading the table a second time; without one it is
  // read here. Either must list at most kListed entries, since a list of exactly that length is
  // described as "the first 20" below.
  const LocalSummary l =
      run.local_sensitivities ? *run.local_sensitivities : read_local_sensitivities();
  if (!l.found)
    return paragraph(
        "<span class=\"missing\"><code>RESULTS/Sensitivity.dat</code> is missing.</span>");
  // The table exists but has no line to show, which is a different matter from a missing file and
  // gets its own sentence.
  if (l.finite == 0 && l.not_finite == 0)
    return paragraph(
        "No local sensitivity: nothing was varied, or no two neighbouring conditions "
        "have steady states.");
  const std::vector<ColumnParameter> params = parameters_in_column_order();
  std::string text = paragraph(
      "The largest |S| of each node and parameter, of " + number_text(l.finite) +
      " finite log-sensitivities S = ln(y&prime;/y) / ln(x&prime;/x), largest first" +
      (l.largest.size() == kListed ? " (the first " + std::to_string(kListed) + ")" : "") +
      (l.not_finite > 0 ? " (" + number_text(l.not_finite) +
                              " more are infinite or undefined: a steady state of 0 at one end)"
                        : "") +
      ".");
  text +=
      "<table>\n<tr><th "
      "class=\"number\">S</th><th>node</th><th>parameter</th><th>from</th><th>to</th></tr>\n";
  // Entries name their node and parameter by index. An index outside the present network is
  // printed as the number itself, so the line stays on the page and nothing is read out of range.
  for (const LocalSensitivity& s : l.largest) {
    const std::string node = s.node < NODE_NAME.size() ? NODE_NAME[s.node] : std::to_string(s.node);
    const std::string parameter =
        s.parameter < params.size() ? params[s.parameter].name : std::to_string(s.parameter);
    text += "<tr>" + number_cell(html_escape(s.text)) +
            cell("<code>" + html_escape(node) + "</code>") +
            cell("<code>" + html_escape(parameter) + "</code>") + cell(varied_values(s.start)) +
            cell(varied_values(s.end)) + "</tr>\n";
  }
  return text + "</table>";
}

// The share of the variance of the first components of a table's PCA, as a sentence; empty when
// the analysis printed none.
std::string variance_shares(const std::string& table) {
  // The shares come as fractions of 1 and are printed as percentages: 0.731 becomes "73.1". At
  // most six are written; a seventh or later one shows only as the ellipsis before the full stop.
  // The text starts with a space because it follows directly on the histogram's caption.
  const std::vector<double> shares = read_pca_variance_shares(table);
  if (shares.empty()) return "";
  const std::size_t shown = std::min<std::size_t>(shares.size(), 6);
  std::string text = " Here:";
  for (std::size_t k = 0; k < shown; ++k) {
    char share[400];  // room for any double, which -Wformat-truncation counts
    std::snprintf(share, sizeof share, " PC%zu <span class=\"variance\">%.1f</span> %%", k + 1,
                  100 * shares[k]);
    text += (k == 0 ? "" : ",") + std::string(share);
  }
  return text + (shares.size() > shown ? ", &hellip;." : ".");
}

// 7. The PCA plots of both tables, a line each on what it shows, or why it was skipped.
std::string pca(const RunRecord& run) {
  const std::pair<const char*, const char*> plots[] = {
      {"histogram.png",
       "The variance of the table along each principal component, largest first: a component's "
       "share of the variance is its bar over the sum of all bars."},
      {"scores.png", "Every row of the table on the first two components."},
      {"biplot.png", "The rows and the direction of every node on the first two components."},
      {"loadings.png", "Each node's loadings on the first two components."},
      {"loadings-hc.png",
       "The nodes, the leaves of the tree, clustered by their loadings on the first component: "
       "two nodes joined low down load it alike."}};
  // The directory is where the plots lie, while the name is what read_pca_variance_shares looks
  // up. The skipped lists are pointers into run, which outlives this call, so nothing is copied.
  const struct {
    const char* directory;
    const char* heading;
    const std::vector<std::string>* skipped;
    const char* name;
  } tables[] = {{"PCA_SteadyState", "Steady states: one row per condition with a steady state",
                 &run.skipped_steady_state, "SteadyState"},
                {"PCA_Sensitivity", "Local sensitivities: one row per finite sensitivity line",
                 &run.skipped_sensitivity, "Sensitivity"}};
  std::string text;
  for (const auto& table : tables) {
    text += "<h3>" + std::string(table.heading) + "</h3>\n<div class=\"plots\">\n";
    for (const auto& [plot, caption] : plots) {
      // A skip line begins with the plot's file name and a space, and the space is part of the
      // comparison: without it a name that is the beginning of a longer one would match as well.
      // If several lines fit, the last one is shown.
      std::string skip;
      for (const std::string& line : *table.skipped)
        if (line.compare(0, std::string(plot).size() + 1, std::string(plot) + " ") == 0)
          skip = line;
      const std::string path = std::string("RESULTS/") + table.directory + "/" + plot;
      // A skip line takes precedence over the file. A plot left in the directory by an earlier run
      // is then not embedded as if it belonged to this one, and the histogram's caption leaves out
      // the variance shares for the same reason.
      const std::string body = !skip.empty() ? "<p class=\"skipped\">" + html_escape(skip) + "</p>"
                                             : embedded_or_note(path, caption);
      text += "<figure>" + body + "<figcaption><code>" + plot + "</code>: " + caption +
              (std::string(plot) == "histogram.png" && skip.empty() ? variance_shares(table.name)
                                                                    : "") +
              "</figcaption></figure>\n";
    }
    text += "</div>\n";
  }
  return text;
}

// 8. The incomplete modules: what is missing and where to look; nothing when all are complete.
std::string incomplete(const RunRecord& run) {
  // The heading and the section element are made here and not in the template, so a run with every
  // module complete has no empty section at the end.
  std::string items;
  for (const ModuleRecord& m : run.modules)
    if (!m.complete)
      items += "<li><strong>" + html_escape(m.name) + "</strong>: " + html_escape(m.shortfall) +
               "</li>\n";
  if (items.empty()) return "";
  return "<section id=\"incomplete\">\n<h2>Incomplete modules</h2>\n<ul>\n" + items +
         "</ul>\n</section>";
}

}  // namespace

// kListed is private to this file, so callers that want the summary ahead of the page get it
// through here, with the same limit that local_sensitivity assumes.
LocalSummary read_local_sensitivities() { return read_largest_sensitivity_of_each_pair(kListed); }

// Each key must be the name of a place written between @ signs in the template. The title is the
// one value escaped here, being plain text; the others are finished HTML. html_characters runs
// last, over the expanded page, so that it also covers the contents of files that were put in
// unescaped, such as the diagram.
std::string report_html(const RunRecord& run) {
  // Every text of the input and of the files reaches the page as UTF-8 can carry it.
  return html_characters(
      expand(kPageTemplate,
             {{"title", html_escape(title_text())},
              {"run_facts", run_facts(run)},
              {"input_warnings", input_warnings()},
              {"diagram", diagram()},
              {"screen", screen()},
              {"steady_states", steady_states(run.states_note)},
              {"landscape", landscape_section(run.landscape ? *run.landscape : read_landscape())},
              {"global_sensitivity", global_sensitivity()},
              {"local_sensitivity", local_sensitivity(run)},
              {"pca", pca(run)},
              {"incomplete", incomplete(run)}}));
}

// Returns whether the page was written. R's failure to draw the landscape plots is only printed
// and does not change the result, because the page is still written without them.
bool write_report(const RunRecord& run) {
  // The result is not looked at, since mkdir also fails when the directory is already there, the
  // usual case after a run.
  mkdir("RESULTS", 0755);
  // The whole page is built in memory before the file is touched, so the sections read their
  // tables first and writing comes as a single last step.
  const std::string page = report_html(run);
  // A full disk leaves no page cut short: the page of the run before, or none, and a line that
  // says so; the tables it shows are whole either way.
  if (run.landscape && run.landscape->r_status != 0)
    std::cout << "---> The page of the run: R ended with status " << run.landscape->r_status
              << " drawing its plots of where things happen (see " << kLandscapeScript << ".Rout)"
              << std::endl;
  const std::string fault = write_replacing("RESULTS/report.html", page);
  if (!fault.empty())
    std::cout << "---> The page of the run: " << fault << "; the tables in RESULTS are not affected"
              << std::endl;
  return fault.empty();
}

// Local time with its offset from UTC, which keeps the date unambiguous when the page is read in
// another time zone. The text takes 25 characters for a four-digit year, well within the buffer.
std::string report_date_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}
