// Saving a 100,000 x 10 sheet as an ODS package and as a folder, and the parts of that
// time: content.xml alone into memory, all five members into memory (everything but the
// compression and the file writes), and deflating content.xml alone.
//
// Before the benchmarks it prints two figures: the package save's time against deflating
// content.xml alone (runs interleaved, medians), and the peak resident memory of a package
// save beside the model's own, both measured in a fresh child process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "kelvane/kelvane.h"

namespace {

using namespace kelvane;

constexpr int32_t kRows = 100000;
constexpr int32_t kColumns = 10;

// Text in the first column, numbers with decimals in five, integers in three, a boolean in
// the last; a few styles and merged areas, as a report would have them.
void BuildWorkbook(TKelvane* book) {
  book->Styles().SetCount(4);
  book->Styles().Items(1).Font().SetStyle(TFontStyles{fsBold});
  book->Styles().Items(2).SetBGColor(0x00CCFFFF);
  book->Sheets().SetCount(1);
  TKSheet& sheet = *book->Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(kColumns);
  sheet.SetRowCount(kRows);
  uint32_t seed = 7;
  for (int32_t r = 0; r < kRows; ++r) {
    sheet.Cell(0, r)->SetData("Item " + std::to_string(r));
    for (int32_t c = 1; c < kColumns; ++c) {
      seed = seed * 1103515245u + 12345u;
      TKCell* cell = sheet.Cell(c, r);
      if (c == kColumns - 1) {
        cell->SetData(seed & 1 ? "1" : "0");
        cell->SetCellType(KLBoolean);
      } else if (c <= 5) {
        cell->SetData(std::to_string(seed % 100000) + "," + std::to_string(seed % 97));
        cell->SetCellType(KLNumber);
      } else {
        cell->SetData(std::to_string(seed % 1000000));
        cell->SetCellType(KLNumber);
      }
      cell->SetCellStyle(static_cast<int32_t>(seed % 4));
    }
    if (r % 100 == 0) sheet.MergeCells().AddRectXY(0, r, 1, r);
  }
}

const TKelvane& Workbook() {
  static TKelvane workbook;
  static const bool built = (BuildWorkbook(&workbook), true);
  (void)built;
  return workbook;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(state.iterations() * int64_t{kRows} * kColumns);
  state.counters["member_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ContentToMemory(benchmark::State& state) {
  const TKelvane& workbook = Workbook();
  const TKLSaveIntArray indexes = {0};
  const TKLSaveStrArray names = {"Data"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    if (WriteODSContent(workbook, &stream, indexes, names, {}, "UTF-8", "") != 0)
      state.SkipWithError("save failed");
    bytes = stream.Size();
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  Report(state, bytes);
}

void BM_AllMembersToMemory(benchmark::State& state) {
  const TKelvane& workbook = Workbook();
  const TKLSaveIntArray indexes = {0};
  const TKLSaveStrArray names = {"Data"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::array<TMemoryStream, 5> streams;
    if (WriteODSContent(workbook, &streams[0], indexes, names, {}, "UTF-8", "") != 0)
      state.SkipWithError("save failed");
    if (WriteODSMeta(workbook, &streams[1], {}, "UTF-8", "") != 0)
      state.SkipWithError("save failed");
    if (WriteODSSettings(workbook, &streams[2], {}, "UTF-8", "") != 0)
      state.SkipWithError("save failed");
    if (WriteODSStyles(workbook, &streams[3], {}, "UTF-8", "") != 0)
      state.SkipWithError("save failed");
    if (WriteODSManifest(&streams[4], {}, "UTF-8", "") != 0) state.SkipWithError("save failed");
    bytes = 0;
    for (const TMemoryStream& stream : streams)
      bytes += stream.Size();
    benchmark::DoNotOptimize(streams[0].Bytes().data());
  }
  Report(state, bytes);
}

std::string ContentXML() {
  TMemoryStream stream;
  (void)WriteODSContent(Workbook(), &stream, {0}, {"Data"}, {}, "UTF-8", "");
  return stream.TakeBytes();
}

// Raw deflate at zlib's default level into one buffer; returns the compressed size.
std::size_t DeflateAlone(const std::string& bytes, std::string& out) {
  out.resize(deflateBound(nullptr, static_cast<uLong>(bytes.size())) + 1024);
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  const std::size_t compressed = z.total_out;
  deflateEnd(&z);
  return compressed;
}

// Deflating content.xml alone at the package's level: the limit a package save approaches.
void BM_DeflateContent(benchmark::State& state) {
  const std::string bytes = ContentXML();
  std::string out;
  std::size_t compressed = 0;
  for (auto _ : state)
    compressed = DeflateAlone(bytes, out);
  Report(state, compressed);
}

// With the worker threads of the argument: -1 the automatic count (run under taskset to
// give it 1, 2 or more CPUs), 0 none beside the caller's, n at most n.
void BM_SaveODSToFile(benchmark::State& state) {
  const TKelvane& workbook = Workbook();
  TempFolder folder;
  const std::string package = folder.Path() + "bench.ods";
  SetSaveThreads(static_cast<int32_t>(state.range(0)));
  state.counters["threads"] = EffectiveSaveThreads();
  for (auto _ : state) {
    if (SaveODSToFile(workbook, package) != 0) state.SkipWithError("save failed");
  }
  SetSaveThreads(kAutomaticSaveThreads);
  Report(state, std::filesystem::file_size(package));
}

void BM_SaveODSToFolder(benchmark::State& state) {
  const TKelvane& workbook = Workbook();
  TempFolder folder;
  for (auto _ : state) {
    if (SaveODSToFolder(workbook, folder.Path()) != 0) state.SkipWithError("save failed");
  }
  Report(state, std::filesystem::file_size(folder.Path() + "content.xml"));
}

BENCHMARK(BM_ContentToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllMembersToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveODSToFile)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaveODSToFolder)->Unit(benchmark::kMillisecond);

using kelvane::bench::PeakResidentBytes;

struct MemoryFigures {
  long model;  // peak growth while building the workbook
  long save;   // further peak growth while saving it as a package
};

// In a child, so that the peaks start from a clean process: builds the workbook, then saves
// it as a package.
bool MeasureMemoryInChild(const std::string& package, MemoryFigures& figures) {
  return kelvane::bench::RunInChild(
      [&package](bool& ok) {
        const long start = PeakResidentBytes();
        TKelvane workbook;
        BuildWorkbook(&workbook);
        const long built = PeakResidentBytes();
        ok = SaveODSToFile(workbook, package) == 0;
        return MemoryFigures{built - start, PeakResidentBytes() - built};
      },
      figures);
}

void PrintMemory() {
  TempFolder folder;
  MemoryFigures figures{};
  if (!MeasureMemoryInChild(folder.Path() + "memory.ods", figures)) {
    std::printf("peak memory: measurement failed\n");
    return;
  }
  const double model = static_cast<double>(figures.model) / 1e6;
  const double save = static_cast<double>(figures.save) / 1e6;
  std::printf(
      "peak memory: model %.1f MB, package save %.1f MB more (%.0f%% of the model; "
      "goal at most 25%%)\n",
      model, save, 100.0 * save / model);
}

double MedianMs(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Interleaved runs, so that a noisy machine slows both sides alike.
void PrintRatio(int runs) {
  const std::string content = ContentXML();
  std::string out;
  TempFolder folder;
  const std::string package = folder.Path() + "ratio.ods";
  std::vector<double> deflateMs, saveMs;
  const auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(DeflateAlone(content, out));
    deflateMs.push_back(since(start));
    start = std::chrono::steady_clock::now();
    if (SaveODSToFile(Workbook(), package) != 0) std::printf("save failed\n");
    saveMs.push_back(since(start));
  }
  const double deflate = MedianMs(deflateMs);
  const double save = MedianMs(saveMs);
  std::printf(
      "content.xml %.1f MB: deflate alone %.0f ms, package save %.0f ms, ratio %.2f "
      "(goal at most 1.15; medians of %d)\n\n",
      static_cast<double>(content.size()) / 1e6, deflate, save, save / deflate, runs);
}

}  // namespace

int main(int argc, char** argv) {
  PrintMemory();  // first: the parent has built nothing yet
  PrintRatio(5);
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
