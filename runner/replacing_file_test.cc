#include "runner/replacing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

TEST(ReplacingFile, ReplacesOnlyWhenWritten) {
  ScratchDir dir;
  write_file("table", "first\n");
  {
    ReplacingFile file("table", "table.new");
    file.out() << "second\n";
    // Until it is replaced the previous file is the one there.
    EXPECT_EQ(read_file("table"), "first\n");
    EXPECT_TRUE(file.replace());
    EXPECT_EQ(file.fault(), "");
  }
  EXPECT_EQ(read_file("table"), "second\n");
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"table"});

  // Not replaced: the temporary file goes, the previous file stays.
  {
    ReplacingFile file("table", "table.new");
    file.out() << "third\n";
    EXPECT_TRUE(file.finish());
  }
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"table"});
  EXPECT_EQ(read_file("table"), "second\n");

  // A temporary file that cannot be written.
  ReplacingFile file("table", "missing/table.new");
  file.out() << "fourth\n";
  EXPECT_FALSE(file.replace());
  EXPECT_EQ(file.fault(), "table cannot be written (No such file or directory)");
  EXPECT_EQ(read_file("table"), "second\n");
  EXPECT_EQ(write_replacing("missing/x", "text"),
            "missing/x cannot be written (No such file or directory)");
  EXPECT_EQ(write_replacing("x", "text"), "");
  EXPECT_EQ(read_file("x"), "text");
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"table", "x"}));
}

}  // namespace
