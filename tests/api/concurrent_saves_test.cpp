// Saves of one workbook from several threads at once: each writes the file a save alone
// writes, also when a sheet streams its rows from a source.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Rows "r,c" that can be produced again; counts the rows it fills.
class CountingRows : public TKRowSource {
 public:
  int32_t ColumnCount() const override { return 3; }
  int32_t RowCount() const override { return 2000; }
  void FillRow(int32_t row, std::span<TKCell> cells) override {
    // Relaxed order is enough: only the total matters, and the test reads it after the threads
    // have been joined.
    fills_.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t c = 0; c < cells.size(); ++c)
      cells[c].SetData(std::to_string(row) + "," + std::to_string(c));
  }
  // Nothing needs resetting, since a row's texts depend on its index alone.
  bool Restart() override { return true; }
  long Fills() const { return fills_.load(); }

 private:
  std::atomic<long> fills_{0};
};

// A package's entries and their bytes, without the archive's time stamps.
std::string Entries(const std::string& package) {
  std::string entries;
  for (const auto& [name, bytes] : xlsxtest::ReadPackageBytes(package).parts)
    entries += name + "\n" + bytes + "\n";
  return entries;
}

struct TSave {
  const char* name;
  // The thread number keeps the output paths of saves running at once apart; the savers that write
  // to a stream ignore it.
  std::string (*save)(const TKelvane&, const std::string& folder, int thread);
};

std::string SaveSpreadsheetML(const TKelvane& book, const std::string&, int) {
  TMemoryStream stream;
  EXPECT_EQ(SaveSpreadsheetMLToStream(book, &stream), 0);
  return std::string(stream.Bytes());
}

std::string SaveXLSX(const TKelvane& book, const std::string&, int) {
  TMemoryStream stream;
  EXPECT_EQ(SaveXLSXToStream(book, &stream), 0);
  return Entries(std::string(stream.Bytes()));
}

std::string SaveODSFile(const TKelvane& book, const std::string& folder, int thread) {
  const std::string file = folder + "/book" + std::to_string(thread) + ".ods";
  EXPECT_EQ(SaveODSToFile(book, file), 0);
  return Entries(ReadFile(file));
}

// Only content.xml, the part with the rows, is compared.
std::string SaveODSFolder(const TKelvane& book, const std::string& folder, int thread) {
  const std::string unpacked = folder + "/book" + std::to_string(thread) + "/";
  std::filesystem::create_directory(unpacked);
  EXPECT_EQ(SaveODSToFolder(book, unpacked), 0);
  return ReadFile(unpacked + "content.xml");
}

const TSave kSaves[] = {{"SpreadsheetML", SaveSpreadsheetML},
                        {"XLSX", SaveXLSX},
                        {"ODS package", SaveODSFile},
                        {"ODS folder", SaveODSFolder}};

// For each writer, one save alone gives the expected bytes, then four threads save the same book
// and must each produce them again.
TEST(ConcurrentSaves, ARowSourceSheetServesOneSaveAtATime) {
  TKelvane book;
  auto rows = std::make_unique<CountingRows>();
  // Taken before the pointer is moved away; the source itself stays where it is, owned through the
  // book's sheet, so the reference holds as long as the book does.
  CountingRows& source = *rows;
  book.Sheets().Add(std::make_unique<TKRowSourceSheet>(&book, std::move(rows)))->SetName("rows");
  for (const TSave& save : kSaves) {
    TempFolder folder;
    // The lone save uses number 0 and the threads 1 to 4, so no two saves in the folder share a
    // path.
    const std::string alone = save.save(book, folder.Path(), 0);
    // Read after the lone save, so that its 2000 rows stay out of the difference: four threads
    // must add exactly 8000.
    const long before = source.Fills();
    constexpr int kThreads = 4;
    // Sized before the threads start, so each one assigns its own element and the vector never
    // reallocates under them.
    std::vector<std::string> written(kThreads);
    {
      // A jthread joins when destroyed, so the end of this block waits for every save before the
      // results are compared.
      std::vector<std::jthread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { written[t] = save.save(book, folder.Path(), t + 1); });
    }
    for (int t = 0; t < kThreads; ++t)
      EXPECT_TRUE(written[t] == alone) << save.name << ", thread " << t;
    // Each save read every row once.
    EXPECT_EQ(source.Fills() - before, kThreads * 2000L) << save.name;
  }
}

}  // namespace
}  // namespace kelvane
