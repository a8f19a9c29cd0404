// A sheet whose rows lie in one stretch of storage is read by the writers straight from it;
// one whose columns were added to existing rows, a stretch per addition, is read cell by
// cell. Both must give the same files.
#include <gtest/gtest.h>

#include <kelvane/kelvane.h>

#include <map>
#include <string>

#include "tests/support/featureworkbook.h"
#include "tests/support/rowsourcecopy.h"
#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// model again, each sheet's columns added one at a time to rows that already exist.
void CopyWithSplitRows(const TKelvane& model, TKelvane& copy) {
  testsupport::CopyWorkbookSettings(model, copy);
  copy.Sheets().SetCount(model.Sheets().Count());
  for (int32_t i = 0; i < copy.Sheets().Count(); ++i) {
    const TKSheet& source = *model.Sheets().Sheet(i);
    TKSheet& sheet = *copy.Sheets().Sheet(i);
    sheet.SetRowCount(source.RowCount());
    for (int32_t c = 1; c <= source.ColumnCount(); ++c)
      sheet.SetColumnCount(c);
    sheet.Assign(&source);
    if (sheet.ColumnCount() > 1 && sheet.RowCount() > 0) {
      ASSERT_EQ(sheet.RowCells(0), nullptr) << "the rows are not split";
    }
  }
}

class SplitRows : public testing::TestWithParam<void (*)(TKelvane&)> {
 protected:
  void SetUp() override {
    GetParam()(model_);
    CopyWithSplitRows(model_, split_);
    ASSERT_NE(model_.Sheets().Sheet(0)->RowCells(0), nullptr);
  }
  TKelvane model_;
  TKelvane split_;
};

TEST_P(SplitRows, SpreadsheetMLIsByteIdentical) {
  TMemoryStream whole;
  TMemoryStream split;
  ASSERT_EQ(SaveSpreadsheetMLToStream(model_, &whole), 0);
  ASSERT_EQ(SaveSpreadsheetMLToStream(split_, &split), 0);
  EXPECT_EQ(split.Bytes(), whole.Bytes());
}

TEST_P(SplitRows, ODSContentIsByteIdentical) {
  TempFolder whole;
  TempFolder split;
  ASSERT_EQ(SaveODSToFolder(model_, whole.Path()), 0);
  ASSERT_EQ(SaveODSToFolder(split_, split.Path()), 0);
  for (const std::string name : {"content.xml", "styles.xml"})
    EXPECT_EQ(ReadFile(split.File(name)), ReadFile(whole.File(name))) << name;
}

TEST_P(SplitRows, XLSXPartsAreByteIdentical) {
  const xlsxtest::TKPackage whole = xlsxtest::SavedPackage(model_);
  const xlsxtest::TKPackage split = xlsxtest::SavedPackage(split_);
  EXPECT_EQ(split.names, whole.names);
  for (const auto& [name, bytes] : whole.parts)
    EXPECT_EQ(split.Part(name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Workbooks, SplitRows,
                         testing::Values(&testsupport::BuildFeatureWorkbook,
                                         &xlsxtest::BuildFeatureWorkbook));

}  // namespace
}  // namespace kelvane
