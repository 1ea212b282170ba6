// Files the import and the export write for the user: whole or not at all, and never over
// a file that is there unless asked to.
#pragma once

#include <string>

enum class NewFile { kWritten, kExists, kNotWritten };

struct NewFileResult {
  NewFile outcome;
  std::string fault;  // "toggle.inp cannot be written (No space left on device)", or empty
};

// Writes `text` into a temporary file beside `path` and puts it in place: with `replace`
// over whatever is there, otherwise only where no file is (a file that appears meanwhile
// stays; the file has no name until it is whole, where the file system allows, so that a
// killed process leaves nothing). Created readable and writable as the umask lets; nothing
// is left on a failure.
NewFileResult write_new_file(const std::string& path, const std::string& text, bool replace);
