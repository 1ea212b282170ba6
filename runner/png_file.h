// Whether a plot is whole: R's png device writes a file cut short on a full disk and still ends
// with status 0, saying only "Write Error".
#pragma once

#include <string>

// The file begins with the PNG signature and ends with the image-end chunk.
bool is_whole_png(const std::string& path);
