// Features no file can hold are refused before any file is touched, with the sheet and the
// range in the message.
#include <gtest/gtest.h>

#include <functional>

#include "tests/features/features_test_support.h"

namespace kelvane {
namespace {

using namespace featuretest;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Drives the writers with a table of faulty sheet features and expects an EKelvaneError with the
// exact message. The fixture applies one row's set to a fresh workbook, then the parameterised
// test saves it over files holding known bytes and checks that these survive. Rows that ODS can
// hold must instead save there with 0. A last test takes the stream route with a sheet renamed by
// the save options.
struct BadCase {
  const char* name;
  std::function<void(TKSheetFeatures&)> set;
  const char* message;  // what() after the sheet's name
  bool odsToo = true;   // refused by the ODS writer as well
};

// Leaves Type alone, so the list cases rely on the default being a list.
TKDataValidation ListOn(const TRect& range, std::vector<std::string> values) {
  TKDataValidation validation;
  validation.Ranges = {range};
  validation.ListValues = std::move(values);
  return validation;
}

const BadCase kCases[] = {
    {"InvertedFilter",
     [](TKSheetFeatures& f) {
       // Ranges are left, top, right, bottom, counted from 0. Right 1 lies before left 3, and the
       // message keeps the corners as given, D1:B6.
       f.AutoFilter.Range = {3, 0, 1, 5};
     },
     "autofilter on D1:B6: the range is inverted (Right < Left or Bottom < Top)"},
    {"FilterOutsideTheSheet",
     [](TKSheetFeatures& f) {
       // Row -1 has no cell name, so the message falls back to the raw numbers.
       f.AutoFilter.Range = {0, -1, 2, 5};
     },
     "autofilter on columns 0-2, rows -1-5: the range reaches outside the sheet"},
    {"CriterionOutsideTheFilter",
     [](TKSheetFeatures& f) {
       f.AutoFilter.Range = {0, 0, 2, 5};
       f.AutoFilter.Criteria.push_back({});
       // The range has columns 0 to 2, which makes 3 the first one past its end.
       f.AutoFilter.Criteria.back().Column = 3;
       f.AutoFilter.Criteria.back().Values = {"x"};
     },
     "autofilter on A1:C6: criterion on column 3 outside the range"},
    {"TwoCriteriaOnAColumn",
     [](TKSheetFeatures& f) {
       f.AutoFilter.Range = {0, 0, 2, 5};
       // The two criteria are identical; sharing a column is enough for the refusal.
       for (int i = 0; i < 2; ++i) {
         f.AutoFilter.Criteria.push_back({});
         f.AutoFilter.Criteria.back().Column = 1;
         f.AutoFilter.Criteria.back().Values = {"x"};
       }
     },
     "autofilter on A1:C6: two criteria on column 1 of the range"},
    {"TopCountOutOfBounds",
     [](TKSheetFeatures& f) {
       f.AutoFilter.Range = {0, 0, 2, 5};
       f.AutoFilter.Criteria.push_back({});
       f.AutoFilter.Criteria.back().Kind = KFTop;
       f.AutoFilter.Criteria.back().Count = 0;
     },
     "autofilter on A1:C6: a top criterion counts 1 to 500"},
    {"ValidationOnNoRange",
     [](TKSheetFeatures& f) {
       // ListOn sets a range, so it has to be cleared again afterwards. With no range left the
       // message has no "on" part.
       f.Validations.push_back(ListOn({0, 0, 0, 0}, {"a"})), f.Validations.back().Ranges.clear();
     },
     "data validation: it covers no range"},
    {"ValidationsSharingACell",
     [](TKSheetFeatures& f) {
       // Both ends of a range are inclusive: these two meet in the single cell C3, and the later
       // validation is the one reported.
       f.Validations.push_back(ListOn({0, 0, 2, 2}, {"a"}));
       f.Validations.push_back(ListOn({2, 2, 4, 4}, {"b"}));
     },
     "data validation on C3:E5: shares cells with the validation on A1:C3"},
    {"ListTooLongForTheFormat",
     [](TKSheetFeatures& f) {
       // 26 values of 10 characters make 260, and the 25 commas between them bring the list to
       // 285.
       f.Validations.push_back(ListOn({0, 0, 0, 9}, std::vector<std::string>(26, "abcdefghij")));
     },
     "data validation on A1:A10: the list is 285 characters long; this format holds 255 (name "
     "the values' cells instead)",
     false},
    {"ListValueWithAComma",
     [](TKSheetFeatures& f) {
       f.Validations.push_back(ListOn({0, 0, 0, 9}, {"a", "b,c"}));
     },
     "data validation on A1:A10: the list value \"b,c\" holds a comma, which this format takes "
     "for a separator",
     false},
    {"BetweenWithOneValue",
     [](TKSheetFeatures& f) {
       TKDataValidation v;
       v.Ranges = {{1, 1, 1, 1}};
       v.Type = KDVWhole;
       v.Formula1 = "1";
       // Operator keeps its default, between, so the empty Formula2 is the missing second value.
       f.Validations.push_back(v);
     },
     "data validation on B2: between takes two values"},
    {"ConditionalFormatOnNoRange",
     [](TKSheetFeatures& f) {
       f.ConditionalFormats.push_back({});
       // The rule is there so that the missing range is what gets reported, not a missing rule.
       f.ConditionalFormats.back().Rules.push_back({});
       f.ConditionalFormats.back().Rules.back().Formula1 = "1";
     },
     "conditional format: it covers no range"},
    {"ConditionalFormatWithoutRules",
     [](TKSheetFeatures& f) {
       f.ConditionalFormats.push_back({{{0, 0, 3, 3}}, {}});
     },
     "conditional format on A1:D4: it has no rule"},
    {"ColourScaleOfOneColour",
     [](TKSheetFeatures& f) {
       TKConditionalRule rule;
       rule.Type = KCFColorScale;
       rule.ScaleColors = {clBlack};
       f.ConditionalFormats.push_back({{{0, 0, 3, 3}}, {rule}});
     },
     "conditional format on A1:D4: a colour scale has two or three colours"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadCase's namespace;
// otherwise a failure prints the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.name;
}

class FeatureCheck : public testing::TestWithParam<BadCase> {
 protected:
  void SetUp() override {
    // ExpectRefused has "Books" in its expected prefix, so the two must change together.
    DataSheet(workbook_).SetName("Books");
    GetParam().set(workbook_.Sheets().Sheet(0)->Features());
  }
  // Runs save, which must raise the case's message, and leaves file as it was.
  void ExpectRefused(const std::function<int()>& save, const std::string& file) {
    // Known content makes a truncated or replaced file visible in the last check.
    WriteFile(file, "old");
    try {
      (void)save();
      // ADD_FAILURE does not leave the function, so the file's content is still checked when save
      // returns normally.
      ADD_FAILURE() << "no error";
    } catch (const EKelvaneError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("sheet \"Books\": ") + GetParam().message);
    }
    EXPECT_EQ(ReadFile(file), "old");
  }
  TKelvane workbook_;
  TempFolder folder_;
};

TEST_P(FeatureCheck, EveryWriterRefusesBeforeTouchingTheFile) {
  ExpectRefused([&] { return SaveXLSXToFile(workbook_, folder_.File("a.xlsx")); },
                folder_.File("a.xlsx"));
  ExpectRefused([&] { return SaveSpreadsheetMLToFile(workbook_, folder_.File("a.xml")); },
                folder_.File("a.xml"));
  if (GetParam().odsToo) {
    ExpectRefused([&] { return SaveODSToFile(workbook_, folder_.File("a.ods")); },
                  folder_.File("a.ods"));
    // The folder save writes several members; content.xml stands for them here.
    ExpectRefused([&] { return SaveODSToFolder(workbook_, folder_.Path() + "/"); },
                  folder_.File("content.xml"));
  } else {
    // Shows that the limit belongs to the other formats: the same list saves as ODS.
    EXPECT_EQ(SaveODSToFile(workbook_, folder_.File("a.ods")), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FeatureCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FeatureCheckNames, TheMessageNamesTheSheetAsItIsWritten) {
  TKelvane workbook;
  DataSheet(workbook).Features().AutoFilter.Range = {3, 0, 1, 5};
  TMemoryStream stream;
  TKSaveOptions options;
  options.SheetNames = {"Renamed"};
  try {
    (void)SaveXLSXToStream(workbook, &stream, options);
    ADD_FAILURE() << "no error";
  } catch (const EKelvaneError& error) {
    // rfind from position 0 gives 0 just when the message starts with this text, so the rest of it
    // is left open.
    EXPECT_EQ(std::string(error.what()).rfind("sheet \"Renamed\": autofilter on D1:B6", 0), 0u)
        << error.what();
  }
  EXPECT_EQ(stream.Bytes().size(), 0u);
}

}  // namespace
}  // namespace kelvane
