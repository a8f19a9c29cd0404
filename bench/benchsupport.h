// Memory measurement the benchmark programs share.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <type_traits>

namespace kelvane::bench {

// Peak resident set size of this process in bytes (VmHWM); -1 when unknown.
inline long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  }
  return -1;
}

// Runs measure() in a forked child, so that its peaks start from a clean process, and
// hands back what it returned. measure sets ok to false when the work itself failed.
// False when the child failed or could not be run.
template <typename Figures, typename Measure>
bool RunInChild(Measure measure, Figures& figures) {
  static_assert(std::is_trivially_copyable_v<Figures>);
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    bool ok = true;
    const Figures measured = measure(ok);
    const bool written = write(fds[1], &measured, sizeof measured) == sizeof measured;
    _exit(ok && written ? 0 : 1);
  }
  close(fds[1]);
  const bool readOk = read(fds[0], &figures, sizeof figures) == sizeof figures;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return readOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kelvane::bench
