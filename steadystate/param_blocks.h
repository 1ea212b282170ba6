// The script that enumerates every parameter set and splits them into blocks.
#pragma once

// Writes make_param_blocks.sh.
void write_runfile_SSODE();
