// Saving SpreadsheetML: a 100,000 x 10 sheet of numbers and short texts to memory, to a
// file and to a stream that keeps nothing (the writer's own cost), and a sheet with 5,000
// merged areas; the model walked in write order, alone and as a share of the save.
// Counters: bytes and cells per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench/benchsupport.h"
#include "kelvane/kelvane.h"
#include "kelvane/model/detail/rowcells.h"

namespace {

using namespace kelvane;
using namespace kelvane::bench;

constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 100000;

const TKelvane& Grid() {
  static const std::unique_ptr<TKelvane> workbook = MakeGrid(kColumns, kRows);
  return *workbook;
}

// 10,000 rows of 10 columns with 5,000 areas of 2 x 2 cells, one every other row pair.
const TKelvane& MergedGrid() {
  static const std::unique_ptr<TKelvane> workbook = [] {
    std::unique_ptr<TKelvane> w = MakeGrid(kColumns, 10000);
    TKSheet& sheet = *w->Sheets().Sheet(0);
    for (int32_t i = 0; i < 5000; ++i) {
      const int32_t top = (i / 2) * 4;
      const int32_t left = (i % 2) * 4;
      sheet.MergeCells().AddRectXY(left, top, left + 1, top + 1);
    }
    return w;
  }();
  return *workbook;
}

void SaveToMemory(benchmark::State& state, const TKelvane& workbook) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    if (SaveSpreadsheetMLToStream(workbook, &stream) != 0) state.SkipWithError("save failed");
    bytes = stream.Size();
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  const TKSheet& sheet = *workbook.Sheets().Sheet(0);
  SetCounters(state, bytes, static_cast<int64_t>(sheet.ColumnCount()) * sheet.RowCount());
}

void BM_SaveGridToMemory(benchmark::State& state) {
  SaveToMemory(state, Grid());
}

void BM_SaveGridToDiscard(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    DiscardingStream stream;
    if (SaveSpreadsheetMLToStream(Grid(), &stream) != 0) state.SkipWithError("save failed");
    bytes = stream.Size();
  }
  SetCounters(state, bytes, static_cast<int64_t>(kColumns) * kRows);
}

void BM_SaveGridToFile(benchmark::State& state) {
  const TKelvane& workbook = Grid();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kelvane-bench-" + std::to_string(getpid()) + ".xml"))
                               .string();
  for (auto _ : state) {
    if (SaveSpreadsheetMLToFile(workbook, path) != 0) state.SkipWithError("save failed");
  }
  const std::size_t bytes = std::filesystem::file_size(path);
  std::remove(path.c_str());
  SetCounters(state, bytes, static_cast<int64_t>(kColumns) * kRows);
}

void BM_SaveMergedToMemory(benchmark::State& state) {
  SaveToMemory(state, MergedGrid());
}

// What the writer reads of the model, in its order (row by row, left to right, each row's
// cells through the writers' row view), without writing.
int64_t WalkInWriteOrder(const TKSheet& sheet) {
  int64_t seen = 0;
  for (int32_t r = 0; r < sheet.RowCount(); ++r) {
    const TKRowOptions& row = *sheet.Rows(r);
    seen += row.Hidden() + row.AutoFit() + row.StyleID() + static_cast<int64_t>(row.Size());
    const modeldetail::TRowCells cells(sheet, r);
    for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
      const TKCell& cell = cells[c];
      const std::string_view data = cell.DataView();
      seen += cell.Formula().empty() + cell.HRef().empty() + cell.CellStyle() + cell.ShowComment() +
              cell.CellType() + (data.empty() ? 0 : data.front());
    }
  }
  return seen;
}

void BM_WalkGridInWriteOrder(benchmark::State& state) {
  const TKSheet& sheet = *Grid().Sheets().Sheet(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(WalkInWriteOrder(sheet));
  SetCounters(state, 0, static_cast<int64_t>(kColumns) * kRows);
}

// The walk and the save to a discarding stream, one after the other in each iteration, so
// that a host whose speed drifts between two benchmarks does not skew their ratio.
// walk_share: the walk's time as a share of the save's (goal: at most 0.05).
void BM_WalkShareOfSave(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const TKSheet& sheet = *Grid().Sheets().Sheet(0);
  Clock::duration walking{};
  Clock::duration saving{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(WalkInWriteOrder(sheet));
    const auto walked = Clock::now();
    DiscardingStream stream;
    if (SaveSpreadsheetMLToStream(Grid(), &stream) != 0) state.SkipWithError("save failed");
    saving += Clock::now() - walked;
    walking += walked - start;
  }
  state.counters["walk_share"] =
      std::chrono::duration<double>(walking) / std::chrono::duration<double>(saving);
}

BENCHMARK(BM_SaveGridToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGridToDiscard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGridToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMergedToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkGridInWriteOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkShareOfSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
