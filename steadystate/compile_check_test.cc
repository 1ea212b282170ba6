// The compile step of write_SSODE with the real g++ and GSL: the warning
// whenever the compiler writes anything, and the files it leaves.
#include "steadystate/compile_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

std::string warning(const std::string& command) {
  return "\nWARNING: Problems with GSL library or with the compiler flags.\n"
         "This needs to be working properly: \n" +
         command + "\n\n";
}

TEST(CompileCheck, WarnsWheneverTheCompilerWritesAnything) {
  struct Case {
    const char* name;
    std::string command;  // str_compile_GSL
    bool complains;
    bool built;  // SSODE exists afterwards
  };
  const Case cases[] = {
      {"clean build", "g++ -o SSODE SSODE.cc  -lgsl -lgslcblas -lm", false, true},
      // func's unused arguments draw warnings; the solver is built all the same.
      {"warnings only", "g++ -Wall -Wextra -o SSODE SSODE.cc  -lgsl -lgslcblas -lm", true, true},
      {"missing library", "g++ -o SSODE SSODE.cc  -lno_such_library", true, false},
      {"another command on the error stream", "sh -c 'echo one complaint >&2'", true, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    build_example_network();
    str_compile_GSL = c.command;
    testing::internal::CaptureStdout();
    write_SSODE();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, c.complains ? warning(c.command) : "") << c.name;
    EXPECT_EQ(file_exists("compiler_complains"), c.complains) << c.name;
    if (c.complains) {
      EXPECT_NE(read_file("compiler_complains"), "") << c.name;
    }
    EXPECT_FALSE(file_exists("tmp_compiler_complains")) << c.name;
    EXPECT_EQ(file_exists("SSODE"), c.built) << c.name;
  }
}

}  // namespace
