// What every file entry point does alike, whatever the format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

using TSaveToFile = std::function<int(const TKelvane&, const std::string&)>;

// Runs the same checks over each format's save to a file, through a table that gives the three
// functions one signature. The results told apart are 0 for a written file, 1 for a folder that
// does not exist, 2 for a workbook with no sheet to write, and EKelvaneError when every sheet to
// be written is hidden. The tests also fix the order of these checks: the sheets are judged before
// the target is touched.
struct TFormat {
  const char* name;
  TSaveToFile save;
  const char* fileName;
};

const TFormat kFormats[] = {
    {"SpreadsheetML",
     [](const TKelvane& book, const std::string& file) {
       return SaveSpreadsheetMLToFile(book, file);
     },
     "book.xml"},
    {"ODS", [](const TKelvane& book, const std::string& file) { return SaveODSToFile(book, file); },
     "book.ods"},
    {"XLSX",
     [](const TKelvane& book, const std::string& file) { return SaveXLSXToFile(book, file); },
     "book.xlsx"},
};

void BuildOneCell(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet* sheet = workbook.Sheets().Sheet(0);
  sheet->SetColumnCount(1);
  sheet->SetRowCount(1);
  sheet->Cell(0, 0)->SetData("x");
}

// Restores the current folder when it goes.
class TCurrentFolder {
 public:
  // The old folder is read before the change, in the initializer, and the destructor goes back to
  // it even when a test ends early.
  explicit TCurrentFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~TCurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST(EntryPoints, MissingFolderIsStatusOneInEveryFormatAndCreatesNothing) {
  TKelvane workbook;
  BuildOneCell(workbook);
  testsupport::TempFolder folder;
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string missing = folder.File("missing");
    EXPECT_EQ(format.save(workbook, missing + "/" + format.fileName), 1);
    // The save must not make the folder on its way to failing.
    EXPECT_FALSE(fs::exists(missing));
  }
}

TEST(EntryPoints, BareFileNameIsWrittenInTheCurrentFolder) {
  TKelvane workbook;
  BuildOneCell(workbook);
  testsupport::TempFolder folder;
  // Declared after the temporary folder, so it is destroyed first and the process has left that
  // folder before it goes.
  TCurrentFolder current(folder.Path());
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    EXPECT_EQ(format.save(workbook, format.fileName), 0);
    // Looked up by its full path, which shows where the bare name landed; a missing file makes
    // file_size throw, which fails the test too.
    EXPECT_GT(fs::file_size(fs::path(folder.Path()) / format.fileName), 0u);
  }
}

TEST(EntryPoints, NoSheetSelectedIsStatusTwoBeforeTheFolderIsLookedAt) {
  TKelvane workbook;
  testsupport::TempFolder folder;
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    // Both faults are present here, no sheets and no folder; getting 2 and not 1 shows which is
    // checked first.
    EXPECT_EQ(format.save(workbook, folder.File("missing") + "/" + format.fileName), 2);
  }
}

// A workbook whose written sheets are all hidden opens in no reader; the save refuses it and
// leaves an existing file as it was. Writing the visible sheet alone is fine.
TEST(EntryPoints, EverySheetHiddenRaisesBeforeTheFileIsTouched) {
  TKelvane workbook;
  BuildOneCell(workbook);
  // Comes after BuildOneCell, which sets the count to 1. The two sheets then take one hidden state
  // each, so both states must count as hidden.
  workbook.Sheets().SetCount(2);
  workbook.Sheets().Sheet(0)->SetVisibility(KSheetHidden);
  workbook.Sheets().Sheet(1)->SetVisibility(KSheetVeryHidden);
  workbook.Sheets().Sheet(1)->SetName("Second");
  testsupport::TempFolder folder;
  for (const TFormat& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string file = folder.File(format.fileName);
    testsupport::WriteFile(file, "old");
    EXPECT_THROW(format.save(workbook, file), EKelvaneError);
    // The old text must survive whole, so the refusal has to come before the file is opened for
    // writing or replaced.
    EXPECT_EQ(testsupport::ReadFile(file), "old");
  }
  TMemoryStream stream;
  EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream), EKelvaneError);
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(workbook, &stream), EKelvaneError);
  EXPECT_THROW((void)SaveODSToFolder(workbook, folder.Path()), EKelvaneError);
  EXPECT_FALSE(fs::exists(folder.File("content.xml")));
  // Checked before the save below, which succeeds and fills the stream.
  EXPECT_EQ(stream.Bytes(), "");
  workbook.Sheets().Sheet(1)->SetVisibility(KSheetVisible);
  // The list picks sheets by position from 0, so only the second, now visible, is written; the
  // first is still hidden and does not matter.
  EXPECT_EQ(SaveXLSXToStream(workbook, &stream, {1}), 0);
  workbook.Sheets().Sheet(1)->SetVisibility(KSheetHidden);
  // The same choice of sheet is refused once that sheet is hidden, this time with the plain hidden
  // state.
  EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream, {1}), EKelvaneError);
}

}  // namespace
}  // namespace kelvane
