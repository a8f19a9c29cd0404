// The options form of every save entry point: the same output as the positional form with
// the same values, and the deflate workers of the options used for that save alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// What a save left behind: file or member names and their bytes, and the status.
struct TOutcome {
  // Starts at a value that neither expected result, 0 or 2, can be confused with.
  int status = -1;
  std::map<std::string, std::string> files;
};

std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Keys are paths relative to the folder, so saves into two different temporary folders can be
  // compared directly.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] =
          testsupport::ReadFile(entry.path().string());
  return files;
}

std::map<std::string, std::string> PackageFiles(const std::string& fileName) {
  // No file gives an empty map, which is what the test expects after a save that selects no sheet.
  if (!fs::exists(fileName)) return {};
  return xlsxtest::ReadPackage(fileName).parts;
}

// Where the output lands, which decides how SaveWith collects it: one plain file, the memory
// stream, a folder of files, or a package opened into its parts.
enum TTarget { kFile, kStream, kFolder, kPackage };

// Both calls share one signature, taking a path and a stream alike, so that SaveWith can run
// either form without knowing which it has.
struct TEntryPoint {
  const char* name;
  TTarget target;
  std::function<int(const TKelvane&, const std::string&, TStream*, const TKSaveOptions&)> options;
  std::function<int(const TKelvane&, const std::string&, TStream*, const TKSaveOptions&)>
      positional;
};

// The argument must be spelled path or stream, since it names a parameter of the lambdas the macro
// expands to; the (void) lines quiet the warning for the one left unused. The stringized function
// name becomes the entry's name, which SaveWith searches for "XLSX".
#define KELVANE_ENTRY(function, target, argument)                                          \
  TEntryPoint {                                                                            \
#function, target,                                                                       \
        [](const TKelvane& book, const std::string& path, TStream* stream,                   \
           const TKSaveOptions& o) {                                                         \
          (void)path;                                                                        \
          (void)stream;                                                                      \
          return function(book, argument, o);                                                \
        },                                                                                   \
        [](const TKelvane& book, const std::string& path, TStream* stream,                   \
           const TKSaveOptions& o) {                                                         \
          (void)path;                                                                        \
          (void)stream;                                                                      \
          return function(book, argument, o.SheetIndexes, o.SheetNames, o.TextConverter,     \
                          o.CodePageName, o.Bom);                                            \
        } \
  }

const TEntryPoint kEntryPoints[] = {
    KELVANE_ENTRY(SaveSpreadsheetMLToFile, kFile, path),
    KELVANE_ENTRY(SaveSpreadsheetMLToStream, kStream, stream),
    KELVANE_ENTRY(SaveODSToFile, kPackage, path),
    KELVANE_ENTRY(SaveODSToFolder, kFolder, path),
    KELVANE_ENTRY(SaveXLSXToFile, kPackage, path),
    KELVANE_ENTRY(SaveXLSXToStream, kStream, stream),
};

#undef KELVANE_ENTRY

// Runs one save into a folder and stream of its own, so nothing from an earlier call can appear in
// the outcome. The output is copied into the outcome before both go out of scope.
TOutcome SaveWith(const TEntryPoint& entry,
                  const std::function<int(const TKelvane&, const std::string&, TStream*,
                                          const TKSaveOptions&)>& save,
                  const TKelvane& workbook, const TKSaveOptions& options) {
  testsupport::TempFolder folder;
  // A folder save gets the temporary folder itself, the others a file "book" inside it; stream
  // saves ignore the path.
  const std::string path = entry.target == kFolder ? folder.Path() : folder.File("book");
  TMemoryStream stream;
  TOutcome outcome;
  outcome.status = save(workbook, path, &stream, options);
  switch (entry.target) {
    case kFile:
      if (fs::exists(path)) outcome.files["book"] = testsupport::ReadFile(path);
      break;
    // An empty stream adds no entry, so a save that wrote nothing leaves files empty here just as
    // a missing file does.
    case kStream:
      // The .xlsx stream is a package: its parts are compared, not its time stamps.
      if (std::string(entry.name).find("XLSX") != std::string::npos && stream.Size() > 0)
        outcome.files = xlsxtest::ReadPackageBytes(std::string(stream.Bytes())).parts;
      else if (stream.Size() > 0)
        outcome.files["stream"] = std::string(stream.Bytes());
      break;
    case kFolder:
      outcome.files = FolderFiles(path);
      break;
    case kPackage:
      outcome.files = PackageFiles(path);
      break;
  }
  return outcome;
}

void BuildThreeSheets(TKelvane& workbook) {
  workbook.Sheets().SetCount(3);
  const char* texts[] = {"alpha", "beta", "gamma"};
  for (int32_t i = 0; i < 3; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    // The sheet name contains the cell text, as in "sheetbeta", so a search for "beta" finds a
    // sheet left in by its name as well as by its cell.
    sheet.SetName(std::string("sheet") + texts[i]);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
    sheet.Cell(0, 0)->SetData(texts[i]);
  }
}

std::string Upper(const std::string& text) {
  std::string result = text;
  // Taking unsigned char matters: std::toupper is undefined for a negative value other than EOF,
  // which a plain char above 127 can become.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

// The search is case-sensitive and, for packages, runs over the unpacked parts. An outcome with no
// files gives false.
bool AnyFileHolds(const TOutcome& outcome, const std::string& text) {
  return std::any_of(outcome.files.begin(), outcome.files.end(),
                     [&](const auto& file) { return file.second.find(text) != std::string::npos; });
}

TEST(SaveOptions, EveryEntryPointWritesWhatItsPositionalFormWrites) {
  TKelvane workbook;
  BuildThreeSheets(workbook);
  TKSaveOptions chosen;
  // Picks "gamma" and then "alpha", out of workbook order, and leaves out "beta". The single name
  // in the next line is for two chosen sheets.
  chosen.SheetIndexes = {2, 0};
  chosen.SheetNames = {"Picked"};
  chosen.TextConverter = Upper;
  chosen.CodePageName = "UTF-8";
  chosen.Bom = "\xEF\xBB\xBF";
  TKSaveOptions none;
  // The workbook has sheets 0 to 2, so index 7 selects nothing; the save must then return 2 and
  // leave no output behind.
  none.SheetIndexes = {7};
  for (const TEntryPoint& entry : kEntryPoints) {
    SCOPED_TRACE(entry.name);
    const TOutcome byOptions = SaveWith(entry, entry.options, workbook, chosen);
    const TOutcome byPosition = SaveWith(entry, entry.positional, workbook, chosen);
    // Checked on its own first, since two saves failing alike would also have equal statuses and
    // equal, empty files.
    EXPECT_EQ(byOptions.status, 0);
    EXPECT_EQ(byOptions.status, byPosition.status);
    EXPECT_EQ(byOptions.files, byPosition.files);
    // The options took effect: the sheets chosen, renamed and converted, the other left out.
    EXPECT_TRUE(AnyFileHolds(byOptions, "GAMMA"));
    EXPECT_TRUE(AnyFileHolds(byOptions, "ALPHA"));
    // "Picked" passes through the converter too, so the upper-case form is the one to look for.
    EXPECT_TRUE(AnyFileHolds(byOptions, "PICKED"));
    EXPECT_FALSE(AnyFileHolds(byOptions, "BETA"));
    EXPECT_FALSE(AnyFileHolds(byOptions, "beta"));

    const TOutcome empty = SaveWith(entry, entry.options, workbook, none);
    EXPECT_EQ(empty.status, 2);
    EXPECT_TRUE(empty.files.empty());
  }
}

// The threads of this process, as the kernel lists them.
int ThreadCount() {
  // On Linux /proc/self/task has one directory per thread of the process, so counting entries
  // counts threads, the calling one included.
  int count = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// A sheet whose text takes several deflate blocks, and a converter that counts the threads
// running while the text is written (the deflate workers start with the first full block).
class ThreadWatch {
 public:
  // The baseline is taken here, so create the watch before the save starts and after any other
  // threads are running.
  ThreadWatch() : baseline_(ThreadCount()) {}
  // The returned function holds a pointer to this object, which must therefore stay in place and
  // outlive the save.
  TTextConverter Converter() {
    return [this](const std::string& text) {
      // Listing /proc for each text would be slow, so one call in 256 takes a sample; at one call
      // per cell, the 48000 cells of BuildLargeText give 187. The counters are plain values and
      // rely on calls coming from one thread at a time.
      if (++calls_ % 256 == 0) most_ = std::max(most_, ThreadCount());
      return text;
    };
  }
  // With no sample taken, most_ is still 0 and the result is negative, which fails both the zero
  // and the above-zero expectation.
  int Extra() const { return most_ - baseline_; }

 private:
  int baseline_;
  int most_ = 0;
  long calls_ = 0;
};

void BuildLargeText(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(4);
  sheet.SetRowCount(12000);
  for (int32_t row = 0; row < sheet.RowCount(); ++row)
    for (int32_t column = 0; column < 4; ++column)
      sheet.Cell(column, row)->SetData("text " + std::to_string(row * 4 + column));
}

// Restores the automatic worker setting.
struct ScopedSaveThreads {
  // The destructor sets the automatic value, not the one in force before, so nesting two of these
  // would lose the outer setting. It also runs when an ASSERT leaves the test early.
  explicit ScopedSaveThreads(int32_t count) { SetSaveThreads(count); }
  ~ScopedSaveThreads() { SetSaveThreads(kAutomaticSaveThreads); }
};

TEST(SaveOptions, ThreadsOfTheOptionsWinOverTheSettingForThatSave) {
  TKelvane workbook;
  BuildLargeText(workbook);
  testsupport::TempFolder folder;
  const std::function<int(const std::string&, const TKSaveOptions&)> packages[] = {
      [&](const std::string& file, const TKSaveOptions& o) {
        return SaveODSToFile(workbook, file, o);
      },
      [&](const std::string& file, const TKSaveOptions& o) {
        return SaveXLSXToFile(workbook, file, o);
      },
  };
  for (const auto& save : packages) {
    // The two cases oppose each other: setting 0 with 2 requested must show extra threads, setting
    // 3 with 0 requested must show none. If the setting won, both would fail.
    for (const auto& [setting, requested] : {std::pair{0, 2}, std::pair{3, 0}}) {
      SCOPED_TRACE(std::to_string(setting) + " set, " + std::to_string(requested) + " asked");
      ScopedSaveThreads scoped(setting);
      ThreadWatch watch;
      TKSaveOptions options;
      options.Threads = requested;
      options.TextConverter = watch.Converter();
      ASSERT_EQ(save(folder.File("book"), options), 0);
      // Workers are seen by sampling, so a request for 2 is checked as more than none rather than
      // as an exact number.
      if (requested == 0)
        EXPECT_EQ(watch.Extra(), 0);
      else
        EXPECT_GT(watch.Extra(), 0);
    }
  }
}

}  // namespace
}  // namespace kelvane
