#include "runner/compile_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "runner/file_digest.h"
#include "runner/precompiled_headers.h"
#include "runner/shell.h"

namespace {

// More programs than a user's networks need; past it the least recently used go.
constexpr std::size_t kMostKept = 200;
constexpr std::size_t kKeptAfterPruning = 150;

// Beside each kept program, the SHA-256 of its bytes: a program cut short by a crash or a file
// system, or replaced, is not run.
const char kDigestSuffix[] = ".sha256";

bool is_digest(const std::string& name) {
  const std::string suffix = kDigestSuffix;
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only this user may be able to change what is found there.
bool only_ours(const struct stat& st) {
  return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool make_private_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

std::string find_cache_directory() {
  const char* chosen = std::getenv("PELMARIN_COMPILE_CACHE");
  std::string dir;
  if (chosen != nullptr) {
    dir = chosen;
    if (dir == "off") return "";
  } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    dir = std::string(xdg) + "/pelmarin";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    dir = std::string(home) + "/.cache/pelmarin";
  }
  if (dir.empty() || dir[0] != '/') return "";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!make_private_directories(dir)) return "";
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !only_ours(st)) return "";
  return dir;
}

// The compiler, its version and target, and the files it compiles and links with: a change of
// any of them gives other programs. Empty when g++ cannot say.
std::string find_toolchain() {
  const std::optional<std::string> answer = command_output(
      "command -v g++ && g++ -dumpfullversion -dumpmachine && g++ -print-prog-name=cc1plus && "
      "g++ -print-file-name=libgsl.so && g++ -print-file-name=libgslcblas.so");
  if (!answer) return "";
  std::istringstream lines(*answer);
  std::string identity;
  for (std::string line; std::getline(lines, line);) {
    identity += line + "\n";
    if (line.empty() || line[0] != '/') continue;
    char resolved[PATH_MAX];
    struct stat st;
    if (realpath(line.c_str(), resolved) == nullptr || stat(resolved, &st) != 0) continue;
    identity += std::string(resolved) + " " + std::to_string(st.st_size) + " " +
                std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                std::to_string(st.st_ino) + "\n";
  }
  return identity;
}

const std::string& toolchain() {
  static const std::string identity = find_toolchain();
  return identity;
}

void prune(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  std::vector<std::pair<std::time_t, std::string>> kept;
  const std::time_t day_ago = std::time(nullptr) - 24 * 3600;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (name[0] == '.') {
      // A copy that a stopped run left half made.
      if (st.st_mtime < day_ago) unlink(path.c_str());
      continue;
    }
    if (is_digest(name)) {
      // The digest of a program removed by hand, or whose keeping stopped before the program.
      struct stat program;
      const std::string of = path.substr(0, path.size() - std::string(kDigestSuffix).size());
      if (st.st_mtime < day_ago && lstat(of.c_str(), &program) != 0) unlink(path.c_str());
      continue;
    }
    kept.emplace_back(st.st_mtime, path);
  }
  closedir(listing);
  if (kept.size() <= kMostKept) return;
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kKeptAfterPruning < kept.size(); ++i) {
    unlink(kept[i].second.c_str());
    unlink((kept[i].second + kDigestSuffix).c_str());
  }
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes the bytes as a new file of that mode, in place of what the path named; false, with
// nothing left, when they could not all be written.
bool write_program(const std::string& path, const std::string& bytes, mode_t mode) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool whole = written == bytes.size() && close(fd) == 0;
  if (!whole) unlink(path.c_str());
  return whole;
}

enum class Copy { kCopied, kDamaged, kUnverified, kNotWritten };

// Copies the kept program to `program` when its bytes are those its digest names, the bytes
// read once, so that what runs is what was checked. A program without its digest (kept by an
// earlier version, or its keeping stopped halfway) is unverified.
Copy copy_verified(const std::string& kept, const std::string& program, mode_t mode) {
  std::ifstream digest_file(kept + kDigestSuffix);
  std::string digest;
  if (!(digest_file >> digest)) return Copy::kUnverified;
  const std::string bytes = read_bytes(kept);
  if (sha256_hex(bytes) != digest) return Copy::kDamaged;
  return write_program(program, bytes, mode) ? Copy::kCopied : Copy::kNotWritten;
}

// The command that makes `program` from the kept entry, or "" when the entry cannot serve: it is
// then removed, and said so in one line when it was damaged.
std::string from_kept(const std::string& kept, const struct stat& st, const std::string& program,
                      const std::string& compile_now) {
  switch (copy_verified(kept, program, st.st_mode & 0777)) {
    case Copy::kCopied:
      utimensat(AT_FDCWD, kept.c_str(), nullptr, 0);  // recently used: kept longest
      return ":";
    case Copy::kNotWritten:
      return compile_now;  // the compile says what stops it
    case Copy::kDamaged:
      std::cout << "---> The kept program " << program << " (" << kept
                << ") is not the one kept there, cut short or replaced: removed, and compiled "
                   "afresh"
                << std::endl;
      [[fallthrough]];
    case Copy::kUnverified:
      unlink(kept.c_str());
      unlink((kept + kDigestSuffix).c_str());
      return "";
  }
  return "";
}

// The program of that key compiled when Pelmarin was built, or "".
std::string built_with_pelmarin(const std::string& key,
                                const std::string& dir = precompiled_directory()) {
  if (dir.empty() || !only_owner_writes(dir + "/kept")) return "";
  const std::string path = dir + "/kept/" + key;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !only_ours(st) || st.st_size == 0)
    return "";
  return path;
}

}  // namespace

std::string compile_cache_directory() { return find_cache_directory(); }

std::string through_compile_cache(const std::string& compile, const std::string& key_text,
                                  const std::string& program) {
  // The key is the plain command's: a precompiled header does not change the program.
  const std::string compile_now = with_precompiled_header(compile, program);
  const std::string dir = compile_cache_directory();
  if (dir.empty() || toolchain().empty()) return compile_now;
  const std::string key = sha256_hex(toolchain() + '\0' + compile + '\0' + key_text);
  const std::string kept = dir + "/" + key;
  struct stat st;
  if (lstat(kept.c_str(), &st) == 0 && S_ISREG(st.st_mode) && only_ours(st) && st.st_size > 0)
    if (std::string made = from_kept(kept, st, program, compile_now); !made.empty()) return made;
  if (const std::string built = built_with_pelmarin(key); !built.empty()) {
    lstat(built.c_str(), &st);
    if (std::string made = from_kept(built, st, program, compile_now); !made.empty()) return made;
  }
  prune(dir);
  // Kept under its name only once whole, its digest first; a full disk or a stopped run keeps
  // nothing, or a digest without its program, which no run uses.
  const std::string part = dir + "/." + sha256_hex(kept + std::to_string(getpid())).substr(0, 16);
  const std::string digest_part = part + kDigestSuffix;
  return "{ { " + compile_now + "; } && { cp " + shell_quoted(program) + " " + shell_quoted(part) +
         " && chmod 0700 " + shell_quoted(part) + " && digest=$(sha256sum < " + shell_quoted(part) +
         ") && printf '%s\\n' \"${digest%% *}\" > " + shell_quoted(digest_part) + " && mv -f " +
         shell_quoted(digest_part) + " " + shell_quoted(kept + kDigestSuffix) + " && mv -f " +
         shell_quoted(part) + " " + shell_quoted(kept) + " || rm -f " + shell_quoted(part) + " " +
         shell_quoted(digest_part) + "; } 2>/dev/null; }";
}

BuiltProgram copy_built_program(const std::string& compile, const std::string& key_text,
                                const std::string& program, const std::string& dir) {
  BuiltProgram built;
  if (compile_cache_directory().empty() || toolchain().empty()) return built;
  const std::string path =
      built_with_pelmarin(sha256_hex(toolchain() + '\0' + compile + '\0' + key_text), dir);
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) {
    // Also a compiler or GSL other than the build's: its programs are not this one's.
    built.fault = "is missing (" +
                  (dir.empty() ? std::string("no directory precompiled beside Pelmarin")
                               : "none for this compiler and GSL in " + dir + "/kept") +
                  ")";
    return built;
  }
  switch (copy_verified(path, program, st.st_mode & 0777)) {
    case Copy::kCopied:
      built.copied = true;
      break;
    case Copy::kNotWritten:
      break;  // the compile says what stops it
    case Copy::kDamaged:
    case Copy::kUnverified:
      built.fault = "(" + path + ") is not the one built, cut short or replaced";
      break;
  }
  return built;
}
