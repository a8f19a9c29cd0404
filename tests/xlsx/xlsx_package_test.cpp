// The package: its entries, their content types and relationships, well-formed parts, the
// entry points' statuses, sheet selection and all-or-nothing file handling.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "tests/support/testsupport.h"
#include "xlsx_test_support.h"

namespace kelvane {
namespace {

using namespace xlsxtest;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The values of attribute name in text, in order.
std::vector<std::string> AttributeValues(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  // The leading space and the closing =" make the match exact: "Target" does not find TargetMode,
  // and "Name" would not find PartName. Values are returned as they stand in the XML, with
  // references such as &amp; still in place.
  const std::string marker = " " + name + "=\"";
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    values.push_back(text.substr(start, text.find('"', start) - start));
  }
  return values;
}

TEST(XLSXPackage, EntriesInOrderEachWellFormed) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const TKPackage package = SavedPackage(workbook);
  // The comparison covers the order of the entries too. Only the first sheet brings relationships,
  // comments and a VML drawing, and these follow directly after it, before the second sheet.
  EXPECT_EQ(package.names, (std::vector<std::string>{
                               "[Content_Types].xml", "_rels/.rels", "docProps/app.xml",
                               "docProps/core.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                               "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                               "xl/worksheets/_rels/sheet1.xml.rels", "xl/comments1.xml",
                               "xl/drawings/vmlDrawing1.vml", "xl/worksheets/sheet2.xml"}));
  for (const auto& [name, bytes] : package.parts) {
    EXPECT_EQ(WellFormednessError(bytes), "") << name;
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the part.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n", 0),
              0u)
        << name;
  }
}

TEST(XLSXPackage, EveryPartHasItsContentTypeAndEveryRelationshipItsTarget) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const TKPackage package = SavedPackage(workbook);
  const std::string& types = package.Part("[Content_Types].xml");
  std::set<std::string> typed;
  for (const std::string& part : AttributeValues(types, "PartName"))
    typed.insert(part.substr(1));
  const std::vector<std::string> extensions = AttributeValues(types, "Extension");
  for (const std::string& name : package.names) {
    const std::string extension = name.substr(name.rfind('.') + 1);
    const bool byDefault =
        std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
    // An .xml part needs an Override of its own, because the default for that extension says no
    // more than application/xml. Parts with other extensions may rely on their default, and the
    // listing itself is not typed.
    EXPECT_TRUE(typed.count(name) || (byDefault && extension != "xml") ||
                name == "[Content_Types].xml")
        << name;
  }
  // The other direction: an Override must not name a part that is absent from the package.
  for (const std::string& part : typed)
    EXPECT_TRUE(package.parts.count(part)) << part;
  const struct {
    const char* relationships;
    const char* base;
  } sources[] = {{"_rels/.rels", ""},
                 {"xl/_rels/workbook.xml.rels", "xl/"},
                 {"xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/"}};
  for (const auto& source : sources) {
    const std::string& rels = package.Part(source.relationships);
    const std::vector<std::string> targets = AttributeValues(rels, "Target");
    const std::vector<std::string> modes = AttributeValues(rels, "TargetMode");
    ASSERT_FALSE(targets.empty()) << source.relationships;
    for (const std::string& target : targets) {
      // A web address is an external target and has no entry in the package.
      if (target.rfind("https:", 0) == 0) continue;
      std::string path = std::string(source.base) + target;
      // Resolves one "..": "xl/worksheets/../comments1.xml" has "/../" at 13, the slash before it
      // is at 2, and "xl/" joined with the rest gives "xl/comments1.xml". A second ".." in the
      // same target would remain.
      if (path.find("/../") != std::string::npos)
        path = path.substr(0, path.rfind('/', path.find("/../") - 1) + 1) +
               path.substr(path.find("/../") + 4);
      EXPECT_TRUE(package.parts.count(path)) << source.relationships << ": " << target;
    }
    // Only the sheet's relationships hold an external link, hence a single TargetMode there and
    // none in the other two sources.
    EXPECT_EQ(modes.size(), std::string(source.base) == "xl/worksheets/" ? 1u : 0u);
  }
  EXPECT_NE(package.Part("xl/worksheets/_rels/sheet1.xml.rels")
                .find("Target=\"https://example.org/a?b=1&amp;c=2\" TargetMode=\"External\""),
            std::string::npos);
}

TEST(XLSXPackage, DocumentPropertiesInUTC) {
  // In the POSIX notation CET-1 lies one hour ahead of UTC, so 03:04:05 local time is 02:04:05Z.
  // With a zone equal to UTC, a missing conversion would go unnoticed.
  testsupport::ScopedTimeZone zone("CET-1");
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  const TKPackage package = SavedPackage(workbook);
  const std::string& core = package.Part("docProps/core.xml");
  for (const char* part :
       {"<dc:creator>Ann Author</dc:creator>", "<cp:lastModifiedBy>Bob Last</cp:lastModifiedBy>",
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2026-01-02T02:04:05Z"})
    EXPECT_NE(core.find(part), std::string::npos) << part << "\n" << core;
  const std::string& app = package.Part("docProps/app.xml");
  for (const char* part :
       {"<Company>Kelvane &amp; Co</Company>", "<AppVersion>11.9999</AppVersion>",
        "<vt:lpstr>Report</vt:lpstr><vt:lpstr>Data &amp; &lt;more&gt;</vt:lpstr>"})
    EXPECT_NE(app.find(part), std::string::npos) << part << "\n" << app;
  // A version the format cannot hold is left out.
  workbook.DocumentProperties().SetVersion("1.2.3");
  EXPECT_EQ(SavedPackage(workbook).Part("docProps/app.xml").find("AppVersion"), std::string::npos);
}

TEST(XLSXPackage, SheetSelectionAndNaming) {
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  // No indexes select all sheets. Of {1, 7, 1}, 7 does not exist and is skipped, while the
  // repeated 1 writes the sheet twice, the second time with "(1)" added to keep names distinct.
  // sheetId and r:id count the written sheets, not their places in the workbook. A given name
  // replaces the sheet's own and has refused characters replaced as well.
  const struct {
    std::vector<int32_t> indexes;
    std::vector<std::string> names;
    const char* sheets;
  } cases[] = {
      {{},
       {},
       "<sheet name=\"Report\" sheetId=\"1\" r:id=\"rId1\"/>"
       "<sheet name=\"Data &amp; &lt;more&gt;\" sheetId=\"2\" r:id=\"rId2\"/>"},
      {{1, 7, 1},
       {},
       "<sheet name=\"Data &amp; &lt;more&gt;\" sheetId=\"1\" r:id=\"rId1\"/>"
       "<sheet name=\"Data &amp; &lt;more&gt;(1)\" sheetId=\"2\" r:id=\"rId2\"/>"},
      {{0}, {"Given?"}, "<sheet name=\"Given_\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"},
  };
  for (const auto& c : cases) {
    const TKPackage package = SavedPackage(workbook, c.indexes, c.names);
    EXPECT_NE(package.Part("xl/workbook.xml").find(c.sheets), std::string::npos)
        << package.Part("xl/workbook.xml");
  }
}

TEST(XLSXPackage, NoSheetSelectedWritesNothing) {
  TempFolder folder;
  const std::string file = folder.File("kept.xlsx");
  WriteFile(file, "old bytes");
  TKelvane workbook;
  // Status 2 means that no sheet was left to write: first the workbook has none, then the only
  // index given lies outside it. The existing file must survive both.
  EXPECT_EQ(SaveXLSXToFile(workbook, file), 2);
  workbook.Sheets().SetCount(1);
  EXPECT_EQ(SaveXLSXToFile(workbook, file, {3}), 2);
  EXPECT_EQ(ReadFile(file), "old bytes");
  EXPECT_EQ(SaveXLSXToFile(workbook, folder.File("new.xlsx"), {-1}), 2);
  struct stat info;
  // stat fails when the file does not exist, so the refused save must not have created it.
  EXPECT_NE(stat(folder.File("new.xlsx").c_str(), &info), 0);
  TMemoryStream stream;
  EXPECT_EQ(SaveXLSXToStream(workbook, &stream, {5}), 2);
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_EQ(SaveXLSXToStream(workbook, nullptr), 0);
}

// The format's grid is 16,384 columns by 1,048,576 rows: a sheet that fills it is written,
// a larger one is refused before a file is created or touched or a byte is written.
TEST(XLSXPackage, SheetsLargerThanTheGridAreRefusedBeforeAnythingIsWritten) {
  TempFolder folder;
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  FillGridWideSheet(*workbook.Sheets().Sheet(0), "Wide");
  TKSheet& tall = *workbook.Sheets().Sheet(1);
  tall.SetName("Tall");
  tall.SetColumnCount(1);
  tall.SetRowCount(1048576);
  tall.Cell(0, 1048575)->SetData("bottom");
  const TKPackage full = SavedPackage(workbook);
  const std::string& wideXml = full.Part("xl/worksheets/sheet1.xml");
  // XFD is the last column: 24 * 676 + 6 * 26 + 4 = 16384.
  EXPECT_NE(wideXml.find("<dimension ref=\"A1:XFD2\"/>"), std::string::npos);
  EXPECT_NE(wideXml.find("<c r=\"XFD2\" t=\"s\">"), std::string::npos);
  const std::string& tallXml = full.Part("xl/worksheets/sheet2.xml");
  EXPECT_NE(tallXml.find("<dimension ref=\"A1:A1048576\"/>"), std::string::npos);
  EXPECT_NE(tallXml.find("<c r=\"A1048576\" t=\"s\">"), std::string::npos);

  // Each case exceeds the grid by one in a single direction while the other sheet stays within it,
  // so the message must name the right sheet.
  const struct {
    int32_t sheet;
    int32_t columns;
    int32_t rows;
    const char* message;
  } cases[] = {
      {0, 16385, 2,
       "sheet 'Wide' has 16385 columns and 2 rows; an .xlsx sheet holds at most 16384 columns "
       "and 1048576 rows"},
      {1, 1, 1048577,
       "sheet 'Tall' has 1 columns and 1048577 rows; an .xlsx sheet holds at most 16384 columns "
       "and 1048576 rows"},
  };
  const std::string file = folder.File("kept.xlsx");
  WriteFile(file, "old bytes");
  for (const auto& c : cases) {
    TKSheet& sheet = *workbook.Sheets().Sheet(c.sheet);
    sheet.SetColumnCount(c.columns);
    sheet.SetRowCount(c.rows);
    // The exception is caught by hand because its text is compared too; a save that returns
    // normally is reported as a failure.
    try {
      (void)SaveXLSXToFile(workbook, file);
      ADD_FAILURE() << c.message;
    } catch (const EKelvaneError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(ReadFile(file), "old bytes");
    EXPECT_THROW((void)SaveXLSXToFile(workbook, folder.File("new.xlsx")), EKelvaneError);
    EXPECT_FALSE(std::filesystem::exists(folder.File("new.xlsx")));
    TMemoryStream stream;
    EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream), EKelvaneError);
    EXPECT_EQ(stream.Size(), 0u);
    // Only the selected sheets count.
    EXPECT_EQ(SaveXLSXToStream(workbook, &stream, {1 - c.sheet}), 0);
    // Puts the sheet back to the largest allowed size. Otherwise the next case would still find
    // this one too large, and its save of the other sheet alone would fail.
    sheet.SetColumnCount(c.sheet == 0 ? 16384 : 1);
    sheet.SetRowCount(c.sheet == 0 ? 2 : 1048576);
  }
}

// Bytes that are no UTF-8 would make a part unreadable: each ill-formed piece is U+FFFD, in
// texts, comments and sheet names alike, and names that become equal so are told apart.
// A code page name that cannot stand in the declaration is refused before anything is written.
TEST(XLSXPackage, TextThatIsNoUTF8IsRepairedAndBadCodePagesRefused) {
  const std::string kFFFD = "\xEF\xBF\xBD";
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  for (int32_t i = 0; i < 2; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    // Two different bad bytes become the same U+FFFD, so the names collide only after the repair;
    // the check for duplicates has to come after it.
    sheet.SetName(i == 0 ? "N\xFF" : "N\xFE");
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
  }
  TKCell& cell = *workbook.Sheets().Sheet(0)->Cell(0, 0);
  // The second bad byte stands directly before a closing tag: \xC3 announces a two-byte character,
  // but the "<" after it must not be swallowed, or the markup would break.
  cell.SetData("bad \xFF text <B>and \xC3</B>");
  cell.SetComment("note \xC3 x");
  cell.SetShowComment(true);
  const TKPackage package = SavedPackage(workbook);
  for (const auto& [name, bytes] : package.parts)
    EXPECT_EQ(WellFormednessError(bytes), "") << name;
  EXPECT_NE(package.Part("xl/workbook.xml").find("name=\"N" + kFFFD + "\""), std::string::npos);
  EXPECT_NE(package.Part("xl/workbook.xml").find("name=\"N" + kFFFD + "(1)\""), std::string::npos);
  // The searched text ends where the bold markup begins.
  EXPECT_NE(package.Part("xl/sharedStrings.xml").find("bad " + kFFFD + " text "),
            std::string::npos);
  EXPECT_NE(package.Part("xl/comments1.xml").find("note " + kFFFD + " x"), std::string::npos);

  TempFolder folder;
  const std::string file = folder.File("kept.xlsx");
  WriteFile(file, "old bytes");
  // A quote would end the encoding attribute early, "?>" would end the declaration itself, and a
  // blank is no name at all.
  for (const char* name : {"a\"b", "utf-8?>", " "}) {
    SCOPED_TRACE(name);
    EXPECT_THROW((void)SaveXLSXToFile(workbook, file, {}, {}, {}, name), EKelvaneError);
    EXPECT_EQ(ReadFile(file), "old bytes");
    TMemoryStream stream;
    EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream, {}, {}, {}, name), EKelvaneError);
    EXPECT_EQ(stream.Size(), 0u);
  }
}

TEST(XLSXPackage, FileAndStreamHoldTheSameParts) {
  TempFolder folder;
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  ASSERT_EQ(SaveXLSXToFile(workbook, folder.File("book.xlsx")), 0);
  const TKPackage file = ReadPackage(folder.File("book.xlsx"));
  const TKPackage stream = SavedPackage(workbook);
  // The names are compared as a list, so both ways of saving must also agree on the order of the
  // entries.
  EXPECT_EQ(file.names, stream.names);
  EXPECT_EQ(file.parts, stream.parts);
}

// A stream that takes the first limit bytes and then fails.
class TKFailingStream : public TStream {
 public:
  explicit TKFailingStream(std::size_t limit) : limit_(limit) {}
  std::size_t Write(const void* /*buffer*/, std::size_t count) override {
    // written_ never exceeds limit_, so the subtraction cannot wrap. With a limit of 100, two
    // writes of 64 bytes take 64 and then 36, and later ones take 0. Failure shows only as a count
    // smaller than the one asked for; nothing is thrown here.
    const std::size_t taken = std::min(count, limit_ - written_);
    written_ += taken;
    return taken;
  }

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
};

TEST(XLSXPackage, FailuresRaiseAndLeaveExistingFilesAlone) {
  TempFolder folder;
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  // Status 1 stands for a target folder that does not exist; the save must not create it.
  EXPECT_EQ(SaveXLSXToFile(workbook, folder.File("missing/book.xlsx")), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
  const std::string file = folder.File("book.xlsx");
  WriteFile(file, "old bytes");
  // Without write permission no entry can be created or replaced in the folder, though an existing
  // file could still be opened and overwritten. The exception expected below thus depends on the
  // save going through a new file in the same folder and not writing into the old one.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0500), 0);
  // Root may write anyway; the check only holds where the folder really refuses.
  if (access(folder.Path().c_str(), W_OK) != 0) {
    EXPECT_THROW((void)SaveXLSXToFile(workbook, file), EFileError);
    EXPECT_EQ(ReadFile(file), "old bytes");
  }
  // Gives the permission back, since the files in the folder could not be removed without it.
  chmod(folder.Path().c_str(), 0700);
  // The package is longer than 100 bytes, so the stream gives out in the middle of writing; the
  // short count must surface as EWriteError.
  TKFailingStream stream(100);
  EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream), EWriteError);
}

TEST(XLSXPackage, LargeSheetsSpanManyDeflateBlocks) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(4);
  sheet.SetRowCount(20000);
  // Column 2 is left empty on purpose: the last row is expected to go from B20000 straight to
  // D20000, without a cell for C.
  for (int32_t r = 0; r < 20000; ++r) {
    sheet.Cell(0, r)->SetData(std::to_string(r));
    sheet.Cell(0, r)->SetCellType(KLNumber);
    sheet.Cell(1, r)->SetData("text " + std::to_string(r % 1000));
    sheet.Cell(3, r)->SetData("unique " + std::to_string(r));
  }
  const TKPackage package = SavedPackage(workbook);
  const std::string& xml = package.Part("xl/worksheets/sheet1.xml");
  // More than 2 MiB, that is over 100 bytes for each of the 20,000 rows.
  EXPECT_GT(xml.size(), std::size_t{2} << 20);
  EXPECT_EQ(WellFormednessError(xml), "");
  // Strings are numbered by first use, row by row. The first 1000 rows add two each, so "text 999"
  // gets 2 * 999 = 1998. From then on only the unique text is new, so the last one gets 2000 +
  // 18999 = 20999. The number 19999 stands in the cell itself.
  EXPECT_NE(xml.find("<row r=\"20000\"><c r=\"A20000\"><v>19999</v></c><c r=\"B20000\" t=\"s\">"
                     "<v>1998</v></c><c r=\"D20000\" t=\"s\"><v>20999</v></c></row>"),
            std::string::npos);
  // Two texts in each of 20,000 rows make 40,000 uses; 1000 repeated and 20,000 unique texts make
  // 21,000 entries.
  EXPECT_NE(package.Part("xl/sharedStrings.xml").find("count=\"40000\" uniqueCount=\"21000\""),
            std::string::npos);
}

}  // namespace
}  // namespace kelvane
