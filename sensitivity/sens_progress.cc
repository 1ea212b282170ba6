#include "sensitivity/sens_progress.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "runner/progress.h"

namespace {

std::string read_link(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

// A file of /proc with plain reads: the process may end while it is read,
// and a stream would throw on that error instead of reporting it.
std::string read_proc_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

std::string format_process_progress(int finished, int total) {
  std::ostringstream out;
  out << "  " << finished << " / " << total << " sensitivity processes finished";
  return out.str();
}

bool sensitivity_process_running(const std::string& index_text) {
  const std::string cwd = read_link("/proc/self/cwd");
  // "./SENS\0varied_params.par\0<table>\0<index>\0" and the thread count after it.
  const std::string wanted = std::string("./SENS") + '\0' + "varied_params.par" + '\0';
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool running = false;
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = read_proc_file("/proc/" + pid + "/cmdline");
    if (cmdline.rfind(wanted, 0) != 0) continue;
    const std::size_t table_end = cmdline.find('\0', wanted.size());
    if (table_end == std::string::npos ||
        cmdline.compare(table_end + 1, index_text.size() + 1, index_text + '\0') != 0)
      continue;
    if (read_link("/proc/" + pid + "/cwd") == cwd) {
      running = true;
      break;
    }
  }
  closedir(proc);
  return running;
}

std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts) {
  if (!progress_wanted() || index_texts.empty()) return {};
  return [index_texts] {
    int finished = 0;
    for (const std::string& index : index_texts) {
      const bool started = std::ifstream("tmp_sensitivities_par" + index).good();
      if (started && !sensitivity_process_running(index)) ++finished;
    }
    draw_progress_line(format_process_progress(finished, static_cast<int>(index_texts.size())));
  };
}
