// The whole document: head, entry points, status codes, failure paths and golden files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../fuzz/wellformed.h"
#include "richworkbook.h"
#include "smltest.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

using test::Crlf;
using test::DateTimeOf;
using test::DocumentText;
using test::ScopedTimeZone;

// A stream that accepts `capacity` bytes and then refuses one write (or all of them).
class FailingStream : public TStream {
 public:
  // With failOnce false the capacity test applies to each write on its own, so a short write can
  // still fit after a longer one was refused.
  FailingStream(std::size_t capacity, bool failOnce) : capacity_(capacity), failOnce_(failOnce) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    // The capacity is ignored only once a refusal has happened and failOnce_ is set. With capacity
    // 10000 and 9000 bytes held, a chunk of 2000 is refused, and with failOnce_ each later chunk
    // is appended whatever its size.
    if (!failed_ || !failOnce_) {
      if (bytes_.size() + count > capacity_) {
        failed_ = true;
        // A refused write stores nothing and reports 0 bytes, so Bytes() holds whole chunks only.
        return 0;
      }
    }
    bytes_.append(static_cast<const char*>(buffer), count);
    return count;
  }
  const std::string& Bytes() const { return bytes_; }
  bool Failed() const { return failed_; }

 private:
  std::string bytes_;
  std::size_t capacity_;
  bool failOnce_;
  // Set at the first refusal and never cleared. A test reads it through Failed() to be sure that
  // the refusal really took place.
  bool failed_ = false;
};

// The smallest workbook used here for a successful save. Tests that don't look at the Created
// element pass 0 as the date.
void OneEmptySheet(TKelvane& workbook, TDateTime created) {
  workbook.Sheets().SetCount(1);
  workbook.Sheets().Sheet(0)->SetName("Sheet1");
  workbook.DocumentProperties().SetCreated(created);
}

// A sheet big enough that the writer hands the stream several chunks.
void LargeSheet(TKelvane& workbook) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(10);
  sheet.SetRowCount(500);
  // Gives 5000 filled cells. Cell() takes the column first, then the row.
  for (int32_t r = 0; r < 500; ++r)
    for (int32_t c = 0; c < 10; ++c)
      sheet.Cell(c, r)->SetData("value");
}

TEST(DocumentHeadTest, DefaultPropertiesAndLayout) {
  // Created is converted from local time to UTC when the document is written, so the zone is
  // pinned; under UTC0 the time 14:07:09 stays as it is.
  ScopedTimeZone zone("UTC0");
  TKelvane workbook;
  OneEmptySheet(workbook, DateTimeOf(2011, 3, 5, 14, 7, 9));
  const std::string text = DocumentText(workbook);
  // The head is everything before the Styles element. Should that marker be missing, find gives
  // npos and the whole text is compared, which fails and shows it.
  EXPECT_EQ(text.substr(0, text.find("\r\n <Styles>")),
            Crlf(R"(<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" xmlns:html="http://www.w3.org/TR/REC-html40">
 <DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
  <Author>none</Author>
  <LastAuthor>none</LastAuthor>
  <Created>2011-03-05T14:07:09Z</Created>
  <Company>none</Company>
  <Version>11.9999</Version>
 </DocumentProperties>
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <WindowHeight>20000</WindowHeight>
  <WindowWidth>20000</WindowWidth>
  <WindowTopX>150</WindowTopX>
  <WindowTopY>150</WindowTopY>
  <ProtectStructure>False</ProtectStructure>
  <ProtectWindows>False</ProtectWindows>
 </ExcelWorkbook>)"));
  const std::string end = "\r\n </Worksheet>\r\n</Workbook>\r\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(DocumentHeadTest, PropertiesEscapedAndWindowValues) {
  TKelvane workbook;
  OneEmptySheet(workbook, 0);
  TKelvaneDocumentProperties& p = workbook.DocumentProperties();
  p.SetAuthor("A&B");
  // An empty property is still written, as an element without content. It is neither left out nor
  // replaced by "none".
  p.SetLastAuthor("");
  p.SetCompany("<co>");
  p.SetVersion("");
  // Negative window positions are written with their sign. WindowWidth is left untouched, so its
  // default of 20000 must appear between the changed values.
  p.SetWindowTopX(-20);
  p.SetWindowTopY(-1);
  p.SetWindowHeight(65535);
  // Adds the empty RefModeR1C1 element between WindowTopY and ProtectStructure; the default head
  // in the test above has no such element.
  p.SetModeR1C1(true);
  const std::string text = DocumentText(workbook);
  EXPECT_NE(text.find("<Author>A&amp;B</Author>\r\n  <LastAuthor></LastAuthor>"),
            std::string::npos);
  EXPECT_NE(text.find("<Company>&lt;co&gt;</Company>\r\n  <Version></Version>"), std::string::npos);
  // The raw string opens with a line break, so the match starts at a line start and pins the order
  // of the elements as well as their values.
  EXPECT_NE(text.find(Crlf(R"(
  <WindowHeight>65535</WindowHeight>
  <WindowWidth>20000</WindowWidth>
  <WindowTopX>-20</WindowTopX>
  <WindowTopY>-1</WindowTopY>
  <RefModeR1C1/>
  <ProtectStructure>False</ProtectStructure>)")),
            std::string::npos)
      << text;
}

TEST(DocumentHeadTest, CreatedIsConvertedFromLocalTimeToUTC) {
  struct Case {
    const char* zone;
    const char* created;
  };
  // A POSIX zone string gives the hours to add to local time to reach UTC. XYZ-3 turns 14:07:09
  // into 11:07:09. The EST5EDT rule starts summer time on the second Sunday of March, 13 March in
  // 2011, so 5 March still has the five hours of standard time and gives 19:07:09.
  const Case cases[] = {{"UTC0", "2011-03-05T14:07:09Z"},
                        {"XYZ-3", "2011-03-05T11:07:09Z"},
                        {"EST5EDT,M3.2.0,M11.1.0", "2011-03-05T19:07:09Z"}};
  for (const Case& c : cases) {
    // Must be in force before DocumentText runs, because the conversion happens during the save.
    ScopedTimeZone zone(c.zone);
    TKelvane workbook;
    OneEmptySheet(workbook, DateTimeOf(2011, 3, 5, 14, 7, 9));
    EXPECT_NE(DocumentText(workbook).find(std::string("<Created>") + c.created + "</Created>"),
              std::string::npos)
        << c.zone;
  }
}

TEST(DocumentHeadTest, DeclarationBomAndConverter) {
  TKelvane workbook;
  OneEmptySheet(workbook, 0);
  struct Case {
    std::string codePage;
    std::string bom;
    std::string start;
  };
  // The code page goes into the declaration as given, and an empty one drops the encoding
  // attribute. The byte-order mark is independent of it: the last case pairs the UTF-8 mark with
  // windows-1251 and both are written unchanged.
  const Case cases[] = {
      {"UTF-8", "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?mso-application"},
      {"", "", "<?xml version=\"1.0\"?>\r\n<?mso-application"},
      {"windows-1251", "\xEF\xBB\xBF",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, {}, c.codePage, c.bom), 0);
    EXPECT_EQ(stream.Bytes().substr(0, c.start.size()), c.start);
  }

  // Every piece but the byte-order mark passes the converter.
  TMemoryStream stream;
  // Brackets make the borders between pieces visible: a start tag with the line break and indent
  // before it is one piece, the text another, the end tag a third.
  const TTextConverter bracket = [](const std::string& piece) { return "[" + piece + "]"; };
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, bracket, "UTF-8", "BOM"), 0);
  const std::string text(stream.Bytes());
  EXPECT_EQ(text.substr(0, 8), "BOM[<?xm");
  EXPECT_EQ(text.substr(text.size() - 3), "\r\n]");
  EXPECT_NE(text.find("[\r\n  <Author>][none][</Author>]"), std::string::npos) << text;
}

TEST(SaveToStreamTest, SelectionAndNames) {
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  workbook.Sheets().Sheet(0)->SetName("First");
  workbook.Sheets().Sheet(1)->SetName("Second");

  // Saved without a selection, so both sheets must appear, in workbook order.
  const std::string all = DocumentText(workbook);
  const std::size_t first = all.find("<Worksheet ss:Name=\"First\">");
  const std::size_t second = all.find("<Worksheet ss:Name=\"Second\">");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);

  TMemoryStream stream;
  // Index 9 does not exist and is skipped without changing the status. Sheet 1 is written twice.
  // Names go by position in the selection: the first copy takes "x", the second has no given name
  // and falls back to its own, "Second".
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, {1, 1, 9}, {"x"}), 0);
  const std::string chosen(stream.Bytes());
  EXPECT_NE(chosen.find("<Worksheet ss:Name=\"x\">"), std::string::npos);
  EXPECT_NE(chosen.find("<Worksheet ss:Name=\"Second\">"), std::string::npos);
  EXPECT_EQ(chosen.find("First"), std::string::npos);
}

TEST(SaveToStreamTest, StatusCodes) {
  TKelvane empty;
  TMemoryStream stream;
  // Status 2 means that there is no sheet to write, either because the workbook has none or
  // because no selected index exists.
  EXPECT_EQ(SaveSpreadsheetMLToStream(empty, &stream), 2);
  TKelvane two;
  two.Sheets().SetCount(2);
  EXPECT_EQ(SaveSpreadsheetMLToStream(two, &stream, {5}), 2);
  // Both refused saves above share this stream, and neither may have put a byte into it, not even
  // the declaration.
  EXPECT_EQ(stream.Size(), 0u);
  // A null stream has no error status of its own. The check for sheets still applies, so the empty
  // workbook gives 2 here as well.
  EXPECT_EQ(SaveSpreadsheetMLToStream(two, nullptr), 0);
  EXPECT_EQ(SaveSpreadsheetMLToStream(empty, nullptr), 2);
}

TEST(SaveToStreamTest, FailingStreamRaisesAndOutputIsClosedOff) {
  TKelvane workbook;
  LargeSheet(workbook);
  const std::string complete = DocumentText(workbook);
  // Makes sure that the limit of 10000 used below falls well inside the document, not near its
  // end.
  ASSERT_GT(complete.size(), 20000u);

  // The stream refuses one chunk in the middle of the rows, then accepts again: the writer
  // is finished on the way out, so the output ends as a closed, well-formed document.
  FailingStream once(10000, true);
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(workbook, &once), EWriteError);
  ASSERT_TRUE(once.Failed());
  const std::string& partial = once.Bytes();
  EXPECT_LT(partial.size(), complete.size());
  // What reached the stream is the document up to the failure (the refused chunk included)
  // followed only by the end tags of the elements that were open.
  std::size_t common = 0;
  while (common < partial.size() && partial[common] == complete[common])
    ++common;
  // The bound lies below the capacity because a chunk is taken whole or not at all, so the refusal
  // can come before the stream is full.
  EXPECT_GT(common, 8000u);
  // The end tags may share their line break and indent with the text of the complete document, so
  // the common part can run into them. Going back to the last line break keeps the first of these
  // tags whole.
  const std::string closing = partial.substr(partial.rfind("\r\n", common));
  EXPECT_NE(closing.find("</Table>\r\n </Worksheet>\r\n</Workbook>\r\n"), std::string::npos)
      << closing;
  for (const char* content : {"<Row", "<Cell", "<WorksheetOptions"})
    EXPECT_EQ(closing.find(content), std::string::npos) << closing;
  std::string error;
  EXPECT_TRUE(fuzz::CheckWellFormed(partial, error)) << error;

  // A stream that keeps failing: the error reaches the caller all the same.
  FailingStream always(5000, false);
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(workbook, &always), EWriteError);
  // In this mode no write escapes the capacity test, so the limit holds even for what is sent
  // while the writer is being finished.
  EXPECT_LE(always.Bytes().size(), 5000u);
}

TEST(SaveToStreamTest, ConverterErrorReachesCaller) {
  TKelvane workbook;
  LargeSheet(workbook);
  int pieces = 0;
  // The counter lives outside the lambda and is captured by reference, so copies of the converter
  // go on counting together. The throw at piece 500 comes when part of the document has already
  // been produced.
  const TTextConverter failing = [&pieces](const std::string& piece) -> std::string {
    if (++pieces == 500) throw std::runtime_error("cannot convert");
    return piece;
  };
  TMemoryStream stream;
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, failing),
               std::runtime_error);
}

TEST(SaveToFileTest, WritesWhatTheStreamGets) {
  TempFolder folder;
  TKelvane workbook;
  OneEmptySheet(workbook, 0);
  const std::string path = folder.File("out.xml");
  WriteFile(path, std::string(100000, 'x'));  // truncated, not overwritten in place
  ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, path), 0);
  // The expected text is a second save of the same workbook with the same default options, this
  // time into memory.
  EXPECT_EQ(ReadFile(path), DocumentText(workbook));
}

TEST(SaveToFileTest, NoSheetLeavesFilesAlone) {
  TempFolder folder;
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  const std::string existing = folder.File("existing.xml");
  WriteFile(existing, "keep me");
  // The selection has to be checked before the file is opened, since opening it for writing would
  // already have emptied it.
  EXPECT_EQ(SaveSpreadsheetMLToFile(workbook, existing, {7}), 2);
  EXPECT_EQ(ReadFile(existing), "keep me");

  const std::string missing = folder.File("missing.xml");
  TKelvane empty;
  EXPECT_EQ(SaveSpreadsheetMLToFile(empty, missing), 2);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SaveToFileTest, FileThatCannotBeCreated) {
  TempFolder folder;
  TKelvane workbook;
  OneEmptySheet(workbook, 0);
  // Status 1 means that the file could not be opened. Missing parent folders are not created.
  EXPECT_EQ(SaveSpreadsheetMLToFile(workbook, folder.File("no/such/folder.xml")), 1);
  EXPECT_EQ(SaveSpreadsheetMLToFile(workbook, folder.File("")), 1);  // a folder
}

TEST(SaveToFileTest, FailedWriteIsNotReportedAsSuccess) {
  // On Linux this device opens normally but fails writes with "no space left", which separates a
  // write error from the open error tested above.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TKelvane small;
  OneEmptySheet(small, 0);
  // The whole document fits the file buffer: the failure shows when the file is closed.
  try {
    (void)SaveSpreadsheetMLToFile(small, "/dev/full");
    // Reached only if the save returns normally. The try block stands in for EXPECT_THROW because
    // the message has to be examined too: it must name the file.
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
  }
  TKelvane large;
  LargeSheet(large);
  // This document is written in several chunks, so the error may come before the close. The test
  // therefore asks only for std::runtime_error or a type derived from it.
  EXPECT_THROW((void)SaveSpreadsheetMLToFile(large, "/dev/full"), std::runtime_error);
}

// Whole documents compared byte for byte with files kept in the tests. With
// KELVANE_UPDATE_GOLDEN set, the files are rewritten instead (to be reviewed before commit).
class GoldenTest : public testing::TestWithParam<const char*> {};

TEST_P(GoldenTest, MatchesStoredDocument) {
  ScopedTimeZone zone("UTC0");
  const std::string name = GetParam();
  TKelvane workbook;
  std::vector<int32_t> indexes;
  std::vector<std::string> names;
  std::string codePage = "UTF-8";
  std::string bom;
  // The file name selects the workbook. Any name not tested here falls into the last branch, so a
  // new golden file needs a branch of its own.
  if (name == "minimal.xml") {
    OneEmptySheet(workbook, DateTimeOf(2011, 3, 5, 14, 7, 9));
  } else if (name == "rich.xml") {
    test::BuildRichWorkbook(workbook);
    workbook.DocumentProperties().SetCreated(DateTimeOf(2012, 1, 1, 9, 5, 3));
  } else {  // selection.xml: a sheet twice, given names, no encoding, a byte-order mark
    test::BuildRichWorkbook(workbook);
    workbook.DocumentProperties().SetCreated(DateTimeOf(2020, 2, 29, 23, 59, 59));
    // Two copies but one name: the first is called "list" and the second keeps the name of the
    // sheet.
    indexes = {1, 1};
    names = {"list"};
    codePage = "";
    bom = "\xEF\xBB\xBF";
  }
  TMemoryStream stream;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, indexes, names, {}, codePage, bom), 0);
  const std::string path = std::string(KELVANE_TEST_DATA_DIR) + "/" + name;
  // After an update the file is read back and compared like any other, so an updating run also
  // passes through the checks below.
  if (std::getenv("KELVANE_UPDATE_GOLDEN") != nullptr) WriteFile(path, std::string(stream.Bytes()));
  const std::string expected = ReadFile(path);
  ASSERT_FALSE(expected.empty()) << path;
  EXPECT_EQ(std::string(stream.Bytes()), expected);
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenTest,
                         testing::Values("minimal.xml", "rich.xml", "selection.xml"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "minimal.xml" is cut at the dot to "minimal".
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace kelvane
