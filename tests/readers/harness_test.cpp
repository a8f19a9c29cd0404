// The readers of tests/support/readers.h on a workbook that LibreOffice writes from a flat
// ODF file: every reader must give the same values, with their types, at the same positions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using namespace testsupport;

// One sheet with three rows and two columns: a text, a fraction, a text of two paragraphs, a whole
// number, a boolean and a text with a backslash. The raw string keeps that backslash as it stands
// and starts directly with the XML declaration, which has to be the first thing in the document.
// The boolean cell also has a boolean number format, through style ce1 and data style N99.
constexpr const char* kFlatDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles><number:boolean-style style:name="N99"><number:boolean/></number:boolean-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N99"/></office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="sheet">
<table:table-row><table:table-cell office:value-type="string"><text:p>text</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>two</text:p><text:p>lines</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="ce1" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>a\b</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)";

// Converts the document once for the whole suite, as starting LibreOffice is slow. The tests share
// the folder and just read the converted files.
class ReaderHarness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    WriteFile(folder_->File("sheet.fods"), kFlatDocument);
    // The output takes the base name of the input, so the two runs leave sheet.ods and sheet.xlsx
    // beside sheet.fods.
    for (const char* format : {"ods", "xlsx"}) {
      // A profile inside the temporary folder keeps the run apart from the user's own LibreOffice
      // settings and from an instance that is already open.
      const std::string command = "'" KELVANE_RUN_OFFICE "' 300 -env:UserInstallation=file://" +
                                  folder_->File("profile") + " --headless --convert-to " + format +
                                  " --outdir " + ShellQuoted(folder_->Path()) + " " +
                                  ShellQuoted(folder_->File("sheet.fods")) + " >/dev/null 2>&1";
      // The output of the command is discarded, so the message shows the command itself, ready to
      // be run by hand. A failure leaves this function at once and skips the remaining format.
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }
  // Releases the folder when the suite ends instead of leaving it to the destruction of static
  // objects at program exit.
  static void TearDownTestSuite() { folder_.reset(); }
  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> ReaderHarness::folder_;

TEST_F(ReaderHarness, PythonReadersGiveTypedValues) {
  // pandas joins the paragraphs of an ODS cell without a line break.
  const struct {
    Reader reader;
    const char* file;
    const char* twoLines;
  } cases[] = {{Reader::Pandas, "sheet.ods", "str:twolines"},
               {Reader::Pandas, "sheet.xlsx", "str:two\\nlines"},
               {Reader::Openpyxl, "sheet.xlsx", "str:two\\nlines"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto items = ReadBack(c.reader, folder_->File(c.file));
    EXPECT_EQ(ValueOf(items, "sheet!A1"), "str:text");
    EXPECT_EQ(ValueOf(items, "sheet!B1"), "float:2.5");
    // The expected texts contain a backslash and an n, not a real line break: the values come back
    // escaped.
    EXPECT_EQ(ValueOf(items, "sheet!A2"), c.twoLines);
    // The literal stands for two backslashes, because escaping doubles the single one in the cell.
    EXPECT_EQ(ValueOf(items, "sheet!B3"), "str:a\\\\b");
    EXPECT_EQ(ValueOf(items, "sheet!A3"), "bool:True");
    // A warning would arrive as an item of its own under this key, and its text is shown if the
    // check fails.
    EXPECT_EQ(items.count("!warning"), 0u) << ValueOf(items, "!warning");
  }
}

// The prefixes are the one-letter cell types of SheetJS: s for text, n for number and b for
// boolean. Unlike pandas, it is expected to keep the line break of A2 in the ODS file as well, so
// one set of values serves both formats.
TEST_F(ReaderHarness, SheetJSGivesItsOwnTypes) {
  for (const char* file : {"sheet.ods", "sheet.xlsx"}) {
    SCOPED_TRACE(file);
    const auto items = ReadBack(Reader::SheetJS, folder_->File(file));
    EXPECT_EQ(ValueOf(items, "sheet!A1"), "s:text");
    EXPECT_EQ(ValueOf(items, "sheet!B1"), "n:2.5");
    EXPECT_EQ(ValueOf(items, "sheet!A2"), "s:two\\nlines");
    EXPECT_EQ(ValueOf(items, "sheet!A3"), "b:true");
    // The document has no merged cells, so the list of merged areas has to be empty.
    EXPECT_EQ(ValueOf(items, "sheet!merges"), "");
  }
}

TEST(ReaderHarnessErrors, AFileNoReaderOpensIsAnError) {
  TempFolder folder;
  // Begins with the signature of a ZIP entry but has no valid archive behind it, so a look at the
  // first bytes is not enough to reject it. The space after \x04 also ends the hex escape.
  WriteFile(folder.File("broken.xlsx"), "PK\x03\x04 not a package");
  for (const Reader reader : {Reader::Pandas, Reader::Openpyxl}) {
    EXPECT_THROW(ReadBack(reader, folder.File("broken.xlsx")), std::runtime_error);
    EXPECT_THROW(ReadBack(reader, folder.File("missing.ods")), std::runtime_error);
  }
  // SheetJS is checked with the missing file alone, not with the broken one.
  EXPECT_THROW(ReadBack(Reader::SheetJS, folder.File("missing.ods")), std::runtime_error);
}

}  // namespace
}  // namespace kelvane
