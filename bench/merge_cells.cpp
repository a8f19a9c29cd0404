// Adding merged areas: n one-row areas (one per row, two cells each) added and saved,
// against filling and saving the same number of cells; and areas of random sizes on a
// crowded sheet, where most additions collide.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "kelvane/kelvane.h"

namespace {

using namespace kelvane;

void BM_AddOneRowAreas(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TKSheet sheet(nullptr);
    sheet.SetColumnCount(2);
    for (int32_t r = 0; r < count; ++r)
      benchmark::DoNotOptimize(sheet.MergeCells().AddRectXY(0, r, 1, r));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddOneRowAreas)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The same number of areas, added and saved as SpreadsheetML into memory.
void BM_AddAndSaveOneRowAreas(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetColumnCount(2);
    for (int32_t r = 0; r < count; ++r)
      sheet.MergeCells().AddRectXY(0, r, 1, r);
    TMemoryStream stream;
    benchmark::DoNotOptimize(SaveSpreadsheetMLToStream(workbook, &stream));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddAndSaveOneRowAreas)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The yardstick: as many cells, filled and saved the same way.
void BM_FillAndSaveCells(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(count);
    for (int32_t r = 0; r < count; ++r)
      sheet.Cell(0, r)->SetData("x");
    TMemoryStream stream;
    benchmark::DoNotOptimize(SaveSpreadsheetMLToStream(workbook, &stream));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillAndSaveCells)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddRandomAreas(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TKMergeCells list(nullptr);
    std::mt19937 random(7);
    for (int32_t i = 0; i < count; ++i) {
      const auto left = static_cast<int32_t>(random() % 1000);
      const auto top = static_cast<int32_t>(random() % 100000);
      benchmark::DoNotOptimize(list.AddRectXY(left, top, left + static_cast<int32_t>(random() % 8),
                                              top + static_cast<int32_t>(random() % 8)));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddRandomAreas)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
