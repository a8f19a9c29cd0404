// What flushing a saved file and its folder to the disk costs (TKSaveOptions::Sync, on by
// default): every file entry point with and without it, on a small and a larger sheet.
// The figures depend on the disk under the temporary folder (TMPDIR); a tmpfs shows none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "benchsupport.h"

namespace {

using kelvane::TKelvane;
using kelvane::TKSaveOptions;

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const TKelvane& Grid(int64_t rows) {
  static const auto small = kelvane::bench::MakeGrid(10, 100);
  static const auto large = kelvane::bench::MakeGrid(10, 100000);
  return rows <= 100 ? *small : *large;
}

// Arguments: the format (0 SpreadsheetML, 1 ODS package, 2 .xlsx, 3 ODS folder), Sync, rows.
void BM_SaveWithSync(benchmark::State& state) {
  const TKelvane& workbook = Grid(state.range(2));
  TKSaveOptions options;
  options.Sync = state.range(1) != 0;
  BenchFolder folder;
  const char* const names[] = {"book.xml", "book.ods", "book.xlsx", ""};
  const std::string target = folder.Path() + names[state.range(0)];
  for (auto _ : state) {
    int status = 0;
    switch (state.range(0)) {
      case 0:
        status = kelvane::SaveSpreadsheetMLToFile(workbook, target, options);
        break;
      case 1:
        status = kelvane::SaveODSToFile(workbook, target, options);
        break;
      case 2:
        status = kelvane::SaveXLSXToFile(workbook, target, options);
        break;
      default:
        status = kelvane::SaveODSToFolder(workbook, target, options);
        break;
    }
    if (status != 0) state.SkipWithError("save failed");
  }
}

BENCHMARK(BM_SaveWithSync)
    ->ArgNames({"format", "sync", "rows"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {100, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
