// RESULTS/report.html of whole runs: its figures against the run's own files (counted again by
// tests/testdata/check_report.py with an HTML5 parser), and the page in a real browser, Debian's
// chromium headless, loaded from the file system with the network off: every image decodes, no
// console message, the screenshot is not blank.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

const std::string kSource = PELMARIN_SOURCE_DIR;
// Debian's Python, which has html5lib and PIL whatever python3 comes first on PATH.
const std::string kPython = "/usr/bin/python3";

const char kLink[] = " (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n";

// The three-node ring of inhibitions over 2,000 conditions, some of which oscillate.
const char kRingOfInhibitions[] =
    "#comment_start#\nA ring of three inhibitions\n#comment_end#\n"
    "{\nA (beta[1:4:256];delta[1:2:1])\nB (beta[1:4:256];delta[1:2:1])\n"
    "C (beta[1:4:256];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\nB - C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - A (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\n]\nCPUs = 2\n";

// The example network screened over about `size` conditions (beta_A, gamma_AaB, eta_BaC).
std::string large_screen(int beta, int gamma, int eta, int cpus) {
  const auto range = [](double start, double spread, int values) {
    char text[96];
    const double step = std::pow(spread, 1.0 / (values - 1));
    std::snprintf(text, sizeof text, "%.6g:%.6g:%.6g", start, step,
                  start * std::pow(step, values - 1) * std::sqrt(step));
    return std::string(text);
  };
  return "#comment_start#\nThe example, three parameters screened\n#comment_end#\n{\nA (beta[" +
         range(0.001, 100, beta) +
         "];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\nC (beta[0.001:2:0.001];"
         "delta[1:2:1])\n}\n[\nA + B (alpha[1:2:1];gamma[" +
         range(0.1, 100, gamma) + "];eta[1:2:1])\nB + C (alpha[1:2:1];gamma[1:2:1];eta[" +
         range(1, 4, eta) + "])\nC - B" + kLink + "]\nCPUs = " + std::to_string(cpus) + "\n";
}

class ReportPage : public BinaryTest {
 protected:
  // Faults of the page in the working directory, a line each.
  std::string page_faults(long max_bytes) {
    const RunResult check = run_program(
        kPython + " " + kSource + "/tests/testdata/check_report.py " + std::to_string(max_bytes));
    EXPECT_EQ(check.status, 0) << check.err;
    return check.out;
  }

  // Loads the page in chromium without network and checks what the browser made of it; leaves
  // the screenshot in report.png.
  void expect_browser_shows_it() {
    ASSERT_EQ(run_program("cp " + kSource + "/tests/testdata/report_probe.html probe.html").status,
              0);
    const std::string browser =
        "timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--disable-extensions --disable-background-networking --allow-file-access-from-files "
        "--proxy-server=127.0.0.1:9 --host-resolver-rules='MAP * ~NOTFOUND' "
        "--user-data-dir=\"$PWD/chromium-profile\" --enable-logging=stderr --v=0 ";
    const RunResult dom =
        run_program(browser + "--virtual-time-budget=10000 --dump-dom \"file://$PWD/probe.html\"");
    ASSERT_EQ(dom.status, 0) << dom.err;
    std::smatch probe;
    ASSERT_TRUE(std::regex_search(dom.out, probe, std::regex("<pre id=\"probe\">(.*)</pre>")))
        << dom.out.substr(0, 2000) << dom.err;
    const std::string facts = probe[1];
    std::smatch images;
    ASSERT_TRUE(
        std::regex_search(facts, images, std::regex("\"images\":([0-9]+),\"decoded\":([0-9]+)")));
    std::size_t in_page = 0;
    const std::string html = page();
    for (std::size_t at = html.find("<img "); at != std::string::npos;
         at = html.find("<img ", at + 1))
      ++in_page;
    EXPECT_EQ(images[1], std::to_string(in_page)) << facts;
    EXPECT_EQ(images[1], images[2]) << "an image did not decode: " << facts;
    EXPECT_NE(facts.find("\"svg\":1,"), std::string::npos) << facts;
    EXPECT_NE(facts.find("\"scripts\":0,\"external\":[]"), std::string::npos) << facts;
    EXPECT_EQ(dom.err.find("CONSOLE"), std::string::npos) << dom.err;
    // In a window of 1,400 and of 400 pixels the document is no wider than the window: what is
    // wide scrolls within its own box.
    for (const char* frame : {"wide", "narrow"}) {
      std::smatch width;
      ASSERT_TRUE(std::regex_search(
          facts, width, std::regex(std::string("\"") + frame + "\":\\[([0-9]+),([0-9]+)\\]")))
          << facts;
      EXPECT_GT(std::stoi(width[2]), 0) << frame;
      EXPECT_LE(std::stoi(width[1]), std::stoi(width[2])) << frame << ": " << facts;
    }

    // The screenshots at both widths, report.png and report-400.png.
    for (const char* size : {"1400,4000 --screenshot=\"$PWD/report.png\"",
                             "400,4000 --screenshot=\"$PWD/report-400.png\""}) {
      const RunResult shot = run_program(browser + "--hide-scrollbars --window-size=" + size +
                                         " \"file://$PWD/RESULTS/report.html\"");
      ASSERT_EQ(shot.status, 0) << shot.err;
      EXPECT_EQ(shot.err.find("CONSOLE"), std::string::npos) << shot.err;
    }
    // Not blank: a good share of the pixels is not the white of the background, in many colours.
    const RunResult pixels = run_program(
        kPython +
        " -c 'from PIL import Image; i = Image.open(\"report.png\").convert(\"RGB\"); "
        "p = list(i.getdata()); print(i.size[0], sum(1 for c in p if c != (255, 255, 255)) * "
        "1000 // len(p), len(set(p)))'");
    ASSERT_EQ(pixels.status, 0) << pixels.err;
    const std::vector<std::string> f = split_fields(pixels.out);
    ASSERT_EQ(f.size(), 3u) << pixels.out;
    EXPECT_EQ(f[0], "1400");
    EXPECT_GT(std::stoi(f[1]), 20) << "per mille of pixels drawn";
    EXPECT_GT(std::stoi(f[2]), 50) << "colours";
    // The test's own screenshot for the README, when asked for.
    if (const char* keep = std::getenv("PELMARIN_REPORT_SCREENSHOT")) {
      EXPECT_EQ(run_program("cp report.png " + shell_quote(keep)).status, 0);
      EXPECT_EQ(
          run_program("cp report-400.png " + shell_quote(std::string(keep) + ".400.png")).status,
          0);
    }
  }

  std::string page() { return read_file("RESULTS/report.html"); }
};

TEST_F(ReportPage, OfTheExample) {
  ASSERT_EQ(pelmarin("").status, 0);
  const RunResult run = pelmarin("example_input.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
  const std::string html = page();
  EXPECT_NE(html.find("<h1>Simple 3-node network example</h1>"), std::string::npos);
  EXPECT_NE(html.find("<dt>Command</dt><dd><code>Pelmarin example_input.inp</code>"),
            std::string::npos);
  // The last level screened, 0.001 * 2^6, not the stop 0.1 the file gives.
  EXPECT_NE(html.find("<tr><td><code>beta_A</code></td><td class=\"number\">0.001</td><td "
                      "class=\"number\">2</td><td class=\"number\">0.064</td><td "
                      "class=\"number\">7</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("constant decay &delta;: <code>delta_A</code>, <code>delta_B</code>, "
                      "<code>delta_C</code></td><td class=\"number\" colspan=\"3\">1</td>"),
            std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  for (const char* module : {"Steady states", "Sensitivities", "PCA"})
    EXPECT_TRUE(std::regex_search(html, std::regex(std::string("<tr><td>") + module +
                                                   "</td><td class=\"number\">[0-9]+\\.[0-9] "
                                                   "s</td><td>complete</td></tr>")))
        << module;
  expect_browser_shows_it();
}

TEST_F(ReportPage, OfAScreenWithOscillations) {
  write_file("in.inp", kRingOfInhibitions);
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
  const std::string html = page();
  EXPECT_NE(html.find("conditions have no steady state; the first 20:"), std::string::npos);
  EXPECT_NE(html.find("<code>uncomplete_runs.par</code> lists every parameter set"),
            std::string::npos);
  EXPECT_NE(html.find("more are infinite or undefined"), std::string::npos);
  // The global indices of the sensitivity module, their heatmaps embedded (checked above).
  EXPECT_NE(html.find("<tr><th>node</th><th>largest total index</th>"), std::string::npos);
  // Where the ring oscillates, with the periods; each map, response and number checked above.
  EXPECT_NE(html.find("<figure class=\"cells\" id=\"map-oscillating\">"), std::string::npos);
  EXPECT_NE(html.find("<figure class=\"line\" id=\"periods\">"), std::string::npos);
  EXPECT_NE(html.find("conditions left out of the global indices (no steady state): the grid is "
                      "no longer balanced, the indices are approximate."),
            std::string::npos);
  expect_browser_shows_it();
}

// A toggle switch of two inhibitions: the search finds two stable states for some conditions,
// and the page counts them as the files do (checked by check_report.py).
TEST_F(ReportPage, OfABistableToggleSwitch) {
  write_file("in.inp",
             "{\nU (beta[1:2:8];delta[1:2:1])\nV (beta[1:2:8];delta[1:2:1])\n}\n[\n"
             "U - V (alpha[1:2:1];gamma[1:2:1];eta[1:2:4])\n"
             "V - U (alpha[1:2:1];gamma[1:2:1];eta[1:2:4])\n]\nCPUs = 2\n");
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
  EXPECT_TRUE(std::regex_search(
      page(), std::regex("Multistability search: [1-9][0-9]* conditions with two or more stable "
                         "steady states")));
  // Where they are: the map of the bistable conditions (its shares checked above).
  EXPECT_NE(page().find("<figure class=\"cells\" id=\"map-several_states\">"), std::string::npos);
  expect_browser_shows_it();
}

// A comment holding a Latin-1 byte, a control character and markup: the page is valid UTF-8
// (checked by check_report.py) with the bytes replaced and the markup as text.
TEST_F(ReportPage, AnyBytesOfTheCommentGiveAValidPage) {
  write_file("in.inp",
             "#comment_start#\ncaf\351 \001 <script>alert(1)</script> <img src=x "
             "onerror=alert(2)> &amp; done\n#comment_end#\n{\nA (beta[0.001:2:0.1];delta[1:2:1])\n}"
             "\n[\nA + A" +
                 std::string(kLink) + "]\nCPUs = 1\n");
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
  const std::string r = "\xEF\xBF\xBD";
  const std::string title = "caf" + r + " " + r +
                            " &lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x "
                            "onerror=alert(2)&gt; &amp;amp; done";
  EXPECT_NE(page().find("<title>" + title + "</title>"), std::string::npos);
  EXPECT_NE(page().find("<h1>" + title + "</h1>"), std::string::npos);
  expect_browser_shows_it();
}

TEST_F(ReportPage, OfScreensThePCACannotAnalyseWhole) {
  const struct {
    const char* label;
    std::string input;
    std::string shown;
  } cases[] = {
      {"one node",
       std::string("{\nA (beta[0.001:2:0.1];delta[1:2:1])\n}\n[\nA + A") + kLink + "]\n",
       "<p class=\"skipped\">biplot.png skipped: a PCA of one node has one component</p>"},
      {"nothing varied", example_input("0.001:2:0.001", 1),
       "No local sensitivity: nothing was varied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    run_dir_.reset();
    run_dir_ = std::make_unique<ScratchDir>();
    write_file("in.inp", c.input);
    const RunResult run = pelmarin("in.inp", "E\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(page_faults(5 << 20), "");
    EXPECT_NE(page().find(c.shown), std::string::npos);
    expect_browser_shows_it();
  }
}

// R fails: the heatmaps of the global step and both analyses are missing, the run ends with the
// sensitivity module's status (61), and its page says what each module lacks and where to look.
TEST_F(ReportPage, OfAnIncompleteRun) {
  const std::string r = viewer_dir_.path() + "/bin/R";
  write_file(r, "#!/bin/sh\n[ \"$1\" = --version ] && exec /usr/bin/R \"$@\"\nexit 1\n");
  ASSERT_EQ(run_program("chmod 755 " + shell_quote(r)).status, 0);
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 61) << run.out;
  EXPECT_EQ(page_faults(5 << 20), "");
  const std::string html = page();
  EXPECT_NE(html.find("<section id=\"incomplete\">\n<h2>Incomplete modules</h2>\n<ul>\n"
                      "<li><strong>Sensitivities</strong>: the global sensitivity step is "
                      "incomplete"),
            std::string::npos)
      << html.substr(html.size() > 3000 ? html.size() - 3000 : 0);
  EXPECT_NE(html.find("</li>\n<li><strong>PCA</strong>: the analysis of SteadyState ended with "
                      "status 1 and did not write histogram.png"),
            std::string::npos)
      << html.substr(html.size() > 3000 ? html.size() - 3000 : 0);
  EXPECT_NE(html.find("(see module_PCA/PCA_SteadyState/runfile_PCA.r.Rout)"), std::string::npos);
  EXPECT_NE(html.find("<td>PCA</td><td class=\"number\">"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"incomplete\">incomplete</td>"), std::string::npos);
  EXPECT_NE(html.find("RESULTS/PCA_SteadyState/histogram.png</code> is missing"),
            std::string::npos);
  // The page's own plots, and why, on the console too.
  EXPECT_NE(run.out.find("---> The page of the run: R ended with status 1 drawing its plots of "
                         "where things happen (see module_REPORT/runfile_page_plots.r.Rout)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(html.find("<code>RESULTS/Response_A.png</code> is missing (R ended with status 1; see "
                      "<code>module_REPORT/runfile_page_plots.r.Rout</code>)."),
            std::string::npos);
}

// The ring screened by a sample of 256 points: the maps and responses over bins of each
// factor's range, recomputed from the rows by check_report.py.
TEST_F(ReportPage, OfASampledScreen) {
  write_file("in.inp", kRingOfInhibitions);
  const RunResult run = pelmarin("--sample 256 in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
  const std::string html = page();
  EXPECT_NE(html.find("The factors of a sample are cut into 9 log-spaced bins of their range: a "
                      "level is a bin, named by its centre."),
            std::string::npos);
  EXPECT_NE(html.find("<figure class=\"cells\" id=\"map-oscillating\">"), std::string::npos);
  // The grid's count of conditions left out is not a sample's.
  EXPECT_EQ(html.find("conditions left out of the global indices"), std::string::npos);
  expect_browser_shows_it();
}

// 5,000 conditions (20 x 25 x 10) on 2 CPUs: every number of the page against the run's files,
// and the browser at both widths.
TEST_F(ReportPage, OfAScreenOfFiveThousandConditions) {
  write_file("in.inp", large_screen(20, 25, 10, 2));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 5000u);
  EXPECT_EQ(page_faults(5 << 20), "");
  // Without a positive circuit nothing is bistable, nothing oscillates: no map, and each node's
  // response (its medians checked above).
  for (const char* node : {"A", "B", "C"})
    EXPECT_NE(page().find(std::string("<details class=\"response\" data-node=\"") + node + "\">"),
              std::string::npos)
        << node;
  expect_browser_shows_it();
}

// 10^5 conditions (50 x 50 x 40) on 4 CPUs: the page stays small and the browser shows it.
TEST_F(ReportPage, OfAScreenOfAHundredThousandConditions) {
  write_file("in.inp", large_screen(50, 50, 40, 4));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 100000u);
  EXPECT_EQ(page_faults(5 << 20), "");
  expect_browser_shows_it();
}

// 10^6 conditions (100 x 100 x 100) on 4 CPUs: the page stays below 5 MB.
TEST_F(ReportPage, OfAScreenOfAMillionConditionsStaysBelowFiveMegabytes) {
  write_file("in.inp", large_screen(100, 100, 100, 4));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(page_faults(5 << 20), "");
}

}  // namespace
