// A test of the built Pelmarin binary: each test runs it in a scratch directory of its own,
// with the stand-in viewer first on PATH.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/helpers.h"

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `Pelmarin args` with `input` on standard input; `environment` (assignments) goes
  // before the command, `wrapper` (for example "timeout 300") before the binary.
  RunResult pelmarin(const std::string& args, const std::string& input = "",
                     const std::string& environment = "", const std::string& wrapper = "");
  // Every call of the stand-in viewer so far, a line each.
  std::string viewer_log();

  // The viewer has a directory apart: the run directory must hold only what Pelmarin writes.
  ScratchDir viewer_dir_;
  std::string viewer_path_;
  std::unique_ptr<ScratchDir> run_dir_;
};
