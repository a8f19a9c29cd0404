// Saving a chart of a whole column and a picture with the 100,000 x 10 sheet, beside the
// same sheet without them: what the chart's cached values, its references and the
// picture add to an ODS and an .xlsx package written to memory. Argument: 0 without
// drawings, 1 with them. The ODS package goes to a file in the temporary folder (the
// format has no stream entry point), removed afterwards.
#include <benchmark/benchmark.h>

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

// A 1 x 1 PNG: the picture's cost is its frame and its one stored copy, not its size.
const char kPixel[] =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae"
    "B`\x82";

const TKelvane& Workbook(bool drawings) {
  static const std::unique_ptr<TKelvane> plain = MakeGrid(kColumns, kRows);
  static const std::unique_ptr<TKelvane> drawn = [] {
    std::unique_ptr<TKelvane> workbook = MakeGrid(kColumns, kRows);
    TKSheet& sheet = *workbook->Sheets().Sheet(0);
    TKImage& image = sheet.Drawings().AddImage();
    image.LoadFromBytes(std::string(kPixel, sizeof kPixel - 1));
    image.SetAnchor(11, 1);
    TKChart& chart = sheet.Drawings().AddChart();
    chart.SetType(KCLine);
    chart.SetAnchor(11, 5);
    TKChartSeries& series = chart.AddSeries();
    series.SetValues(0, 0, 0, kRows - 1);
    series.SetCategories(2, 0, 2, kRows - 1);
    return workbook;
  }();
  return drawings ? *drawn : *plain;
}

template <typename Save>
void SaveToMemory(benchmark::State& state, Save save) {
  const TKelvane& workbook = Workbook(state.range(0) != 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    if (save(workbook, stream) != 0) state.SkipWithError("save failed");
    bytes = stream.Size();
  }
  SetCounters(state, bytes, int64_t{kColumns} * kRows);
}

void BM_XLSXWithChart(benchmark::State& state) {
  SaveToMemory(state, [](const TKelvane& workbook, TMemoryStream& stream) {
    return SaveXLSXToStream(workbook, &stream);
  });
}
BENCHMARK(BM_XLSXWithChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ODSWithChart(benchmark::State& state) {
  const TKelvane& workbook = Workbook(state.range(0) != 0);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "kelvane-bench-chart.ods";
  for (auto _ : state)
    if (SaveODSToFile(workbook, file.string()) != 0) state.SkipWithError("save failed");
  const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
  SetCounters(state, bytes, int64_t{kColumns} * kRows);
}
BENCHMARK(BM_ODSWithChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
