// Every writer reads a row-source sheet once, in order, and writes what it writes for an
// ordinary sheet with the same contents.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/support/featureworkbook.h"
#include "tests/support/readers.h"
#include "tests/support/rowsourcecopy.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::CopyingRowSource;
using testsupport::ReadFile;
using testsupport::StreamedCopy;
using testsupport::TempFolder;

// The status check does not stop the test, so a failed save still returns whatever reached the
// stream, and the caller's comparison then reports a second failure.
std::string SpreadsheetML(const TKelvane& workbook) {
  TMemoryStream stream;
  EXPECT_EQ(SaveSpreadsheetMLToStream(workbook, &stream), 0);
  return std::string(stream.Bytes());
}

// content.xml and styles.xml of the ODS folder save.
std::map<std::string, std::string> ODSMembers(const TKelvane& workbook) {
  // Both members are read into strings while the folder object is still alive, so the returned map
  // does not depend on the files.
  TempFolder folder;
  EXPECT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  return {{"content.xml", ReadFile(folder.File("content.xml"))},
          {"styles.xml", ReadFile(folder.File("styles.xml"))}};
}

// Call this after the save whose reads are to be counted. ASSERT_EQ returns from this helper
// alone: the first row not filled exactly once ends the check, sources after it included, and the
// test itself runs on.
void ExpectEachRowReadOnce(const std::vector<CopyingRowSource*>& sources) {
  for (const CopyingRowSource* source : sources) {
    EXPECT_EQ(source->Restarts(), 0);
    for (std::size_t r = 0; r < source->Fills().size(); ++r)
      ASSERT_EQ(source->Fills()[r], 1) << "row " << r;
  }
}

// A fresh streamed copy per save: the sources read their rows only once.
class StreamedFeatures : public testing::TestWithParam<void (*)(TKelvane&)> {
 protected:
  void SetUp() override { GetParam()(model_); }
  // Builds a new workbook from model_ and points sources_ at its row sources, dropping the
  // pointers to those of an earlier copy. Take all the copies you need with that in mind: sources_
  // describes the latest one.
  TKelvane& Copy(bool restartable = false) {
    copies_.push_back(std::make_unique<TKelvane>());
    sources_ = StreamedCopy(model_, *copies_.back(), restartable);
    return *copies_.back();
  }

  TKelvane model_;
  // Held by pointer so that the reference returned by Copy stays valid when the vector grows, and
  // kept until the test ends because sources_ is still inspected after the save.
  std::vector<std::unique_ptr<TKelvane>> copies_;
  std::vector<CopyingRowSource*> sources_;
};

TEST_P(StreamedFeatures, SpreadsheetMLIsByteIdentical) {
  const std::string ordinary = SpreadsheetML(model_);
  EXPECT_EQ(SpreadsheetML(Copy()), ordinary);
  ExpectEachRowReadOnce(sources_);
}

TEST_P(StreamedFeatures, ODSContentAndStylesAreByteIdentical) {
  const auto ordinary = ODSMembers(model_);
  // The copy cannot restart, so a writer that went over the rows a second time, say once for
  // styles and once for content, would be caught here.
  const auto streamed = ODSMembers(Copy());
  EXPECT_EQ(streamed.at("content.xml"), ordinary.at("content.xml"));
  EXPECT_EQ(streamed.at("styles.xml"), ordinary.at("styles.xml"));
  ExpectEachRowReadOnce(sources_);
}

// Compares the member list and then the unpacked bytes of three members, rather than the two
// archives as whole files.
TEST_P(StreamedFeatures, ODSPackageMembersAreByteIdentical) {
  TempFolder folder;
  ASSERT_EQ(SaveODSToFile(model_, folder.File("ordinary.ods")), 0);
  ASSERT_EQ(SaveODSToFile(Copy(), folder.File("streamed.ods")), 0);
  ExpectEachRowReadOnce(sources_);
  const xlsxtest::TKPackage ordinary = xlsxtest::ReadPackage(folder.File("ordinary.ods"));
  const xlsxtest::TKPackage streamed = xlsxtest::ReadPackage(folder.File("streamed.ods"));
  EXPECT_EQ(streamed.names, ordinary.names);
  for (const std::string name : {"content.xml", "styles.xml", "META-INF/manifest.xml"})
    EXPECT_EQ(streamed.Part(name), ordinary.Part(name)) << name;
}

TEST_P(StreamedFeatures, XLSXPartsAreByteIdentical) {
  const xlsxtest::TKPackage ordinary = xlsxtest::SavedPackage(model_);
  const xlsxtest::TKPackage streamed = xlsxtest::SavedPackage(Copy());
  ExpectEachRowReadOnce(sources_);
  EXPECT_EQ(streamed.names, ordinary.names);
  // Walking the parts of the ordinary package is enough, since the names compared above already
  // show a part that just one of the two has.
  for (const auto& [name, bytes] : ordinary.parts)
    EXPECT_EQ(streamed.Part(name), bytes) << name;
}

// The copy is saved three times, twice as SpreadsheetML and once as ODS. The first save reads the
// sources as they come and the other two restart them, hence 2 restarts; saving model_ does not
// touch sources_.
TEST_P(StreamedFeatures, ARestartingSourceIsWrittenAgainByEveryWriter) {
  TKelvane& copy = Copy(true);
  const std::string first = SpreadsheetML(copy);
  EXPECT_EQ(SpreadsheetML(copy), first);
  EXPECT_EQ(ODSMembers(copy).at("content.xml"), ODSMembers(model_).at("content.xml"));
  for (const CopyingRowSource* source : sources_)
    EXPECT_EQ(source->Restarts(), 2) << "one restart per save after the first";
}

TEST_P(StreamedFeatures, ASecondSaveOfASourceThatCannotRestartFailsClearly) {
  TKelvane& copy = Copy(false);
  // Uses up the rows. The text is dropped, but the status check inside the helper still requires
  // this first save to succeed.
  SpreadsheetML(copy);
  TMemoryStream stream;
  // The failure must arrive as an exception, not as a status, and from each of the three formats.
  // What the stream holds afterwards is not checked.
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(copy, &stream), ERowSourceError);
  EXPECT_THROW((void)SaveXLSXToStream(copy, &stream), ERowSourceError);
  TempFolder folder;
  EXPECT_THROW((void)SaveODSToFolder(copy, folder.Path()), ERowSourceError);
}

// Two builders times six tests gives twelve runs, each with a model built anew in SetUp.
INSTANTIATE_TEST_SUITE_P(Workbooks, StreamedFeatures,
                         testing::Values(&testsupport::BuildFeatureWorkbook,
                                         &xlsxtest::BuildFeatureWorkbook));

// Many rows of every kind of value, marked-up text in several forms, comments, links, dates
// with and without a time, sizes and breaks, between two ordinary sheets.
void BuildLargeWorkbook(TKelvane& workbook) {
  workbook.Styles().SetCount(2);
  workbook.Styles().Items(0).Font().SetStyle(TFontStyles{fsBold});
  workbook.Styles().Items(1).SetNumberFormat("0.00");
  workbook.Sheets().SetCount(3);
  const char* names[] = {"Before", "Rows", "After"};
  for (int32_t s = 0; s < 3; ++s) {
    TKSheet& sheet = *workbook.Sheets().Sheet(s);
    sheet.SetName(names[s]);
    sheet.SetColumnCount(6);
    // The middle sheet has 1500 rows and its neighbours 4, so state carried over from one sheet to
    // the next would show in "After".
    sheet.SetRowCount(s == 1 ? 1500 : 4);
    sheet.SetColumnWidths(1, 90);
    for (int32_t r = 0; r < sheet.RowCount(); ++r) {
      // Rows 3, 10, 17 and so on get a height of 20, 21 or 22: row 10 gets 21, as 10 % 3 is 1.
      if (r % 7 == 3) sheet.SetRowHeights(r, 20 + r % 3);
      // Breaks fall on rows 499, 999 and 1499, the last being the final row of the middle sheet;
      // the four-row sheets get none.
      if (r % 500 == 499) sheet.Rows(r)->SetPageBreak(true);
      // std::to_string writes a double with six decimals, so row 3 holds "3.750000" and the number
      // format of style 1 has digits to cut.
      sheet.Cell(0, r)->SetData(std::to_string(r * 1.25));
      sheet.Cell(0, r)->SetCellType(KLNumber);
      sheet.Cell(0, r)->SetCellStyle(1);
      const std::string tags[] = {"<B>bold</B> " + std::to_string(r), "<I>it</I> &amp; <U>u</U>",
                                  "plain " + std::to_string(r % 10), "R&D <S>x</S>"};
      // Adding s shifts the cycle from sheet to sheet: row 0 is bold text in "Before", italic and
      // underlined in "Rows", and plain in "After".
      sheet.Cell(1, r)->SetData(tags[(r + s) % 4]);
      TKCell& date = *sheet.Cell(2, r);
      date.SetCellType(KLDateTime);
      date.SetData(r % 2 == 0 ? "2026-03-09" : "2026-03-09T14:30:15");
      if (r % 3 == 0) date.SetCellStyle(0);
      sheet.Cell(3, r)->SetCellType(KLBoolean);
      sheet.Cell(3, r)->SetData(r % 2 == 0 ? "TRUE" : "0");
      // True for 16 rows of the middle sheet, 5, 102 and so on to 1460, and for none of the small
      // sheets. As 97 is odd, the author alternates: "Bo" at row 5, "Ann" at row 102.
      if (r % 97 == 5) {
        sheet.Cell(4, r)->SetComment("note <B>" + std::to_string(r) + "</B>");
        sheet.Cell(4, r)->SetCommentAuthor(r % 2 == 0 ? "Ann" : "Bo");
        sheet.Cell(4, r)->SetShowComment(true);
        sheet.Cell(5, r)->SetData("link " + std::to_string(r));
        sheet.Cell(5, r)->SetHRef("https://example.org/" + std::to_string(r));
      }
    }
    // Columns 4 and 5 are first filled at row 5, so this merge at the top covers cells without
    // data.
    sheet.MergeCells().AddRectXY(4, 0, 5, 1);
  }
}

class StreamedLarge : public testing::Test {
 protected:
  void SetUp() override { BuildLargeWorkbook(model_); }
  // The ending of the name picks the writer: ".ods" saves ODS and anything else XLSX. The path
  // comes back even if the save failed.
  std::string Save(const TKelvane& workbook, const std::string& name) {
    const std::string path = folder_.File(name);
    const int status =
        name.ends_with(".ods") ? SaveODSToFile(workbook, path) : SaveXLSXToFile(workbook, path);
    EXPECT_EQ(status, 0);
    return path;
  }

  TKelvane model_;
  TempFolder folder_;
};

TEST_F(StreamedLarge, SpreadsheetMLIsByteIdentical) {
  TKelvane copy;
  const auto sources = StreamedCopy(model_, copy);
  EXPECT_EQ(SpreadsheetML(copy), SpreadsheetML(model_));
  ExpectEachRowReadOnce(sources);
}

TEST_F(StreamedLarge, ReadersSeeTheSameInODSAndXLSX) {
  using testsupport::Reader;
  for (const std::string format : {".ods", ".xlsx"}) {
    // A new copy for each format, because the check below allows one fill per row and no restart.
    TKelvane copy;
    const auto sources = StreamedCopy(model_, copy);
    const std::string ordinary = Save(model_, "ordinary" + format);
    const std::string streamed = Save(copy, "streamed" + format);
    ExpectEachRowReadOnce(sources);
    std::vector<Reader> readers = {Reader::Pandas, Reader::SheetJS};
    if (format == ".xlsx") readers.push_back(Reader::Openpyxl);
    for (const Reader reader : readers) {
      const auto expected = testsupport::ReadBack(reader, ordinary);
      // Two empty results would compare equal, so the ordinary file must first give more items
      // than the middle sheet has rows.
      EXPECT_GT(expected.size(), 1500u);
      EXPECT_EQ(testsupport::ReadBack(reader, streamed), expected)
          << format << " reader " << static_cast<int>(reader);
    }
  }
}

}  // namespace
}  // namespace kelvane
