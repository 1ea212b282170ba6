/*
 * Runs the built binary through a shell line in a fresh directory for each test, apart from the
 * viewer's.
 */
#include "testing/binary_test.h"

void BinaryTest::SetUp() {
  viewer_path_ = install_stand_in_viewer(viewer_dir_.path());
  run_dir_ = std::make_unique<ScratchDir>();
}

// Removing run_dir_ first returns to viewer_dir_, which was the working directory when run_dir_
// was made.
void BinaryTest::TearDown() { run_dir_.reset(); }

RunResult BinaryTest::pelmarin(const std::string& args, const std::string& input,
                               const std::string& environment, const std::string& wrapper) {
  std::string command = environment.empty() ? "" : environment + " ";
  command += "PATH=" + shell_quote(viewer_path_) + " ";
  if (!wrapper.empty()) command += wrapper + " ";
  return run_program(command + PELMARIN_BINARY + " " + args, input);
}

std::string BinaryTest::viewer_log() { return read_file(viewer_dir_.path() + "/eog_calls.log"); }
