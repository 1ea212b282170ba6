// Against plots that R's own png device writes: whole, and cut short as a full disk leaves
// them (R then ends with status 0).
#include "runner/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testing/helpers.h"

namespace {

TEST(PngFile, AWholePlotOfRAndPlotsCutShort) {
  ScratchDir dir;
  const RunResult r = run_program(
      "Rscript -e 'png(\"plot.png\", width=300, height=300); plot(1:10); invisible(dev.off())'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_whole_png("plot.png"));
  const std::string whole = read_file("plot.png");
  ASSERT_GT(whole.size(), 100u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"the signature only", whole.substr(0, 8)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"cut a byte short", whole.substr(0, whole.size() - 1)},
      {"no PNG signature", "GIF89a" + whole.substr(6)},
  };
  for (const Case& c : cases) {
    write_file("cut.png", c.bytes);
    EXPECT_FALSE(is_whole_png("cut.png")) << c.what;
  }
  EXPECT_FALSE(is_whole_png("no_such.png"));
}

}  // namespace
