// Measures kelvane's model and save calls inside one process, without a CSV reader's or a
// command line's costs around them.
//
//   model_probe empty ROWS COLUMNS
//     sizes one sheet to ROWS x COLUMNS empty cells and prints the heap bytes per cell.
//   model_probe save INPUT.csv OUTPUT(.xml|.ods|.xlsx)
//     fills one sheet from the CSV (number cells for plain decimals, text cells otherwise),
//     then saves it and prints, as key=value words: build and save seconds, the resident
//     memory after building (the model) and the peak resident memory during the save.
//     OUTPUT "-" saves SpreadsheetML into a TMemoryStream and adds its size (bytes).
//   model_probe deflate FILE
//     deflates the file's bytes, read into memory first, through the package's deflating
//     stream with the save threads the machine offers (the compression a package member
//     gets), and prints its seconds, the threads beside the caller's and both sizes.
//   model_probe merge COUNT OUTPUT.xml
//     adds COUNT one-row merged areas (two cells each, one per row) to an empty sheet and
//     saves it as SpreadsheetML, and prints the seconds of each step.
//   model_probe cells COUNT OUTPUT.xml
//     the yardstick of merge: fills COUNT cells of one column and saves them the same way.
//     Each runs in a process of its own, so neither finds the other's freed memory.
//   model_probe threads
//     prints the worker threads a save starts beside the caller's (they follow the CPUs the
//     process may run on).
//
// The save's peak is isolated by resetting the kernel's high-water mark (clear_refs 5)
// after the model is built.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <kelvane/kelvane.h>

#include "kelvane/zip/detail/deflatestream.h"  // from the source tree: not an installed header

using namespace kelvane;

namespace {

// Resident set size and its high-water mark, in bytes.
struct TResident {
  long long current = 0;
  long long peak = 0;
};

TResident ReadResident() {
  TResident result;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %lld kB", &kb) == 1) result.current = kb * 1024;
    if (std::sscanf(line.c_str(), "VmHWM: %lld kB", &kb) == 1) result.peak = kb * 1024;
  }
  return result;
}

bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

long long HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

bool IsPlainNumber(std::string_view s) {
  std::size_t i = 0, digits = 0;
  auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (isDigit(i))
    ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (isDigit(i))
      ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t expDigits = 0;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (isDigit(i))
      ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// The comparison data set needs no quoting, so a plain split on commas reads it.
std::vector<std::vector<std::string>> ReadRows(const char* path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string>& fields = rows.emplace_back();
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return rows;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Empty(int32_t rows, int32_t columns) {
  long long before = HeapInUse();
  {
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet* sheet = workbook.Sheets().Sheet(0);
    sheet->SetColumnCount(columns);
    sheet->SetRowCount(rows);
    long long used = HeapInUse() - before;
    double cells = static_cast<double>(rows) * columns;
    std::printf("cells=%.0f heap_bytes=%lld bytes_per_cell=%.1f\n", cells, used, used / cells);
  }
  return 0;
}

int Save(const char* input, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetName("data");
  {
    std::vector<std::vector<std::string>> rows = ReadRows(input);
    std::size_t width = 0;
    for (const auto& fields : rows)
      width = std::max(width, fields.size());
    sheet->SetColumnCount(static_cast<int32_t>(width));
    sheet->SetRowCount(static_cast<int32_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        TKCell* cell = sheet->Cell(static_cast<int32_t>(c), static_cast<int32_t>(r));
        if (IsPlainNumber(rows[r][c])) cell->SetCellType(KLNumber);
        cell->SetData(std::move(rows[r][c]));
      }
    }
  }
  malloc_trim(0);  // hand the reader's freed buffers back before the model is weighed
  double build = Seconds(start);
  TResident model = ReadResident();
  if (!ResetPeak()) {
    std::cerr << "model_probe: cannot reset the peak resident size\n";
    return 1;
  }

  start = std::chrono::steady_clock::now();
  TMemoryStream memory;
  int status = output == "-"               ? SaveSpreadsheetMLToStream(workbook, &memory)
               : output.ends_with(".ods")  ? SaveODSToFile(workbook, output)
               : output.ends_with(".xlsx") ? SaveXLSXToFile(workbook, output)
                                           : SaveSpreadsheetMLToFile(workbook, output);
  double save = Seconds(start);
  TResident after = ReadResident();
  if (status != 0) {
    std::cerr << "model_probe: save returned " << status << "\n";
    return 1;
  }
  std::printf("build_s=%.6f save_s=%.6f model_rss=%lld save_peak_rss=%lld", build, save,
              model.current, after.peak);
  if (output == "-") std::printf(" bytes=%zu", memory.Size());
  std::printf("\n");
  return 0;
}

int Deflate(const char* input) {
  std::ifstream in(input, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const unsigned threads = EffectiveSaveThreads();
  const auto start = std::chrono::steady_clock::now();
  TKDeflateStream stream(threads);
  // In the pieces an XML writer hands over.
  constexpr std::size_t kPiece = 64 * 1024;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece)
    stream.WriteBuffer(bytes.data() + at, std::min(kPiece, bytes.size() - at));
  stream.Finish();
  const double seconds = Seconds(start);
  std::printf("deflate_s=%.6f threads=%u input_bytes=%zu output_bytes=%llu\n", seconds, threads,
              bytes.size(), static_cast<unsigned long long>(stream.CompressedSize()));
  return 0;
}

// areas: count one-row areas on two columns; else their yardstick, count texts in one
// column. Either is saved as SpreadsheetML.
int Merge(bool areas, int32_t count, const std::string& output) {
  const auto start = std::chrono::steady_clock::now();
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  if (areas) {
    sheet.SetColumnCount(2);
    for (int32_t r = 0; r < count; ++r)
      sheet.MergeCells().AddRectXY(0, r, 1, r);
  } else {
    sheet.SetColumnCount(1);
    sheet.SetRowCount(count);
    for (int32_t r = 0; r < count; ++r)
      sheet.Cell(0, r)->SetData("x");
  }
  const double built = Seconds(start);
  if (SaveSpreadsheetMLToFile(workbook, output) != 0) return 1;
  if (areas) {
    std::printf("add_s=%.6f add_save_s=%.6f\n", built, Seconds(start));
  } else {
    std::printf("cells_save_s=%.6f\n", Seconds(start));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "empty") == 0)
    return Empty(std::stoi(argv[2]), std::stoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "save") == 0) return Save(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "deflate") == 0) return Deflate(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "merge") == 0)
    return Merge(true, std::stoi(argv[2]), argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "cells") == 0)
    return Merge(false, std::stoi(argv[2]), argv[3]);
  if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
    std::printf("threads=%u\n", EffectiveSaveThreads());
    return 0;
  }
  std::cerr << "usage: model_probe empty ROWS COLUMNS | save INPUT.csv OUTPUT | deflate FILE | "
               "merge COUNT OUTPUT.xml | cells COUNT OUTPUT.xml | threads\n";
  return 64;
}
