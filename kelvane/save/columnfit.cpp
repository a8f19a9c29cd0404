// The shown text of a cell and the widths that fit it.
#include "kelvane/save/columnfit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/datetime.h"
#include "kelvane/xml/richtext.h"

namespace kelvane {

namespace {

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// The list starts at Saturday because the DayOfWeek case indexes it by the day number modulo 7: a
// multiple of 7 is a Saturday, and a remainder of 2 a Monday.
constexpr std::array<const char*, 7> kWeekdays = {"Saturday",  "Sunday",   "Monday", "Tuesday",
                                                  "Wednesday", "Thursday", "Friday"};

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3". to_chars
// writes no terminating zero, so the string is cut at end.ptr.
std::string General(double value) {
  char shown[32];
  const auto end =
      std::to_chars(shown, shown + sizeof shown, value, std::chars_format::general, 15);
  return std::string(shown, end.ptr);
}

// Pads with zeros up to digits and never cuts: 7 to two digits is "07", 123 to two digits stays
// "123".
std::string Padded(int64_t value, int32_t digits) {
  std::string text = std::to_string(value);
  if (static_cast<int32_t>(text.size()) < digits)
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

// The date-time fields of a serial (days since 30 December 1899).
TKDateTimeFields FieldsOfSerial(double serial) {
  TKDateTimeFields fields;
  // floor, not truncation, keeps the time of day from going negative before the epoch: -1.25 is
  // day -2 plus 0.75, which is 18:00.
  const double days = std::floor(serial);
  auto seconds = static_cast<int64_t>(std::llround((serial - days) * 86400));
  // Days since 1970-01-01 to a civil date.
  int64_t z = static_cast<int64_t>(days) - 25569 + 719468;
  // The calendar is counted in eras of 400 years (146097 days) that start on 1 March, so a leap
  // day is the last day of its year. The 146096 taken off a negative z makes the division round
  // down. Serial 25569 gives z 719468, era 4 and day 135080 of that era.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. Day 135080 gives (135080 - 92 + 3 - 0) / 365,
  // year 369 of the era, and then day 306 of that year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and 153 days make up each run of five months from there. Day 306
  // gives mp 10, which is January; January and February belong to the next civil year, so year 369
  // of era 4 becomes 1970, and the day comes out as 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  fields.Year = static_cast<int32_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  fields.Month = static_cast<int32_t>(month);
  fields.Day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  fields.Hour = static_cast<int32_t>(seconds / 3600);
  fields.Minute = static_cast<int32_t>(seconds / 60 % 60);
  fields.Second = static_cast<int32_t>(seconds % 60);
  fields.HasTime = true;
  return fields;
}

// Digits of value with decimals, grouping and leading zeros as a Digits part asks.
std::string DigitsText(double value, const TKFormatPart& part) {
  // Large enough for any finite double: up to 309 digits before the point, the point, and the 30
  // decimals that the clamp below allows. Raising that limit means checking this size again.
  char buffer[400];
  const int32_t decimals = std::clamp(part.DecimalPlaces, 0, 30);
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, end.ptr);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point);
  // A format that asks for no integer digit drops a lone zero: 0.5 with two decimals is ".50".
  if (whole == "0" && part.MinIntegerDigits == 0) whole.clear();
  if (static_cast<int32_t>(whole.size()) < part.MinIntegerDigits)
    whole.insert(0, static_cast<std::size_t>(part.MinIntegerDigits) - whole.size(), '0');
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234,567 and then 1,234,567. This runs after the zero padding, so padded zeros are grouped
  // too.
  if (part.Grouping)
    for (auto at = static_cast<int64_t>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<std::size_t>(at), ",");
  return whole + fraction;
}

std::string ScientificText(double value, const TKFormatPart& part) {
  int32_t exponent = value == 0 ? 0 : static_cast<int32_t>(std::floor(std::log10(value)));
  const double mantissa = value == 0 ? 0 : value / std::pow(10.0, exponent);
  TKFormatPart digits = part;
  digits.Grouping = false;
  digits.MinIntegerDigits = std::max(1, part.MinIntegerDigits);
  return DigitsText(mantissa, digits) + (exponent < 0 ? "E-" : "E+") +
         Padded(std::abs(exponent), std::max(1, part.MinExponentDigits));
}

// The section that shows value, and whether it shows the value without its sign.
const TKFormatSection& SectionFor(const TKNumberFormat& format, double value, bool& absolute) {
  const std::size_t count = format.Sections.size();
  absolute = false;
  // With a section of its own, a negative value loses its sign, and that section's literals have
  // to show it (a minus or parentheses). With a single section the value keeps its sign and
  // FormattedText writes the minus.
  if (value < 0 && count >= 2) {
    absolute = true;
    return format.Sections[1];
  }
  if (value == 0 && count >= 3) return format.Sections[2];
  return format.Sections[0];
}

// Builds the text part by part from the section chosen for value. Number parts read shown, date
// parts read date, and a text part takes text as given, so the caller supplies value and date for
// the same moment.
std::string FormattedText(const TKNumberFormat& format, double value, const TKDateTimeFields& date,
                          const std::string& text) {
  bool absolute = false;
  const TKFormatSection& section = SectionFor(format, value, absolute);
  double shown = absolute ? std::fabs(value) : value;
  if (section.Kind == TKFormatKind::Percent) shown *= 100;
  bool twelveHours = false;
  // The whole section is looked through first because an AM/PM part can stand after the hours that
  // it changes.
  for (const TKFormatPart& part : section.Parts)
    twelveHours = twelveHours || part.Kind == TKFormatPartKind::AmPm;
  std::string out;
  bool signWritten = false;
  // Writes the minus at most once, before the first number part, however many such parts the
  // section has. The number parts themselves get the absolute value.
  auto sign = [&] {
    if (!signWritten && shown < 0) out += '-';
    signWritten = true;
  };
  for (const TKFormatPart& part : section.Parts) {
    switch (part.Kind) {
      case TKFormatPartKind::Literal:
      case TKFormatPartKind::CurrencySymbol:
        out += part.Text;
        break;
      case TKFormatPartKind::General:
        out += General(shown);
        // General has already written any minus as part of the number, so a later part must not
        // add another.
        signWritten = true;
        break;
      case TKFormatPartKind::Digits:
        sign();
        // Scale divides the number before it is rounded: 1234567 with a Scale of 1000 and one
        // decimal shows 1234.6.
        out += DigitsText(std::fabs(shown) / part.Scale, part);
        break;
      case TKFormatPartKind::Scientific:
        sign();
        out += ScientificText(std::fabs(shown), part);
        break;
      case TKFormatPartKind::Fraction:
        sign();
        out += (part.Long ? std::to_string(static_cast<int64_t>(std::fabs(shown))) + " " : "") +
               std::string(static_cast<std::size_t>(std::max(1, part.MinNumeratorDigits)), '0') +
               "/" +
               (part.DenominatorValue > 0
                    ? std::to_string(part.DenominatorValue)
                    : std::string(static_cast<std::size_t>(std::max(1, part.MinDenominatorDigits)),
                                  '0'));
        break;
      case TKFormatPartKind::TextContent:
        out += text;
        break;
      case TKFormatPartKind::Year:
        out += part.Long ? Padded(date.Year, 4) : Padded(date.Year % 100, 2);
        break;
      case TKFormatPartKind::Month: {
        // The clamp keeps the index inside the table even for a month outside 1 to 12.
        const std::string name =
            kMonths[static_cast<std::size_t>(std::clamp(date.Month, 1, 12) - 1)];
        out += part.Textual ? (part.Long ? name : name.substr(0, 3))
                            : Padded(date.Month, part.Long ? 2 : 1);
        break;
      }
      case TKFormatPartKind::Day:
        out += Padded(date.Day, part.Long ? 2 : 1);
        break;
      case TKFormatPartKind::DayOfWeek: {
        const int64_t day = DayNumber(date.Year, date.Month, date.Day);
        // The remainder of a negative number is negative in C++, so 7 is added and the remainder
        // taken again: day -1 gives 6, Friday.
        const std::string name = kWeekdays[static_cast<std::size_t>(((day % 7) + 7) % 7)];
        out += part.Long ? name : name.substr(0, 3);
        break;
      }
      case TKFormatPartKind::Hours: {
        int32_t hour = date.Hour;
        // Elapsed hours count the whole days as well, so they come from value and not from
        // date.Hour: 1.5 days are 36 hours, where the clock hour would be 12.
        if (part.Elapsed) hour = static_cast<int32_t>(std::floor(std::fabs(value) * 24));
        // On a twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        if (twelveHours) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += Padded(hour, part.Long ? 2 : 1);
        break;
      }
      case TKFormatPartKind::Minutes:
        out += Padded(date.Minute, part.Long ? 2 : 1);
        break;
      case TKFormatPartKind::Seconds:
        out += Padded(date.Second, part.Long ? 2 : 1);
        if (part.DecimalPlaces > 0)
          out += "." + std::string(static_cast<std::size_t>(part.DecimalPlaces), '0');
        break;
      case TKFormatPartKind::AmPm:
        out += date.Hour < 12 ? "AM" : "PM";  // A/P reads alike: the wider form
        break;
    }
  }
  return out;
}

const std::string& FormatCode(const TKelvane& workbook, const TKCell& cell) {
  // Static because the function returns a reference, which must outlive the call. NumberShown
  // treats an empty code as General.
  static const std::string kGeneral;
  const TKStyles& styles = workbook.Styles();
  return IsStyleIndex(styles, cell.CellStyle()) ? styles.Items(cell.CellStyle()).NumberFormat()
                                                : kGeneral;
}

const TKStyle& StyleOf(const TKelvane& workbook, const TKCell& cell) {
  const TKStyles& styles = workbook.Styles();
  return IsStyleIndex(styles, cell.CellStyle()) ? styles.Items(cell.CellStyle())
                                                : styles.DefaultStyle();
}

// A number or a date shown by the cell's format; General when the format cannot be read.
std::string NumberShown(const std::string& code, double value, const TKDateTimeFields& date,
                        bool isDate) {
  TKNumberFormat format;
  // A format that is only General is passed over here, so that a date falls through to the
  // date-time text below instead of showing its serial number.
  if (!code.empty() && ParseNumberFormat(code, format) && !format.Sections.empty() &&
      !(format.Sections.size() == 1 && format.Sections[0].Kind == TKFormatKind::General))
    return FormattedText(format, value, date, General(value));
  if (isDate)
    return DateTimeText(
        {date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second, 0, 0, date.HasTime});
  return General(value);
}

}  // namespace

double FittedColumnWidth(double textWidth, double maxWidth) {
  // A maxWidth below the minimum is raised to it, since std::clamp requires its lower bound not to
  // exceed the upper one.
  const double max = std::max(maxWidth, kMinFittedColumnWidth);
  const double width = kCellTextMargin + 1 + textWidth;
  // Rounds to the nearest quarter point: a text of 50 needs 59.76, times 4 is 239.04, which rounds
  // to 239 and gives 59.75.
  return std::clamp(std::round(width * 4) / 4, kMinFittedColumnWidth, max);
}

std::string ShownText(const TKelvane& workbook, const TKCell& cell) {
  const std::string data = cell.Data();
  if (data.empty()) return {};
  switch (WrittenCellType(cell)) {
    case KLNumber: {
      const double value = TextToFloat(data, 0);
      return NumberShown(FormatCode(workbook, cell), value, FieldsOfSerial(value), false);
    }
    case KLDateTime: {
      TKDateTimeFields fields;
      // Data that does not parse as a date-time is shown as it stands, without the cell's format.
      if (!ParseDateTime(data, fields)) return data;
      return NumberShown(FormatCode(workbook, cell), DateTimeValue(fields), fields, true);
    }
    case KLBoolean:
      return TextToBool(data, false) ? "TRUE" : "FALSE";
    case KLError:
      return data;
    case KLString:
      break;
  }
  // Text without "<" or "&" can hold neither a tag nor an entity, so it skips the markup parser.
  // Add makes the same test, and the two should stay alike.
  if (data.find_first_of("<&") == std::string::npos) return data;
  std::vector<TKTextRun> runs;
  RichTextRuns(data, runs);
  std::string text;
  for (const TKTextRun& run : runs)
    text += run.Text;
  return text;
}

// Keeps a reference to the workbook, which must outlive the fitter.
TKColumnFitter::TKColumnFitter(const TKelvane& workbook, double maxWidth)
    : workbook_(workbook), maxWidth_(maxWidth) {}

TKColumnFitter::~TKColumnFitter() = default;

void TKColumnFitter::Add(int32_t column, const TKCell& cell) {
  if (column < 0 || cell.DataView().empty()) return;
  const TFont& font = StyleOf(workbook_, cell).Font();
  const double size = font.Size();
  const bool bold = font.Style().Contains(fsBold);
  double width = 0;
  const std::string data = cell.Data();
  // Marked-up text is measured run by run because each run can have its own size and weight;
  // everything else has one font and is measured as ShownText gives it.
  if (WrittenCellType(cell) == KLString && data.find_first_of("<&") != std::string::npos) {
    std::vector<TKTextRun> runs;
    RichTextRuns(data, runs);
    // One meter takes all the runs, since a line can go on from one run into the next. A run
    // without a size of its own takes the cell's, and a run can add bold to a bold cell's text but
    // not remove it.
    TKLineMeter meter;
    for (const TKTextRun& run : runs)
      meter.Add(run.Text, FontScale(run.Properties.FontSize > 0 ? run.Properties.FontSize : size,
                                    bold || run.Properties.Bold));
    width = meter.Longest();
  } else {
    width = TextWidth(ShownText(workbook_, cell), size, bold);
  }
  const auto index = static_cast<std::size_t>(column);
  // New entries start at -1, which keeps columns passed over apart from a measured width of 0;
  // Width gives the latter the minimum width.
  if (widest_.size() <= index) widest_.resize(index + 1, -1);
  widest_[index] = std::max(widest_[index], width);
}

void TKColumnFitter::AddRow(const TKSheet& sheet, int32_t row) {
  // The merge scanner is made once per sheet and kept between calls, as it moves forward with the
  // rows. A different sheet gets a new one.
  if (scanned_ != &sheet) {
    merges_ = std::make_unique<TKMergeScanner>(sheet.MergeCells());
    scanned_ = &sheet;
  }
  merges_->StartRow(row);
  for (int32_t c = 0; c < sheet.ColumnCount(); ++c) {
    const int32_t area = merges_->InMergeRange(c);
    if (area >= 0) {
      const TRect rect = sheet.MergeCells().Items(area);
      // A text across several columns says nothing about the width of any one of them. An area
      // from column 2 to column 2 is merged only downwards and is still measured.
      if (rect.Right > rect.Left) continue;
    }
    if (const TKCell* cell = sheet.Cell(c, row)) Add(c, *cell);
  }
}

double TKColumnFitter::Width(int32_t column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= widest_.size()) return 0;
  const double text = widest_[static_cast<std::size_t>(column)];
  // A fitted width is at least kMinFittedColumnWidth, so 0 can only mean that nothing was
  // measured; Apply relies on this to leave such columns alone.
  return text < 0 ? 0 : FittedColumnWidth(text, maxWidth_);
}

void TKColumnFitter::Apply(TKSheet& sheet) const {
  for (int32_t c = 0; c < sheet.ColumnCount(); ++c)
    if (const double width = Width(c); width > 0) sheet.SetColumnWidths(c, width);
}

void AutoFitColumns(TKSheet& sheet, double maxWidth) {
  const TKelvane* workbook = sheet.Workbook();
  if (workbook == nullptr) {
    // A sheet without a workbook is measured against an empty one. It is static so that the
    // reference held by the fitter stays valid and it is built only once.
    static const TKelvane kNoStyles;
    workbook = &kNoStyles;
  }
  TKColumnFitter fitter(*workbook, maxWidth);
  // Every row is measured before any width is set, because the widest cell of a column may be in
  // the last row. The rows go in ascending order, as AddRow requires.
  for (int32_t r = 0; r < sheet.RowCount(); ++r)
    fitter.AddRow(sheet, r);
  fitter.Apply(sheet);
}

}  // namespace kelvane
