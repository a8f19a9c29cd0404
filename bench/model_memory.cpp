// Memory of the dense grid: peak resident memory growth per cell for a few sheet shapes,
// each built in a fresh child process, then the time to build and resize a grid.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/benchsupport.h"
#include "kelvane/kelvane.h"

namespace {

using kelvane::TKelvane;
using kelvane::TKSheet;
using kelvane::bench::PeakResidentBytes;
using kelvane::bench::RunInChild;

struct Shape {
  const char* name;
  int32_t columns;
  int32_t rows;
  const char* data;  // written into every cell; nullptr leaves the cells empty
};

struct Figures {
  double peakPerCell;
  double heapPerCell;
};

// Bytes taken from malloc, those in blocks of their own (mmap) included.
std::size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A small workbook built and dropped and the status file read once first, so that the
// pages of the code, of malloc's set-up and of the first file read (about 200 KiB in a
// forked child) are not counted as the cells'.
void WarmUp() {
  PeakResidentBytes();
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(2);
  sheet.SetRowCount(2);
  sheet.Cell(1, 1)->SetData("warm");
}

Figures Measure(const Shape& shape) {
  WarmUp();
  const long peakBefore = PeakResidentBytes();
  const auto heapBefore = HeapBytes();
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(shape.columns);
  sheet.SetRowCount(shape.rows);
  if (shape.data != nullptr) {
    for (int32_t c = 0; c < shape.columns; ++c) {
      for (int32_t r = 0; r < shape.rows; ++r)
        sheet.Cell(c, r)->SetData(shape.data);
    }
  }
  const double cells = static_cast<double>(shape.columns) * shape.rows;
  const auto heapAfter = HeapBytes();
  const long peakAfter = PeakResidentBytes();
  return {static_cast<double>(peakAfter - peakBefore) / cells,
          static_cast<double>(heapAfter - heapBefore) / cells};
}

void PrintMemoryTable() {
  const Shape shapes[] = {
      {"1000 x 1000 empty", 1000, 1000, nullptr},
      {"1000 x 1000 short data", 1000, 1000, "12345.678"},
      {"100 x 10000 empty", 100, 10000, nullptr},
      {"10000 x 100 empty", 10000, 100, nullptr},
      {"256 x 65536 empty", 256, 65536, nullptr},
      {"10 x 1000000 empty", 10, 1000000, nullptr},
      {"1 x 1000000 empty", 1, 1000000, nullptr},
      {"16384 x 10 empty", 16384, 10, nullptr},
      {"16384 x 1 empty", 16384, 1, nullptr},
      {"10 x 100000 short data", 10, 100000, "12345.678"},
      {"10 x 100000 long data", 10, 100000, "a text of more than fifteen bytes"},
  };
  std::printf("%-26s %14s %14s\n", "shape (columns x rows)", "peak RSS B/cell", "heap B/cell");
  for (const Shape& shape : shapes) {
    Figures figures{};
    if (RunInChild([&shape](bool&) { return Measure(shape); }, figures)) {
      std::printf("%-26s %14.1f %14.1f\n", shape.name, figures.peakPerCell, figures.heapPerCell);
    } else {
      std::printf("%-26s %14s\n", shape.name, "failed");
    }
  }
  std::printf("sizeof(TKCell) = %zu\n\n", sizeof(kelvane::TKCell));
  std::fflush(stdout);
}

void BM_BuildGrid(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TKSheet sheet(nullptr);
    sheet.SetColumnCount(side);
    sheet.SetRowCount(side);
    benchmark::DoNotOptimize(sheet.Cell(side - 1, side - 1));
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BuildGrid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Adding one row to a large grid must cost one cell per column, not a copy of the grid.
void BM_GrowByOneRow(benchmark::State& state) {
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(1000);
  sheet.SetRowCount(1000);
  int32_t rows = 1000;
  for (auto _ : state) {
    sheet.SetRowCount(++rows);
    if (rows == 1100) {
      state.PauseTiming();
      sheet.SetRowCount(rows = 1000);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GrowByOneRow)->Unit(benchmark::kMicrosecond);

void BM_AssignSheet(benchmark::State& state) {
  TKSheet source(nullptr);
  source.SetColumnCount(200);
  source.SetRowCount(200);
  for (int32_t c = 0; c < 200; ++c)
    source.Cell(c, c)->SetData("diagonal");
  TKSheet target(nullptr);
  for (auto _ : state) {
    target.Assign(&source);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 200 * 200);
}
BENCHMARK(BM_AssignSheet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrintMemoryTable();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
