// Saving .xlsx: a 100,000 x 10 sheet of numbers and short texts, the worksheet part alone
// to a stream that keeps nothing (the markup's own cost), and the whole package to memory
// with the save threads the machine offers and with none. Counters: bytes and cells per
// second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/benchsupport.h"
#include "kelvane/kelvane.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace {

using namespace kelvane;
using namespace kelvane::bench;

constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 100000;

const TKelvane& Grid() {
  static const std::unique_ptr<TKelvane> workbook = MakeGrid(kColumns, kRows);
  return *workbook;
}

void BM_WorksheetMarkup(benchmark::State& state) {
  const TKelvane& workbook = Grid();
  const TTextConverter none;
  const std::string codePage = "UTF-8";
  const std::string bom;
  std::size_t bytes = 0;
  for (auto _ : state) {
    DiscardingStream stream;
    xlsx::TKSharedStrings strings;
    xlsx::TKCellFormats formats(workbook.Styles());
    xlsx::TKSheetPart part;
    part.sheet = workbook.Sheets().Sheet(0);
    TKsspXMLWriter writer;
    xlsx::StartPart(writer, &stream, xlsx::TKPartFormat{none, codePage, bom});
    xlsx::WriteWorksheet(writer, workbook, part, true, strings, formats);
    writer.Finish();
    bytes = stream.Size();
  }
  SetCounters(state, bytes, int64_t{kColumns} * kRows);
}
BENCHMARK(BM_WorksheetMarkup)->Unit(benchmark::kMillisecond);

void BM_PackageToMemory(benchmark::State& state) {
  const TKelvane& workbook = Grid();
  SetSaveThreads(static_cast<int32_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    if (SaveXLSXToStream(workbook, &stream) != 0) state.SkipWithError("save failed");
    bytes = stream.Size();
  }
  SetSaveThreads(kAutomaticSaveThreads);
  SetCounters(state, bytes, int64_t{kColumns} * kRows);
}
// -1: the threads the CPUs of the process offer (run under taskset for 1, 2 or more); 0: none
// beside the caller's; n: at most n.
BENCHMARK(BM_PackageToMemory)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
