/*
 * Checks the autofilter, data validations and conditional formats of the written sheets against
 * what the target format can hold, and raises EKelvaneError at the first breach.
 * CheckSheetFeatures runs one checker per written sheet, and Check takes its features in turn.
 * Ranges are tested before anything else about a feature, because the later rules and messages
 * count on at least one range that is upright and inside the sheet. Messages carry the sheet's
 * written name, the feature and, where there is one, the range.
 */
#include "kelvane/save/detail/featurecheck.h"

#include <string>

#include "kelvane/model/sheetfeatures.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::detail {

namespace {

// Last valid indexes, counted from 0, for a grid of 16,384 columns and 1,048,576 rows.
constexpr int32_t kLastColumn = 16383;
constexpr int32_t kLastRow = 1048575;
constexpr std::size_t kMaxListText = 255;

class TKFeatureChecker {
 public:
  TKFeatureChecker(const TKSheet& sheet, const std::string& name, TKFeatureFormat format)
      : sheet_(sheet), name_(name), format_(format) {}

  void Check() {
    const TKSheetFeatures& features = sheet_.Features();
    // A filter that counts as empty but whose range differs from the default is still checked, so
    // an inverted range raises even without criteria.
    if (!features.AutoFilter.Empty() || features.AutoFilter.Range != TKAutoFilter().Range)
      CheckAutoFilter(features.AutoFilter);
    for (const TKDataValidation& validation : features.Validations)
      CheckValidation(validation);
    // Runs after each validation has passed alone, since Meet gives a meaningful answer only for
    // ranges that are not inverted.
    CheckValidationsApart(features.Validations);
    for (const TKConditionalFormat& format : features.ConditionalFormats)
      CheckConditionalFormat(format);
  }

 private:
  [[noreturn]] void Fail(const std::string& feature, const std::string& range,
                         const std::string& reason) const {
    throw EKelvaneError("sheet \"" + name_ + "\": " + feature + (range.empty() ? "" : " on ") +
                        range + ": " + reason);
  }

  // A range as readable text, also when it is inverted or outside the sheet.
  static std::string Text(const TRect& range) {
    // These numbers are the model's own, counted from 0: Left 0, Right 16384 and rows 0 to 9 read
    // "columns 0-16384, rows 0-9".
    if (range.Left < 0 || range.Top < 0 || range.Right > kLastColumn || range.Bottom > kLastRow)
      return "columns " + std::to_string(range.Left) + "-" + std::to_string(range.Right) +
             ", rows " + std::to_string(range.Top) + "-" + std::to_string(range.Bottom);
    return RangeText(range);
  }

  // Once both tests pass, 0 <= Left <= Right <= 16383, and likewise for the rows, so widths taken
  // from the range are at least 1.
  void CheckRange(const std::string& feature, const TRect& range) const {
    if (range.Left < 0 || range.Top < 0 || range.Right > kLastColumn || range.Bottom > kLastRow)
      Fail(feature, Text(range), "the range reaches outside the sheet");
    if (range.Right < range.Left || range.Bottom < range.Top)
      Fail(feature, Text(range), "the range is inverted (Right < Left or Bottom < Top)");
  }

  void CheckRanges(const std::string& feature, const TKRanges& ranges) const {
    // Callers read Ranges.front() right after this, which needs a list that is not empty.
    if (ranges.empty()) Fail(feature, "", "it covers no range");
    for (const TRect& range : ranges)
      CheckRange(feature, range);
  }

  void CheckAutoFilter(const TKAutoFilter& filter) const {
    const std::string feature = "autofilter";
    CheckRange(feature, filter.Range);
    const std::string range = Text(filter.Range);
    // Criterion columns count from the left edge of the range, not of the sheet. C1:F20 is 4 wide,
    // so 0 to 3 are accepted and 4 is refused.
    const int32_t width = filter.Range.Right - filter.Range.Left + 1;
    for (std::size_t i = 0; i < filter.Criteria.size(); ++i) {
      const TKFilterCriterion& criterion = filter.Criteria[i];
      if (criterion.Column < 0 || criterion.Column >= width)
        Fail(feature, range,
             "criterion on column " + std::to_string(criterion.Column) + " outside the range");
      // Comparing with the earlier criteria alone covers each pair once.
      for (std::size_t j = 0; j < i; ++j)
        if (filter.Criteria[j].Column == criterion.Column)
          Fail(feature, range,
               "two criteria on column " + std::to_string(criterion.Column) + " of the range");
      // Relies on the order of the enum: the operators that take one value must stay together from
      // KCEqual to KCLessOrEqual, with the between pair outside that stretch.
      if (criterion.Kind == KFCompare &&
          (criterion.Operator < KCEqual || criterion.Operator > KCLessOrEqual))
        Fail(feature, range, "a comparison takes one value (no between)");
      if (criterion.Kind == KFTop && (criterion.Count < 1 || criterion.Count > 500))
        Fail(feature, range, "a top criterion counts 1 to 500");
      if (criterion.Kind == KFValues && criterion.Values.empty())
        Fail(feature, range, "a value list criterion without values");
    }
  }

  void CheckValidation(const TKDataValidation& validation) const {
    const std::string feature = "data validation";
    CheckRanges(feature, validation.Ranges);
    const std::string range = Text(validation.Ranges.front());
    if (validation.Type == KDVList) {
      if (validation.ListValues.empty() && validation.Formula1.empty())
        Fail(feature, range, "a list without values or a range");
      // Outside ODS the values are joined by commas into one text, so a comma inside a value would
      // split it in two. A list given by Formula1 alone skips this.
      if (format_ != TKFeatureFormat::ODS && !validation.ListValues.empty()) {
        std::size_t length = 0;
        for (const std::string& value : validation.ListValues) {
          if (value.find(',') != std::string::npos)
            Fail(feature, range,
                 "the list value \"" + value +
                     "\" holds a comma, which this "
                     "format takes for a separator");
          // One separator is counted per value and the surplus one taken off below: "Yes" and "No"
          // give 4 + 3 - 1 = 6, the length of Yes,No. As the list is not empty here, the
          // subtraction cannot wrap. A length of 255 passes and 256 fails.
          length += value.size() + 1;
        }
        if (length - 1 > kMaxListText)
          Fail(feature, range,
               "the list is " + std::to_string(length - 1) +
                   " characters long; this format holds 255 (name the values' cells instead)");
      }
    } else if (validation.Formula1.empty()) {
      Fail(feature, range, "no value or formula to compare with");
    } else if ((validation.Operator == KCBetween || validation.Operator == KCNotBetween) &&
               validation.Type != KDVCustom && validation.Formula2.empty()) {
      Fail(feature, range, "between takes two values");
    }
  }

  // Both edges belong to a range, so A1:B2 and B2:C3 meet in B2, while A1:A5 and B1:B5 lie side by
  // side and do not.
  static bool Meet(const TRect& a, const TRect& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
  }

  // A cell holds one validation in every format.
  void CheckValidationsApart(const std::vector<TKDataValidation>& validations) const {
    std::vector<const TRect*> ranges;
    for (const TKDataValidation& validation : validations) {
      // Marks where this validation's own ranges begin. Only ranges of earlier validations are
      // compared, so one validation may list ranges that overlap each other.
      std::size_t own = ranges.size();
      for (const TRect& range : validation.Ranges) {
        for (std::size_t i = 0; i < own; ++i)
          if (Meet(*ranges[i], range))
            Fail("data validation", Text(range),
                 "shares cells with the validation on " + Text(*ranges[i]));
        ranges.push_back(&range);
      }
    }
  }

  void CheckConditionalFormat(const TKConditionalFormat& format) const {
    const std::string feature = "conditional format";
    CheckRanges(feature, format.Ranges);
    const std::string range = Text(format.Ranges.front());
    if (format.Rules.empty()) Fail(feature, range, "it has no rule");
    // Each rule is tested only for the fields its type uses; a type not named below passes as it
    // is.
    for (const TKConditionalRule& rule : format.Rules) {
      if ((rule.Type == KCFCellValue || rule.Type == KCFFormula) && rule.Formula1.empty())
        Fail(feature, range, "a rule without a value or formula");
      if (rule.Type == KCFCellValue &&
          (rule.Operator == KCBetween || rule.Operator == KCNotBetween) && rule.Formula2.empty())
        Fail(feature, range, "between takes two values");
      if ((rule.Type == KCFContainsText || rule.Type == KCFBeginsWith ||
           rule.Type == KCFEndsWith) &&
          rule.Text.empty())
        Fail(feature, range, "a text rule without a text");
      if (rule.Type == KCFTop && (rule.Rank < 1 || rule.Rank > 1000))
        Fail(feature, range, "a top rule ranks 1 to 1000");
      if (rule.Type == KCFColorScale && rule.ScaleColors.size() != 2 &&
          rule.ScaleColors.size() != 3)
        Fail(feature, range, "a colour scale has two or three colours");
      if (rule.Type == KCFIconSet && rule.IconSet.empty())
        Fail(feature, range, "an icon set rule without a set");
    }
  }

  // The sheet and name are held by reference, so a checker must not outlive them;
  // CheckSheetFeatures uses it within a single statement.
  const TKSheet& sheet_;
  const std::string& name_;
  TKFeatureFormat format_;
};

}  // namespace

void CheckSheetFeatures(const TKPreparedSave& save, TKFeatureFormat format) {
  // Stops at the shorter of the two lists. A sheet written twice is checked under each of its
  // names, and an index without a sheet is passed over.
  for (std::size_t i = 0; i < save.indexes.size() && i < save.names.size(); ++i) {
    const TKSheet* sheet = save.workbook.Sheets().Sheet(save.indexes[i]);
    if (sheet != nullptr) TKFeatureChecker(*sheet, save.names[i], format).Check();
  }
}

}  // namespace kelvane::detail
