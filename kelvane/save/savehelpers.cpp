/*
 * Turns what a caller asks to save into what is written: a checked list of sheets with unique
 * names, and texts for numbers, dates, columns and the XML declaration. PrepareSheetLists yields
 * the index and name lists that the renaming and locking code takes up by position. Number texts
 * go through TextToFloat and ShortestNumberText, with a short cut for texts already in final form.
 * Dates become whole milliseconds since 1970 before they are split, so the calendar arithmetic is
 * done on integers.
 */
#include "kelvane/save/savehelpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <system_error>

#include "kelvane/model/rowsource.h"
#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::EqualsIgnoringAsciiCase;

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr int64_t kMillisPerDay = 86400000;

// Control characters count as blank, and an empty text is blank. The cast keeps UTF-8 bytes from
// 0x80 up from comparing as negative where char is signed.
bool IsBlank(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x20) return false;
  return true;
}

// A whole decimal integer with an optional sign, within 32 bits.
bool ParseInt32(const std::string& text, int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but no plus, so the plus is skipped here; the next test then
  // refuses a second sign, as in "+-5".
  if (first != last && *first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && first != text.data())) return false;
  int32_t parsed = 0;
  const auto result = std::from_chars(first, last, parsed);
  if (result.ec != std::errc() || result.ptr != last) return false;
  value = parsed;
  return true;
}

// "Name(2)" after "Name(1)"; otherwise the counter k in parentheses.
std::string NameWithCounter(const std::string& name, int32_t k) {
  if (!name.empty() && name.back() == ')') {
    const std::size_t open = name.rfind('(', name.size() - 1);
    if (open != std::string::npos) {
      const std::string inner = name.substr(open + 1, name.size() - open - 2);
      // 64 bits let "(2147483647)" count on to 2147483648. Text in the parentheses that is no
      // integer is replaced: "Data(x)" with k = 1 becomes "Data(1)".
      int64_t v = 0;
      const int64_t counter = ParseInt32(inner, v) ? v + 1 : k;
      return name.substr(0, open) + "(" + detail::DecimalText(counter) + ")";
    }
  }
  return name + "(" + detail::DecimalText(k) + ")";
}

// The first holder of a name keeps it and later ones are renamed. A new name may clash with one
// already passed, so the scan restarts after a change: "A", "A", "A(1)" becomes "A", "A(1)",
// "A(1)", and the next pass makes the last one "A(2)".
void MakeNamesUnique(TKLSaveStrArray& names, int32_t count) {
  int32_t pos = 0;
  while (pos < count - 1) {
    int32_t k = 0;
    for (int32_t j = pos + 1; j < count; ++j) {
      if (EqualsIgnoringAsciiCase(names[j], names[pos])) {
        ++k;
        names[j] = NameWithCounter(names[j], k);
      }
    }
    ++pos;
    if (k > 0) pos = 0;
  }
}

struct CivilDate {
  int64_t year;
  int32_t month;
  int32_t day;
};

// Proleptic Gregorian date of a day count since 1 January 1970.
CivilDate CivilFromDays(int64_t days) {
  // Moves the origin to 1 March of year 0, so that a leap day is the last day of its year. Day 0
  // becomes 719468: era 4, year 369 of the era, day 306 of the year, which comes out as 1 January
  // 1970.
  days += 719468;
  // Division truncates towards zero, so negative days are shifted first to get the floor; dayOfEra
  // is then 0 to 146096.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, so January and February are 10 and 11 and belong to the next
  // calendar year, which the return adds.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int32_t day = static_cast<int32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int32_t month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Milliseconds of a date-time counted from 1 January 1970, 00:00 of the same clock. The
// day part is truncated towards zero and the time of day is the absolute fraction, as the
// date-time convention has it for values before 30 December 1899.
int64_t MillisSinceUnixEpoch(TDateTime value) {
  const double wholeDays = std::trunc(value);
  // A fraction that rounds up to 86400000 needs no special case: added to the day, it is the next
  // midnight.
  const int64_t timeMillis = std::llround(std::fabs(value - wholeDays) * kMillisPerDay);
  return (static_cast<int64_t>(wholeDays) - static_cast<int64_t>(kUnixEpochDays)) * kMillisPerDay +
         timeMillis;
}

// Rounds down where plain division rounds towards zero: -1 by 1000 gives -1, not 0. Remainders
// taken from it stay non-negative for times before 1970. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

bool PrepareSheetLists(const TKelvane& workbook, const std::vector<int32_t>& sheetIndexes,
                       const std::vector<std::string>& sheetNames, TKLSaveIntArray& indexes,
                       TKLSaveStrArray& names, int32_t& count) {
  // The outputs are emptied first, so a false return leaves both lists empty and count 0.
  indexes.clear();
  names.clear();
  count = 0;
  const TKSheets& sheets = workbook.Sheets();
  if (sheetIndexes.empty()) {
    for (int32_t i = 0; i < sheets.Count(); ++i)
      indexes.push_back(i);
  } else {
    for (int32_t e : sheetIndexes)
      if (e >= 0 && e < sheets.Count()) indexes.push_back(e);
  }
  count = static_cast<int32_t>(indexes.size());
  if (count == 0) return false;

  names.reserve(indexes.size());
  // Names beyond the number of chosen sheets are ignored.
  const std::size_t given = std::min(sheetNames.size(), indexes.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // A given name belongs to a position in indexes, not to a sheet number: indexes 4, 2 with the
    // one name "X" write sheet 4 as "X" and sheet 2 under its own name. Given names are taken as
    // they are, even blank.
    if (i < given) {
      names.push_back(sheetNames[i]);
    } else {
      const std::string& own = sheets.Sheet(indexes[i])->Name();
      names.push_back(IsBlank(own) ? std::string("list") : own);
    }
  }
  MakeNamesUnique(names, count);
  return true;
}

TKLSaveStrArray ReaderSafeSheetNames(const TKLSaveStrArray& names) {
  TKLSaveStrArray safe = names;
  bool changed = false;
  for (std::string& name : safe) {
    const std::string before = name;
    for (char& c : name)
      if (std::string_view("[]*?:/\\").find(c) != std::string_view::npos) c = '_';
    // Runs after the replacements and strips repeated apostrophes, so a name made of nothing else
    // ends up empty and becomes "list" below.
    while (!name.empty() && name.front() == '\'')
      name.erase(0, 1);
    while (!name.empty() && name.back() == '\'')
      name.pop_back();
    if (IsBlank(name)) name = "list";
    changed |= name != before;
  }
  // Replacing characters can make two names equal: "a/b" and "a_b" both become "a_b", and the
  // second is then "a_b(1)". A list that needed no change is returned as it came.
  if (changed) MakeNamesUnique(safe, static_cast<int32_t>(safe.size()));
  return safe;
}

TKSheetRenames SheetRenames(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                            const TKLSaveStrArray& names) {
  TKSheetRenames renames;
  // Counts places in the selection, not distinct sheets, so a sheet saved twice also counts 2 and
  // gets no rename: its references could mean either copy. The indexes must be valid, as
  // PrepareSheetLists leaves them.
  std::map<std::string, int> owners;
  for (const int32_t index : indexes)
    ++owners[SheetRenameKey(workbook.Sheets().Sheet(index)->Name())];
  for (std::size_t i = 0; i < indexes.size() && i < names.size(); ++i) {
    const std::string& own = workbook.Sheets().Sheet(indexes[i])->Name();
    const std::string key = SheetRenameKey(own);
    // The names are compared exactly, so a change of case alone is still a rename.
    if (own != names[i] && owners[key] == 1) renames.emplace(key, names[i]);
  }
  return renames;
}

TKStreamedSheetsLock::TKStreamedSheetsLock(const TKelvane& workbook,
                                           const TKLSaveIntArray& indexes) {
  std::vector<const TKRowSourceSheet*> sheets;
  for (const int32_t index : indexes)
    if (const auto* sheet = dynamic_cast<const TKRowSourceSheet*>(workbook.Sheets().Sheet(index)))
      sheets.push_back(sheet);
  // The common order is that of the sheets' addresses; std::less gives a total order for pointers,
  // which a bare < does not promise.
  std::sort(sheets.begin(), sheets.end(), std::less<>());
  // A selection may repeat a sheet, and a thread must not lock a std::mutex it already holds.
  sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
  locks_.reserve(sheets.size());
  for (const TKRowSourceSheet* sheet : sheets)
    locks_.push_back(sheet->LockForSave());
}

void WriteXMLHeader(TKsspXMLWriter& writer, const std::string& codePageName,
                    const std::string& bom) {
  CheckCodePageName(codePageName);
  detail::TKElementWriter out(writer);
  // The mark has to be the very first bytes of the document, ahead of the declaration.
  if (!bom.empty()) out.RawBytes(bom);
  out.Instruction("xml", {{"version", "1.0"}, {"encoding", codePageName, !codePageName.empty()}},
                  detail::kInline);
}

std::string ColumnLetters(int32_t index, bool startsFromZero) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Widened before the subtraction, so that the lowest int32_t does not overflow.
  int64_t n = startsFromZero ? index : static_cast<int64_t>(index) - 1;
  std::string letters;
  while (n >= 0) {
    letters.insert(letters.begin(), kLetters[n % 26]);
    // The letters have no zero digit, hence the minus one. 26 gives "A", then 26 / 26 - 1 = 0
    // gives another "A", then -1 ends the loop: "AA".
    n = n / 26 - 1;
  }
  return letters;
}

std::string BoolToText(bool value) {
  return value ? "true" : "false";
}

std::string ISODateTime(TDateTime value) {
  value = ClampDateTime(value);
  const int64_t millis = MillisSinceUnixEpoch(value);
  // Floored, so one millisecond before 1970 is day -1 with 86399999 ms left, written as 23:59:59
  // on 31 December 1969.
  const int64_t days = FloorDiv(millis, kMillisPerDay);
  const int64_t secondOfDay = (millis - days * kMillisPerDay) / 1000;
  const CivilDate date = CivilFromDays(days);
  std::string text = ZeroPad(static_cast<int32_t>(date.year), 4);
  text += '-';
  text += ZeroPad(date.month, 2);
  text += '-';
  text += ZeroPad(date.day, 2);
  text += 'T';
  text += ZeroPad(static_cast<int32_t>(secondOfDay / 3600), 2);
  text += ':';
  text += ZeroPad(static_cast<int32_t>(secondOfDay / 60 % 60), 2);
  text += ':';
  text += ZeroPad(static_cast<int32_t>(secondOfDay % 60), 2);
  return text;
}

std::string ZeroPad(int32_t value, int32_t width) {
  std::string digits = detail::DecimalText(value);
  // Compared as signed numbers, so a negative width pads nothing. A text longer than width is
  // never cut.
  if (static_cast<int64_t>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

double TextToFloat(const std::string& text, double defaultValue) {
  // Blank gives 0 whatever the default, which is why IsNumberData and NumberDataText accept a
  // blank text although they pass NaN.
  if (IsBlank(text)) return 0;
  std::string number;
  number.reserve(text.size());
  for (char c : text) {
    // "1 234,5" reads as 1234.5. "1.234,5" turns into "1.234.5", where the conversion stops at the
    // second point, so the default is returned.
    if (c == ' ') continue;
    number += (c == ',') ? '.' : c;
  }
  // Plain decimal notation only: no "inf", "nan" or hexadecimal forms.
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return defaultValue;
  const char* first = number.data();
  const char* last = first + number.size();
  if (first != last && *first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && first != number.data()))
    return defaultValue;
  double value = 0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  // Refuses leftover characters as well as values out of range, such as "1e999".
  if (result.ec != std::errc() || result.ptr != last) return defaultValue;
  return value;
}

bool TextToBool(const std::string& text, bool defaultValue) {
  if (text.empty()) return defaultValue;
  // The rest of the text is not looked at: "-1" and "10" are both true.
  switch (text[0]) {
    case '-':
    case '1':
    case 'T':
    case 't':
      return true;
    case '0':
    case 'F':
    case 'f':
      return false;
    default:
      return defaultValue;
  }
}

std::string FloatDotText(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c == ',') c = '.';
  return result;
}

bool IsNumberData(std::string_view data) {
  // The usual number, digits with an optional leading minus and one decimal point, is
  // finite without a conversion; everything else is left to TextToFloat.
  if (data.size() <= 300) {
    const char* p = data.data();
    const char* const end = p + data.size();
    // Characters below '0' wrap round to large unsigned values, so one comparison checks both
    // ends.
    auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    if (p != end && *p == '-') ++p;
    const char* const first = p;
    while (p != end && isDigit(*p))
      ++p;
    std::ptrdiff_t digits = p - first;
    if (p != end && *p == '.') {
      const char* const fraction = ++p;
      while (p != end && isDigit(*p))
        ++p;
      digits += p - fraction;
    }
    // At most 300 digits stay below 1e300, well inside the range of double. ".5" and "5." pass,
    // while a lone "-" or "." has no digit and goes on to TextToFloat.
    if (p == end && digits > 0) return true;
  }
  // NaN as the default marks an unreadable text, so one isfinite test covers it.
  return std::isfinite(TextToFloat(std::string(data), std::numeric_limits<double>::quiet_NaN()));
}

TKCellType WrittenCellType(const TKCell& cell) {
  const TKCellType type = KnownCellType(cell.CellType());
  if (type == KLNumber && !IsNumberData(cell.DataView())) return KLString;
  return type;
}

TKCellPattern ShownCellPattern(const TKStyle& style) {
  const TKCellPattern pattern = KnownCellPattern(style.CellPattern());
  return pattern == KPNone && style.BGColor() != clWindow ? KPSolid : pattern;
}

bool IsStyleIndex(const TKStyles& styles, int32_t index) {
  return index >= 0 && index < styles.Count();
}

bool IsUTF8CodePage(const std::string& codePageName) {
  return codePageName.empty() || EqualsIgnoringAsciiCase(codePageName, "UTF-8");
}

bool IsValidCodePageName(const std::string& codePageName) {
  if (codePageName.empty()) return true;
  // Spelled out instead of using isalpha, whose answer depends on the locale.
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!isLetter(codePageName[0])) return false;
  return std::all_of(codePageName.begin(), codePageName.end(), [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

void CheckCodePageName(const std::string& codePageName) {
  if (IsValidCodePageName(codePageName)) return;
  throw EKelvaneError("Invalid code page name \"" + codePageName +
                      "\": an encoding name is a letter followed by letters, digits, \".\", "
                      "\"_\" and \"-\"");
}

void SetTextOutput(TKsspXMLWriter& writer, const TTextConverter& textConverter,
                   const std::string& codePageName) {
  writer.SetTextConverter(textConverter);
  writer.SetUTF8Repair(!textConverter && IsUTF8CodePage(codePageName));
}

bool EnsureFolderPath(std::string& path) {
  // Left empty, since appending "/" would turn it into the root folder.
  if (path.empty()) return false;
  if (path.back() != '/') path += '/';
  return DirectoryExists(path);
}

std::string FormatDecimals(double value, int32_t maxDecimals) {
  if (maxDecimals < 0) maxDecimals = 0;
  // Enough for any double in fixed notation with up to a few hundred decimals.
  char buffer[750];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, maxDecimals);
  // The conversion fails only when the decimals do not fit the buffer; 1.5 with 1000 decimals is
  // then written as "1.5".
  if (result.ec != std::errc()) return ShortestDecimalText(value);
  const char* end = result.ptr;
  // Without a fraction the zeros at the end belong to the integer: "100" must not become "1". With
  // one, the loop stops at the point at the latest: "2.500" gives "2.5", and "3.00" gives "3." and
  // then "3".
  if (maxDecimals > 0) {
    while (end[-1] == '0')
      --end;
    if (end[-1] == '.') --end;
  }
  std::string text(buffer, static_cast<std::size_t>(end - buffer));
  // -0.001 with two decimals is "-0.00", trimmed to "-0"; the sign of a value rounded to zero is
  // dropped.
  if (text == "-0") text = "0";
  return text;
}

std::string ShortestDecimalText(double value) {
  // Negative zero also compares equal to 0, so it loses its sign here; ShortestNumberText handles
  // it before calling.
  if (value == 0) return "0";
  // The longest results, tiny values with over 300 zeros after the point, still fit.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

namespace {

// At most 15 significant digits: every such decimal is the shortest text of the double it
// reads as, so converting it there and back gives it again.
constexpr std::size_t kExactDigits = 15;
// Plain notation down to 1e-7: at most six zeros between the point and the first digit.
constexpr std::size_t kMaxLeadingFractionZeros = 6;
// Decimal exponents written in plain notation, from 1e-7 to below 1e21.
constexpr int kFirstPlainExponent = -7;
constexpr int kLastPlainExponent = 20;

// The text is what ShortestNumberText gives for its own value: an optional minus, an
// integer part without leading zeros, an optional fraction without trailing zeros, at most
// kExactDigits significant digits, and no more than kMaxLeadingFractionZeros zeros before
// the first digit of a value below 1.
bool IsShortestDecimal(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  const bool negative = n > 0 && text[0] == '-';
  if (negative) ++i;
  if (i == n || text[i] < '0' || text[i] > '9') return false;
  std::size_t significant = 0;
  // A leading zero must stand alone: for "012" the next character is not a point, and the text is
  // refused.
  if (text[i] == '0') {
    ++i;
  } else {
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      ++i;
      ++significant;
    }
  }
  // An integer's trailing zeros count as significant, so one of 16 digits is converted even if it
  // ends in zeros. "-0" passes, matching ShortestNumberText.
  if (i == n) return significant <= kExactDigits;
  if (text[i] != '.') return false;
  const std::size_t fraction = ++i;
  std::size_t leadingZeros = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    // Zeros count as significant only after a non-zero digit: "0.0000001" has six leading zeros
    // and one significant digit and passes; with one more zero it is left to the conversion.
    if (significant > 0 || text[i] != '0')
      ++significant;
    else
      ++leadingZeros;
    ++i;
  }
  // Refuses "1.", "1.50" and "0.0", which all have a shorter form.
  return i == n && i > fraction && text[n - 1] != '0' && significant <= kExactDigits &&
         leadingZeros <= kMaxLeadingFractionZeros;
}

}  // namespace

std::string ShortestNumberText(double value) {
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // The shortest digits that read back as value, as d.ddde[+-]x; their exponent chooses
  // the notation.
  char buffer[64];
  const auto scientific =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(scientific.ptr - buffer));
  // Every finite value has an "e" in this form. The callers here pass only finite values, and
  // infinity or NaN must not get this far.
  const std::size_t e = text.find('e');
  int exponent = 0;
  // from_chars takes no plus sign, so it is stepped over while a minus is kept: "1.2325e+02" gives
  // 2 and the plain text "123.25"; "1e+21" gives 21 and stays as it is.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  if (exponent < kFirstPlainExponent || exponent > kLastPlainExponent) return std::string(text);
  return ShortestDecimalText(value);
}

std::string NumberValueText(const std::string& text) {
  if (IsShortestDecimal(text)) return text;
  // An unreadable text is written as "0" here, whereas NumberDataText reports it.
  return ShortestNumberText(TextToFloat(text, 0));
}

bool NumberDataText(std::string_view data, std::string& text) {
  if (IsShortestDecimal(data)) {
    text.assign(data);
    return true;
  }
  const double value = TextToFloat(std::string(data), std::numeric_limits<double>::quiet_NaN());
  if (!std::isfinite(value)) return false;
  text = ShortestNumberText(value);
  return true;
}

// 1.001 and 1.004 both round to 100 and are equal; 1.004 and 1.006 round to 100 and 101 and are
// not, though they lie closer together. NaN equals nothing.
bool EqualAtHundredths(double a, double b) {
  // nearbyint rounds with the current mode, which is to nearest, ties to even.
  return std::nearbyint(a * 100) == std::nearbyint(b * 100);
}

TDateTime LocalToUTC(TDateTime local) {
  local = ClampDateTime(local);
  const int64_t millis = MillisSinceUnixEpoch(local);
  // Floored so that fraction is 0 to 999 before 1970 too; mktime works in whole seconds, and the
  // fraction is added back afterwards.
  const int64_t seconds = FloorDiv(millis, 1000);
  const int64_t fraction = millis - seconds * 1000;
  // The local wall clock, decoded field by field, then read back through the time zone.
  const std::time_t wallClock = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (gmtime_r(&wallClock, &fields) == nullptr) return local;
  // Negative lets mktime work out whether daylight saving time applies on that date.
  fields.tm_isdst = -1;
  const std::time_t utc = std::mktime(&fields);
  const double days =
      kUnixEpochDays +
      (static_cast<double>(utc) * 1000.0 + static_cast<double>(fraction)) / kMillisPerDay;
  // Back to the date-time convention: before 30 December 1899 the day counts towards zero
  // and the fraction is the time of that day (-1.25 is 29 December, 06:00).
  const double day = std::floor(days);
  // 29 December 06:00 is -0.75 on the straight day count; its floor is -1 and the rest 0.25, so
  // the result is -1 - 0.25 = -1.25.
  return days >= 0 || days == day ? days : day - (days - day);
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as one. A failure of any kind, such
  // as a denied parent folder, reads as false.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileFolderExists(const std::string& fileName) {
  if (fileName.empty()) return false;
  // A name ending in "/" has itself as its parent: "out/" checks "out".
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  return DirectoryExists(folder.empty() ? std::string(".") : folder.string());
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // The overload with an error code does not throw for file system errors. The code is not read,
  // because the check below decides whether the folder is there.
  std::filesystem::create_directories(path, error);
  return DirectoryExists(path);
}

}  // namespace kelvane
