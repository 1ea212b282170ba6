// Expected texts kept as files under a testdata/ folder beside the tests that
// compare with them, so that a golden text stands once in the tree.
#pragma once

#include <string>

// The file at `path` below the source tree (e.g. "steadystate/testdata/SSODE.cc.expected"),
// byte for byte. Throws std::runtime_error when it cannot be read, so that a missing file
// fails the test instead of comparing with an empty text.
std::string expected_text(const std::string& path);
