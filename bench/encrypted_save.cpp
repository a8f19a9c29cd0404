// Saving with a password against saving without: a 100,000 x 10 sheet of numbers and short
// texts saved as .xlsx and as an ODS package to a file, with the save threads the machine
// offers, and the growth of the peak memory of one save of each kind (each in a process of
// its own, so that the peaks start clean). The password's key derivation uses the default
// 100,000 iterations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/benchsupport.h"
#include "kelvane/kelvane.h"

namespace {

using namespace kelvane;
using namespace kelvane::bench;

constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 100000;

enum Format { kXlsx, kOds };

const TKelvane& Grid() {
  static const std::unique_ptr<TKelvane> workbook = MakeGrid(kColumns, kRows);
  return *workbook;
}

std::string Target(Format format) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
         "/kelvane-bench-encrypted-" + std::to_string(getpid()) +
         (format == kXlsx ? ".xlsx" : ".ods");
}

int Save(const TKelvane& workbook, Format format, bool encrypted, const std::string& file) {
  TKSaveOptions options;
  if (encrypted) options.Password = "bench-password";
  return format == kXlsx ? SaveXLSXToFile(workbook, file, options)
                         : SaveODSToFile(workbook, file, options);
}

// Arguments: the format (0 .xlsx, 1 ODS), then 0 without a password and 1 with one.
void BM_SaveToFile(benchmark::State& state) {
  const TKelvane& workbook = Grid();
  const auto format = static_cast<Format>(state.range(0));
  const bool encrypted = state.range(1) != 0;
  const std::string file = Target(format);
  for (auto _ : state)
    if (Save(workbook, format, encrypted, file) != 0) state.SkipWithError("save failed");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_SaveToFile)
    ->ArgNames({"format", "password"})
    ->Args({kXlsx, 0})
    ->Args({kXlsx, 1})
    ->Args({kOds, 0})
    ->Args({kOds, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

struct MemoryFigures {
  long save;  // peak growth while saving, beyond the peak of building the workbook
};

// The peak growth of one save in a fresh process. With warm, a small save with a password
// comes first, so that what a process pays once (OpenSSL loading its algorithms, the
// allocator's arenas of the key-derivation threads) is not counted.
std::string MeasurePeak(Format format, bool encrypted, bool warm) {
  MemoryFigures figures{};
  const std::string file = Target(format);
  const bool ok = RunInChild(
      [&](bool& saved) {
        const std::unique_ptr<TKelvane> workbook = MakeGrid(kColumns, kRows);
        if (warm) {
          const std::unique_ptr<TKelvane> small = MakeGrid(1, 1);
          saved = Save(*small, format, true, file) == 0;
        }
        const long built = PeakResidentBytes();
        saved = Save(*workbook, format, encrypted, file) == 0 && saved;
        return MemoryFigures{PeakResidentBytes() - built};
      },
      figures);
  std::filesystem::remove(file);
  if (!ok) return "measurement failed";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(figures.save) / 1e6);
  return text;
}

void PrintMemory() {
  for (const Format format : {kXlsx, kOds})
    for (const bool encrypted : {false, true})
      std::printf(
          "peak memory growth of one %s save %s a password: %s first in the process, %s "
          "after a small encrypted save\n",
          format == kXlsx ? ".xlsx" : "ODS", encrypted ? "with" : "without",
          MeasurePeak(format, encrypted, false).c_str(),
          MeasurePeak(format, encrypted, true).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PrintMemory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
