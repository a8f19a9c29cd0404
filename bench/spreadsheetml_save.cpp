// Saving SpreadsheetML: a 100,000 x 10 sheet of numbers and short texts to memory, to a
// file and to a stream that keeps nothing (the writer's own cost), and a sheet with 5,000
// merged areas. Counters: bytes and cells per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kelvane/kelvane.h"

namespace {

using namespace kelvane;

constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 100000;

// Even columns hold numbers, odd columns short texts.
std::unique_ptr<TKelvane> MakeGrid(int32_t columns, int32_t rows) {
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

// Counts the bytes and keeps none of them.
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

void SetCounters(benchmark::State& state, std::size_t bytes, int64_t cells) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void SaveToMemory(benchmark::State& state, const TKelvane& workbook) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    SaveSpreadsheetMLToStream(workbook, &stream);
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
    SaveSpreadsheetMLToStream(Grid(), &stream);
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

BENCHMARK(BM_SaveGridToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGridToDiscard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGridToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMergedToMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
