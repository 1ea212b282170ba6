// The precompiled headers of the generated programs: when a compile is given one, and that a
// compile given one makes the same program, byte for byte, with the real g++.
#include "runner/precompiled_headers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "runner/shell.h"
#include "testing/helpers.h"

namespace {

// Left out are an include inside a comment, a quoted one and one that follows code on its line.
// `#include<sstream>` comes back with a space, so the spacing is made uniform.
TEST(PrecompiledHeaders, IncludeLinesAreTheSourcesAngleIncludesInOrder) {
  EXPECT_EQ(include_lines("// #include <no>\n#include <vector>\n#include<sstream>\n"
                          "#include \"local.h\"\nint x; #include <no>\n#include <gsl/gsl_odeiv2.h>\n"),
            "#include <vector>\n#include <sstream>\n#include <gsl/gsl_odeiv2.h>\n");
}

// The files of a directory that end in `suffix`, with the directory's path.
std::vector<std::string> files_ending(const std::string& dir, const std::string& suffix) {
  // The name must be longer than the suffix. A precompiled form ends in ".h.gch", so asking for
  // ".h" finds the headers alone.
  std::vector<std::string> found;
  for (const std::string& name : list_dir(dir))
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(dir + "/" + name);
  return found;
}

// Takes one prepared header, then varies the command, the program name and the file modes one at a
// time. The space and the quote in the directory's name check that the header's path is quoted for
// the shell.
TEST(PrecompiledHeaders, GivenOnlyWhenOnlyTheOwnerCanChangeWhatTheCompilerFinds) {
  ScratchDir scratch;
  // The directory above `dir` is checked too, so it needs a mode without write access for group or
  // others before any header is given.
  chmod(scratch.path().c_str(), 0755);
  const std::string compile = "g++ -O2 -o P P.cc -lm";
  const std::string dir = scratch.path() + "/it's here";
  ASSERT_EQ(prepare_precompiled_headers({{"P", "#include <vector>\n", {compile}}}, dir), "");
  const std::vector<std::string> headers = files_ending(dir, ".h");
  ASSERT_EQ(headers.size(), 1u);
  const std::string header = headers[0], form = header + ".gch";
  EXPECT_EQ(with_precompiled_header(compile, "P", dir),
            "g++ -include " + shell_quoted(header) + " -O2 -o P P.cc -lm");
  // The header is looked up by the program name passed in, here P, although the command builds R.
  EXPECT_EQ(with_precompiled_header("g++ -O2 -o R R.cc -lgsl", "P", dir),
            "g++ -include " + shell_quoted(header) + " -O2 -o R R.cc -lgsl")
      << "the output and the libraries do not count";
  EXPECT_EQ(with_precompiled_header("g++ -O1 -o P P.cc -lm", "P", dir), "g++ -O1 -o P P.cc -lm")
      << "other options";
  EXPECT_EQ(with_precompiled_header(compile, "Q", dir), compile);
  EXPECT_EQ(with_precompiled_header("clang++ -o P P.cc", "P", dir), "clang++ -o P P.cc");
  EXPECT_EQ(with_precompiled_header(compile, "P", ""), compile);
  struct Case {
    const char* what;
    std::string path;
    mode_t mode;
  } cases[] = {
      {"a header others can write", header, 0666},
      {"a precompiled form the group can write", form, 0664},
      {"a directory others can write", dir, 0757},
      {"a directory above it the group can write", scratch.path(), 0775},
  };
  // Each case loosens one path alone and then restores it, so a refusal can only come from that
  // path.
  for (const Case& c : cases) {
    struct stat before;
    ASSERT_EQ(stat(c.path.c_str(), &before), 0) << c.what;
    chmod(c.path.c_str(), c.mode);
    EXPECT_EQ(with_precompiled_header(compile, "P", dir), compile) << c.what;
    // st_mode also holds the file's type; the mask keeps the permission bits that chmod takes.
    chmod(c.path.c_str(), before.st_mode & 07777);
  }
  // With every mode restored the header is given again, which shows that the modes caused the
  // refusals.
  EXPECT_NE(with_precompiled_header(compile, "P", dir), compile);
  // The header's text is still there, but without its precompiled form the command stays
  // unchanged.
  ASSERT_EQ(std::remove(form.c_str()), 0);
  EXPECT_EQ(with_precompiled_header(compile, "P", dir), compile) << "no precompiled form";
}

TEST(PrecompiledHeaders, ACompileGivenTheHeaderMakesTheSameProgramAndUsesIt) {
  ScratchDir scratch;
  chmod(scratch.path().c_str(), 0755);
  const std::string source =
      "#include <math.h>\n#include <vector>\n#include <iostream>\n"
      "int main(int argc, char**) { std::vector<double> v(argc, 0.3);\n"
      "  std::cout << pow(v[0], 1.7) << std::endl; return 0; }\n";
  write_file("P.cc", source);
  // Two sets of options need two precompiled forms, as a form serves only the options it was made
  // for.
  const std::string optimised = "g++ -O2 -o P P.cc -lm", plain = "g++ -o P P.cc";
  const std::string dir = scratch.path() + "/precompiled";
  ASSERT_EQ(prepare_precompiled_headers({{"P", source, {optimised, plain}}}, dir), "");
  for (const std::string& header : files_ending(dir, ".h"))
    EXPECT_EQ(read_file(header), "#include <math.h>\n#include <vector>\n#include <iostream>\n");
  for (const std::string& compile : {optimised, plain}) {
    // The program built without the header is moved aside, so the P compared below must come from
    // the second compile.
    ASSERT_EQ(run_program(compile + " && mv P P.plain").status, 0);
    const std::string given = with_precompiled_header(compile, "P", dir);
    // Were the command unchanged, the comparison below would hold without testing the header.
    ASSERT_NE(given, compile);
    // -H lists what the compile reads: "!" before a precompiled form it uses.
    const RunResult built = run_program(given + " -H 2>&1");
    ASSERT_EQ(built.status, 0) << built.out;
    EXPECT_NE(built.out.find("! " + dir + "/P-"), std::string::npos) << built.out;
    EXPECT_EQ(run_program("cmp P P.plain").status, 0) << compile;
  }
  EXPECT_EQ(files_ending(dir, ".h.gch").size(), 2u);
  // Without arguments argc is 1, so v holds a single 0.3, and its power 1.7 prints with the
  // stream's default six digits.
  EXPECT_EQ(run_program("./P").out, "0.129153\n");
  // A form g++ finds unfit, as after an upgrade of the compiler: the header is read as text.
  for (const std::string& form : files_ending(dir, ".h.gch")) write_file(form, "not a form");
  // P.plain is left from the loop's last pass, which used `plain`, so the same command is compiled
  // here for the comparison.
  const RunResult built = run_program(with_precompiled_header(plain, "P", dir) + " 2>&1");
  EXPECT_EQ(built.status, 0) << built.out;
  EXPECT_EQ(run_program("cmp P P.plain").status, 0);
}

}  // namespace
