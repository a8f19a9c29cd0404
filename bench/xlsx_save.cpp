// Saving .xlsx: a 100,000 x 10 sheet of numbers and short texts, the worksheet part alone
// to a stream that keeps nothing (the markup's own cost), and the whole package to memory
// with the save threads the machine offers and with none. Counters: bytes and cells per
// second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kelvane/kelvane.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace {

using namespace kelvane;

constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 100000;

// Even columns hold numbers, odd columns short texts.
const TKelvane& Grid() {
  static const std::unique_ptr<TKelvane> workbook = [] {
    auto w = std::make_unique<TKelvane>();
    w->Sheets().SetCount(1);
    TKSheet& sheet = *w->Sheets().Sheet(0);
    sheet.SetName("Data");
    sheet.SetColumnCount(kColumns);
    sheet.SetRowCount(kRows);
    for (int32_t c = 0; c < kColumns; ++c) {
      for (int32_t r = 0; r < kRows; ++r) {
        TKCell& cell = *sheet.Cell(c, r);
        if (c % 2 == 0) {
          cell.SetData(std::to_string(r * 10 + c) + ".25");
          cell.SetCellType(KLNumber);
        } else {
          cell.SetData("item " + std::to_string(r % 1000));
        }
      }
    }
    return w;
  }();
  return *workbook;
}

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

void SetCounters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(kColumns) * kRows,
                                                 benchmark::Counter::kIsIterationInvariantRate);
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
  SetCounters(state, bytes);
}
BENCHMARK(BM_WorksheetMarkup)->Unit(benchmark::kMillisecond);

void BM_PackageToMemory(benchmark::State& state) {
  const TKelvane& workbook = Grid();
  SetSaveThreads(static_cast<int32_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    SaveXLSXToStream(workbook, &stream);
    bytes = stream.Size();
  }
  SetSaveThreads(kAutomaticSaveThreads);
  SetCounters(state, bytes);
}
// -1: the threads the machine offers; 0: none beside the caller's.
BENCHMARK(BM_PackageToMemory)->Arg(-1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
