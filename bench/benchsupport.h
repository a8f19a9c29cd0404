// What the benchmark programs share: the grid they save, a stream that keeps nothing, their
// counters and the memory measurement.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>

#include "kelvane/kelvane.h"

namespace kelvane::bench {

// One sheet "Data" of columns x rows: even columns hold numbers, odd columns short texts.
inline std::unique_ptr<TKelvane> MakeGrid(int32_t columns, int32_t rows) {
  auto workbook = std::make_unique<TKelvane>();
  workbook->Sheets().SetCount(1);
  TKSheet& sheet = *workbook->Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(columns);
  sheet.SetRowCount(rows);
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < rows; ++r) {
      TKCell& cell = *sheet.Cell(c, r);
      if (c % 2 == 0) {
        cell.SetData(std::to_string(r * 10 + c) + ".25");
        cell.SetCellType(KLNumber);
      } else {
        cell.SetData("item " + std::to_string(r % 1000));
      }
    }
  }
  return workbook;
}

// Counts the bytes and keeps none of them: what a writer costs without its output.
class DiscardingStream : public TStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    benchmark::DoNotOptimize(buffer);
    size_ += count;
    return count;
  }
  std::size_t Size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Bytes per second, cells per second and the size of one output.
inline void SetCounters(benchmark::State& state, std::size_t bytes, int64_t cells) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(bytes);
}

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
