// In the fuzz target a refusal returns to the target instead of ending the
// process.
#pragma once

struct Refused {
  int exit_value;
};
