// Pelmarin --sbml as a user runs it: the built binary in a scratch directory,
// after a real run of the example screen; the files read back with libSBML.
#include <gtest/gtest.h>
#include <sbml/SBMLTypes.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"
#include "testing/sbml_model.h"

namespace {

using Strings = std::vector<std::string>;

// Expected word for word on standard output, with status 66, when a ROW is asked for and RESULTS
// holds no table.
const char kTableAbsent[] =
    "\nError ! There is no RESULTS/SteadyState.dat to take the condition from: run the screen "
    "first (answer E), or give no ROW for the start values of the ranges.\n\n";

using SbmlCommand = BinaryTest;

// Every file below the working directory with its contents' checksum.
std::string tree() {
  // find lists entries in no fixed order, hence the sorts. md5sum reports a directory as an error,
  // which 2>&1 keeps in the text, and the second find lists the names alone. Two equal strings
  // therefore mean the same names and the same bytes; times and permissions are not compared.
  return run_program("find . -exec md5sum {} + 2>&1 | sort; find . | sort").out;
}

// The caller owns the document, and a Model taken from it with getModel() lives only as long as
// the document does. The checks are EXPECTs, so a faulty file is reported and still returned.
std::unique_ptr<SBMLDocument> read_sbml(const std::string& path) {
  std::unique_ptr<SBMLDocument> document(readSBMLFromFile(path.c_str()));
  EXPECT_EQ(document->getNumErrors(), 0u) << path;
  EXPECT_EQ(consistency_messages(*document), Strings{}) << path;
  return document;
}

// Converts the half-open range [from, to): 15 and 18 give the three node values at indexes 15, 16
// and 17. There is no bounds check here, so callers first assert the number of fields.
std::vector<double> numbers(const Strings& fields, std::size_t from, std::size_t to) {
  std::vector<double> values;
  for (std::size_t k = from; k < to; ++k) values.push_back(std::strtod(fields[k].c_str(), nullptr));
  return values;
}

// Each row's model, started from that row's steady state, stays there: its
// rates vanish next to the decay δ·y; at 0 every node of the example has no
// inhibited production but B's, whose inhibitor is absent, so each rate is β·α.
TEST_F(SbmlCommand, EveryRowOfTheExampleScreenIsASteadyStateOfItsModel) {
  ASSERT_EQ(pelmarin("").status, 0);
  // The screen has to run to its end first: --sbml with a ROW takes its values from the
  // RESULTS/SteadyState.dat written here.
  const RunResult run = pelmarin("example_input.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const Strings rows = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(rows.size(), 7u);

  // ROW counts from 1 as on the command line, so row n is rows[n - 1].
  for (std::size_t n = 1; n <= rows.size(); ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    const std::string before = tree();
    const RunResult sbml = pelmarin("--sbml example_input.inp " + std::to_string(n));
    ASSERT_EQ(sbml.status, 0) << sbml.out << sbml.err;
    EXPECT_EQ(sbml.out, "example_input.xml\n");
    EXPECT_EQ(sbml.err, "");
    const std::unique_ptr<SBMLDocument> document = read_sbml("example_input.xml");
    // Removing the model file also proves that it was there. The tree must then equal the one
    // taken before the command, so the model file was the only change.
    ASSERT_EQ(std::remove("example_input.xml"), 0);
    EXPECT_EQ(tree(), before);

    Model& model = *document->getModel();
    const Strings fields = split_fields(rows[n - 1]);
    // A row is 15 parameters followed by the 3 node values. These sizes are asserted because the
    // indexes below rely on them.
    ASSERT_EQ(fields.size(), 18u);
    ASSERT_EQ(model.getNumParameters(), 15u);
    // The model lists its parameters in the order of the table's columns. The comparison is exact,
    // so a value may lose no digit on its way from the table through the XML.
    for (unsigned int k = 0; k < 15; ++k)
      EXPECT_EQ(model.getParameter(k)->getValue(), std::strtod(fields[k].c_str(), nullptr))
          << model.getParameter(k)->getId();
    // The species start at 0 in the file even when a ROW is given. The steady state appears only
    // in their notes, which is why the rates below are computed from the table's own values.
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(model.getSpecies(i)->getInitialAmount(), 0.0);

    const std::vector<double> steady = numbers(fields, 15, 18);
    // Rates are matched to nodes by position, so the species must stand in the order A, B, C, like
    // the last three columns.
    const std::vector<double> rates = species_rates(model, steady);
    const char* const nodes[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      const double decay =
          model.getParameter(std::string("delta_") + nodes[i])->getValue() * steady[i];
      // At a steady state production and decay cancel, and what remains is rounding and the
      // solver's error. The limit is therefore relative: a decay of 0.5 allows a rate below 5e-7,
      // and one of 0.001 a rate below 1e-9.
      EXPECT_LT(std::fabs(rates[i]), 1e-6 * decay) << nodes[i] << " " << rates[i];
      // The note must carry the number as the table spells it, so the raw field is compared and
      // not a number formatted again.
      EXPECT_EQ(
          notes_paragraphs(*model.getSpecies(i)),
          Strings{"Steady state in condition " + std::to_string(n) + ": " + fields[15 + i] + "."});
    }
    // Vanishing rates alone would also fit a model whose rates are all zero or all scaled by one
    // factor. At 0 nothing decays, so the production terms show with their true size.
    const std::vector<double> at_zero = species_rates(model, {0, 0, 0});
    const double alpha_CiB = model.getParameter("alpha_CiB")->getValue();
    for (int i = 0; i < 3; ++i) {
      const double beta = model.getParameter(std::string("beta_") + nodes[i])->getValue();
      const double expected = i == 1 ? beta * alpha_CiB : beta;
      // A relative 1e-15 is only a few units in the last place of a double: room for the rounding
      // of a product, not for a wrong factor.
      EXPECT_NEAR(at_zero[i], expected, 1e-15 * expected) << nodes[i];
    }
  }

  const std::string before = tree();
  // Row 8 is the first one past the 7 rows, so this checks the boundary itself.
  const RunResult beyond = pelmarin("--sbml example_input.inp 8");
  EXPECT_EQ(beyond.status, 66);
  EXPECT_EQ(beyond.out, "\nError ! RESULTS/SteadyState.dat has 7 rows; there is no row 8.\n\n");
  EXPECT_EQ(tree(), before);
}

// A screen whose links have values of their own, so that a value taken from
// another column shows; `order` lists the node lines and the reaction lines.
std::string own_values_input(const Strings& nodes, const Strings& reactions) {
  std::string text = "{\n";
  for (const std::string& line : nodes) text += line + "\n";
  text += "}\n[\n";
  for (const std::string& line : reactions) text += line + "\n";
  return text + "]\nCPUs = 2\n";
}

// The user reorders the node and reaction lines of the same network after the
// screen: every value of a row is taken by the name of its column.
TEST_F(SbmlCommand, ARowOfAReorderedInputByTheNamesOfItsColumns) {
  // Only beta of A spans more than one value: 0.001 doubled up to 0.064 gives seven rows, so row 4
  // exists. The other ranges start and end on the same number.
  const Strings nodes = {"A (beta[0.001:2:0.1];delta[1:2:1])",
                         "B (beta[0.002:2:0.002];delta[2:2:2])",
                         "C (beta[0.003:2:0.003];delta[0.5:2:0.5])"};
  const Strings reactions = {"A + B (alpha[2:2:2];gamma[1.5:2:1.5];eta[1:2:1])",
                             "B + C (alpha[1:2:1];gamma[0.7:2:0.7];eta[1.5:2:1.5])",
                             "C - B (alpha[3:2:3];gamma[5:2:5];eta[2:2:2])"};
  write_file("screen.inp", own_values_input(nodes, reactions));
  const RunResult run = pelmarin("screen.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The columns of this network's table: links' alphas, betas, deltas, gammas, etas; the nodes.
  const Strings columns = {"alpha_AaB", "alpha_BaC", "alpha_CiB", "beta_A",  "beta_B",
                           "beta_C",    "delta_A",   "delta_B",   "delta_C", "gamma_AaB",
                           "gamma_BaC", "gamma_CiB", "eta_AaB",   "eta_BaC", "eta_CiB"};
  const Strings node_columns = {"A", "B", "C"};
  // The table keeps the column order of screen.inp while this input starts with C and with C - B.
  // Values taken by position would give alpha_CiB the 2 of alpha_AaB, the first column, instead of
  // its 3.
  write_file("reordered.inp", own_values_input({nodes[2], nodes[0], nodes[1]},
                                               {reactions[2], reactions[0], reactions[1]}));
  const std::string before = tree();
  const RunResult sbml = pelmarin("--sbml reordered.inp 4");
  ASSERT_EQ(sbml.status, 0) << sbml.out;
  const std::unique_ptr<SBMLDocument> document = read_sbml("reordered.xml");
  ASSERT_EQ(std::remove("reordered.xml"), 0);
  EXPECT_EQ(tree(), before);
  const Model& model = *document->getModel();
  // Index 3 is ROW 4 of the command above.
  const Strings fields = split_fields(split_lines(read_file("RESULTS/SteadyState.dat"))[3]);
  ASSERT_EQ(fields.size(), 18u);
  ASSERT_EQ(model.getNumParameters(), 15u);
  for (std::size_t k = 0; k < columns.size(); ++k)
    EXPECT_EQ(model.getParameter(columns[k])->getValue(), std::strtod(fields[k].c_str(), nullptr))
        << columns[k];
  // These two numbers come straight from the reaction lines, so they hold independently of the
  // table and of the column list written above.
  EXPECT_EQ(model.getParameter("alpha_CiB")->getValue(), 3);
  EXPECT_EQ(model.getParameter("eta_AaB")->getValue(), 1);
  for (std::size_t x = 0; x < node_columns.size(); ++x)
    EXPECT_EQ(notes_paragraphs(*model.getSpecies(node_columns[x])),
              Strings{"Steady state in condition 4: " + fields[15 + x] + "."})
        << node_columns[x];

  // Names that do not fit the table's columns, and a table without its map.
  std::string renamed = own_values_input(nodes, reactions);
  // Each C that is a name has a blank after it, so "B + C (" becomes "B + D (" while CPUs stays as
  // it is. Each pass removes one match, which ends the loop.
  for (std::size_t at; (at = renamed.find("C ")) != std::string::npos;) renamed.replace(at, 1, "D");
  for (std::size_t at; (at = renamed.find(" C")) != std::string::npos;)
    renamed.replace(at + 1, 1, "D");
  write_file("renamed.inp", renamed);
  const std::string with_table = tree();
  // The links now are AaB, BaD and DiB. alpha_AaB is still a column, so alpha_BaD is the first
  // name that does not fit and the one reported.
  const RunResult other = pelmarin("--sbml renamed.inp 4");
  EXPECT_EQ(other.status, 66);
  EXPECT_EQ(other.out,
            "\nError ! The parameter alpha_BaD of renamed.inp is no column of the steady-state "
            "table (RESULTS/resultmap.txt): the table comes from another network than "
            "renamed.inp (run the screen of renamed.inp again, answer E).\n\n");
  // The map is moved aside and later put back, so that one comparison with the earlier tree covers
  // both refusals. The input is screen.inp again, whose names do fit: the absent map is the only
  // fault left.
  ASSERT_EQ(std::rename("RESULTS/resultmap.txt", "resultmap.kept"), 0);
  const RunResult unmapped = pelmarin("--sbml screen.inp 4");
  EXPECT_EQ(unmapped.status, 66);
  EXPECT_EQ(unmapped.out,
            "\nError ! There is no RESULTS/resultmap.txt to tell the columns of the steady-state "
            "table: it is written with the table by a run of the screen (answer E).\n\n");
  ASSERT_EQ(std::rename("resultmap.kept", "RESULTS/resultmap.txt"), 0);
  EXPECT_EQ(tree(), with_table);
}

// The blanks in both names and the subdirectory show that the model goes to the working directory,
// not beside its input, and keeps the input's name with .xml in place of .inp.
TEST_F(SbmlCommand, WithoutRowTheStartValuesAndNothingElseWritten) {
  ASSERT_EQ(run_program("mkdir 'my screens'").status, 0);
  write_file("my screens/feedback loop.inp", kExampleInputText);
  const RunResult sbml = pelmarin("--sbml 'my screens/feedback loop.inp'");
  ASSERT_EQ(sbml.status, 0) << sbml.out;
  EXPECT_EQ(sbml.out, "feedback loop.xml\n");
  EXPECT_EQ(list_dir("."), (Strings{"feedback loop.xml", "my screens"}));
  EXPECT_EQ(list_dir("my screens"), Strings{"feedback loop.inp"});
  const std::string first = read_file("feedback loop.xml");
  const std::unique_ptr<SBMLDocument> document = read_sbml("feedback loop.xml");
  const Model& model = *document->getModel();
  EXPECT_EQ(model.getName(), "feedback loop");
  // Without a ROW a parameter takes the first number of its range, here 0.001 of
  // beta[0.001:2:0.1].
  EXPECT_EQ(model.getParameter("beta_A")->getValue(), 0.001);
  EXPECT_EQ(notes_paragraphs(model).front(), "Simple 3-node network example");

  // Again: the same file, over the first.
  EXPECT_EQ(pelmarin("--sbml 'my screens/feedback loop.inp'").status, 0);
  // Equal bytes mean that nothing in the file depends on when or how often it was written.
  EXPECT_EQ(read_file("feedback loop.xml"), first);

  const RunResult help = pelmarin("--help");
  EXPECT_NE(help.out.find("       Pelmarin --sbml INPUT_FILE [ROW]\n"), std::string::npos);
  EXPECT_NE(help.out.find("With --sbml: 66 no RESULTS/SteadyState.dat or no such"),
            std::string::npos);
}

// Refused input: the status of a run and its error lines; every fault leaves
// the directory as it was.
TEST_F(SbmlCommand, FaultsWriteNothing) {
  const std::string example = kExampleInputText;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = example;
    // Only the first occurrence is replaced. If the example no longer holds the text, find gives
    // npos and replace throws std::out_of_range, so the test cannot go on with an unchanged input.
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  write_file("example_input.inp", example);
  // Each file has one change: a range starting at 0, a start of 3 above its end of 1, a broken
  // opening line, and a node named like the beta of node A. missing.inp in the list below is never
  // written.
  write_file("zero.inp", replaced("beta[0.001:2:0.1]", "beta[0:2:0.1]"));
  write_file("order.inp", replaced("delta[1:2:1]", "delta[3:2:1]"));
  write_file("format.inp", replaced("{", "{A"));
  write_file("name.inp", replaced("C (beta", "beta_A (beta"));
  const struct {
    const char* input;
    int status;
  } refused[] = {{"zero.inp", 144}, {"order.inp", 13}, {"format.inp", 123}, {"missing.inp", 2}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.input);
    const std::string before = tree();
    const RunResult sbml = pelmarin(std::string("--sbml ") + c.input);
    const RunResult run = pelmarin(c.input, "R\n");
    EXPECT_EQ(sbml.status, c.status);
    EXPECT_EQ(run.status, c.status);
    // An empty output would equal the empty tail of any other, so the comparison below needs this
    // check first.
    EXPECT_NE(sbml.out.find("Error"), std::string::npos) << sbml.out;
    // A run lists the network before its checks refuse it.
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), sbml.out.size())), sbml.out);
    EXPECT_EQ(tree(), before);
  }

  // With RESULTS present but empty, the first case meets the absence of the table itself, not of
  // its directory.
  ASSERT_EQ(run_program("mkdir RESULTS").status, 0);
  const std::string before = tree();
  // The malformed ROWs expect 64 and not 66 although there is no table: the arguments are judged
  // before the table is looked for.
  const struct {
    std::string args;
    int status;
    std::string out;
  } cases[] = {
      {"example_input.inp 1", 66, kTableAbsent},
      {"", 64,
       "\nError ! --sbml takes the input file and at most a row number.\nUsage: Pelmarin --sbml "
       "INPUT_FILE [ROW]\n\n"},
      {"example_input.inp 1 2", 64,
       "\nError ! --sbml takes the input file and at most a row number.\nUsage: Pelmarin --sbml "
       "INPUT_FILE [ROW]\n\n"},
      {"example_input.inp 0", 64,
       "\nError ! The ROW \"0\" is no row number: rows of RESULTS/SteadyState.dat count from "
       "1.\nUsage: Pelmarin --sbml INPUT_FILE [ROW]\n\n"},
      {"example_input.inp -1", 64,
       "\nError ! The ROW \"-1\" is no row number: rows of RESULTS/SteadyState.dat count from "
       "1.\nUsage: Pelmarin --sbml INPUT_FILE [ROW]\n\n"},
      {"example_input.inp 2.5", 64,
       "\nError ! The ROW \"2.5\" is no row number: rows of RESULTS/SteadyState.dat count from "
       "1.\nUsage: Pelmarin --sbml INPUT_FILE [ROW]\n\n"},
      {"name.inp", 239,
       "\nError ! The node name \"beta_A\" is also the name of a parameter: in an SBML model "
       "species and parameters need different ids.\n\n"},
  };
  for (const auto& c : cases) {
    const RunResult sbml = pelmarin("--sbml " + c.args);
    EXPECT_EQ(sbml.status, c.status) << c.args;
    EXPECT_EQ(sbml.out, c.out) << c.args;
    EXPECT_EQ(tree(), before) << c.args;
  }
  // The run itself takes that network.
  EXPECT_EQ(pelmarin("name.inp", "R\n").status, 103);
  // Clears what the accepted run may have left in the directory; with -f it is no error if a file
  // is not there.
  ASSERT_EQ(run_program("rm -f resultmap.txt graphviz_network.*").status, 0);

  // A table of another network, and one whose row is cut short.
  write_file("RESULTS/SteadyState.dat", " 1 2 \t  3\n 1 1 1 0.001 0.001 0.001 1 1 1 1 1 1 1 1 1\n");
  const std::string with_table = tree();
  // Row 1 holds 3 numbers, whatever the blanks and the tab between them, where 15 + 3 = 18 are
  // needed.
  const RunResult other = pelmarin("--sbml example_input.inp 1");
  EXPECT_EQ(other.status, 66);
  EXPECT_EQ(other.out,
            "\nError ! Row 1 of RESULTS/SteadyState.dat holds 3 numbers; the network has 15 "
            "parameters and 3 nodes: the table is cut short or comes from another input file.\n\n");
  // Row 2 holds exactly the 15 parameters but none of the 3 node values, so a count that stopped
  // at the parameters would accept it.
  EXPECT_EQ(pelmarin("--sbml example_input.inp 2").status, 66);
  EXPECT_EQ(tree(), with_table);

  // The file's place is taken by a directory: nothing can be written there.
  ASSERT_EQ(run_program("mkdir example_input.xml").status, 0);
  // No ROW is given, so the unusable table plays no part and the failed write alone decides the
  // status.
  const RunResult blocked = pelmarin("--sbml example_input.inp");
  EXPECT_EQ(blocked.status, 69);
  EXPECT_EQ(blocked.out,
            "\nError ! example_input.xml cannot be written in the working directory.\n\n");
  // Nothing may be left inside the directory that stands in the file's place either.
  EXPECT_TRUE(list_dir("example_input.xml").empty());
}

}  // namespace
