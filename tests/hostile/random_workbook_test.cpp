// Random workbooks through every writer: every document well-formed, and every manifest,
// content-type and relationship entry naming a part of the package.
#include <gtest/gtest.h>

#include <string>

#include "hostile_support.h"
#include "packagecheck.h"
#include "randomworkbook.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using hostile::BuildRandomWorkbook;
using hostile::SpreadsheetMLOf;
using hostile::StreamedRandomCopy;
using hostile::XMLError;

// Seeds 0 to 149, each checked twice, as built and as a streamed copy, so a full run saves 300
// workbooks in three formats.
constexpr uint64_t kWorkbooks = 150;

// A failed ASSERT_EQ ends this function but not the test that called it, so the caller has to ask
// HasFailure() afterwards. A failed well-formedness check does not stop the checks after it.
void ExpectSound(const TKelvane& workbook, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(XMLError(SpreadsheetMLOf(workbook)), "") << "SpreadsheetML";

  testsupport::TempFolder folder;
  ASSERT_EQ(SaveODSToFile(workbook, folder.File("book.ods")), 0);
  for (const std::string& fault :
       hostile::ODSPackageFaults(xlsxtest::ReadPackage(folder.File("book.ods"))))
    ADD_FAILURE() << "ODS: " << fault;

  TMemoryStream xlsx;
  ASSERT_EQ(SaveXLSXToStream(workbook, &xlsx), 0);
  for (const std::string& fault :
       hostile::XLSXPackageFaults(xlsxtest::ReadPackageBytes(std::string(xlsx.Bytes()))))
    ADD_FAILURE() << ".xlsx: " << fault;
}

TEST(RandomWorkbooks, EveryDocumentIsWellFormedAndEveryEntryNamesAPart) {
  for (uint64_t seed = 0; seed < kWorkbooks; ++seed) {
    TKelvane workbook;
    BuildRandomWorkbook(workbook, seed);
    ExpectSound(workbook, "seed " + std::to_string(seed));
    // The streamed copy is checked even when the original failed, so one report shows whether both
    // are affected.
    TKelvane streamed;
    StreamedRandomCopy(workbook, streamed);
    ExpectSound(streamed, "seed " + std::to_string(seed) + ", streamed");
    if (HasFailure()) return;  // one workbook's report is enough
  }
}

}  // namespace
}  // namespace kelvane
