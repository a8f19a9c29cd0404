#include "kelvane/save/numberformat.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace kelvane {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Upper(text[pos + i]) != Upper(prefix[i])) return false;
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, 0, b);
}

// Length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The codes the named formats of the SpreadsheetML format stand for.
std::string_view NamedFormatCode(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"General Number", "General"},
      {"General Date", "yyyy-mm-dd hh:mm:ss"},
      {"Long Date", "dddd, mmmm d, yyyy"},
      {"Medium Date", "d-mmm-yy"},
      {"Short Date", "yyyy-mm-dd"},
      {"Long Time", "h:mm:ss AM/PM"},
      {"Medium Time", "h:mm AM/PM"},
      {"Short Time", "hh:mm"},
      {"Fixed", "0.00"},
      {"Standard", "#,##0.00"},
      {"Percent", "0.00%"},
      {"Scientific", "0.00E+00"},
      {"Currency", "[$$-409]#,##0.00;\\([$$-409]#,##0.00\\)"},
      {"Euro Currency", "[$\xE2\x82\xAC-2]\\ #,##0.00"},
  };
  for (const auto& [named, code] : kNamed)
    if (EqualsIgnoringCase(name, named)) return code;
  return name;
}

// Splits at the semicolons outside quotes, escapes and brackets; false when a quote or a
// bracket is left open.
bool SplitSections(std::string_view code, std::vector<std::string_view>& sections) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      i = code.find('"', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '[') {
      i = code.find(']', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
      if (i >= code.size()) return false;
    } else if (c == ';') {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(code.substr(start));
  return true;
}

bool IsDateLetter(char c) {
  c = Upper(c);
  return c == 'Y' || c == 'M' || c == 'D' || c == 'H' || c == 'S';
}

bool IsAmPmAt(std::string_view s, std::size_t pos) {
  return StartsWithIgnoringCase(s, pos, "AM/PM") || StartsWithIgnoringCase(s, pos, "A/P");
}

// Whether the section shows a date or time: a date letter or AM/PM outside quotes,
// escapes and brackets, or an elapsed-time bracket.
bool HasDateParts(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      i = s.find('"', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const std::size_t end = s.find(']', i);
      if (end == std::string_view::npos) return false;
      const std::string_view inner = s.substr(i + 1, end - i - 1);
      if (!inner.empty() &&
          (Upper(inner[0]) == 'H' || Upper(inner[0]) == 'M' || Upper(inner[0]) == 'S') &&
          inner.find_first_not_of(inner[0]) == std::string_view::npos)
        return true;
      i = end;
    } else if (StartsWithIgnoringCase(s, i, "General")) {
      i += 6;
    } else if (IsDateLetter(c) || IsAmPmAt(s, i)) {
      return true;
    }
  }
  return false;
}

std::string ColorName(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kColors[] = {
      {"Black", "#000000"}, {"White", "#FFFFFF"},  {"Red", "#FF0000"},     {"Green", "#00FF00"},
      {"Blue", "#0000FF"},  {"Yellow", "#FFFF00"}, {"Magenta", "#FF00FF"}, {"Cyan", "#00FFFF"},
  };
  for (const auto& [colorName, rgb] : kColors)
    if (EqualsIgnoringCase(name, colorName)) return std::string(rgb);
  // [Color1] .. [Color8] are the same eight colours, in palette order.
  if (StartsWithIgnoringCase(name, 0, "Color")) {
    int index = 0;
    const std::string_view digits = name.substr(5);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error == std::errc() && end == digits.data() + digits.size() && index >= 1 && index <= 8)
      return std::string(kColors[index - 1].second);
  }
  return {};
}

// A bracket item other than an elapsed time: colour, condition, currency or locale.
bool ReadBracket(std::string_view inner, TKFormatSection& section, std::string& currency) {
  if (std::string rgb = ColorName(inner); !rgb.empty()) {
    section.Color = std::move(rgb);
    return true;
  }
  if (!inner.empty() && inner[0] == '$') {
    const std::size_t dash = inner.find('-');
    currency = std::string(inner.substr(1, dash == std::string_view::npos ? dash : dash - 1));
    return true;
  }
  static constexpr std::pair<std::string_view, TKFormatCondition> kOperators[] = {
      {"<=", TKFormatCondition::LessEqual}, {">=", TKFormatCondition::GreaterEqual},
      {"<>", TKFormatCondition::NotEqual},  {"<", TKFormatCondition::Less},
      {">", TKFormatCondition::Greater},    {"=", TKFormatCondition::Equal},
  };
  for (const auto& [op, condition] : kOperators) {
    if (inner.substr(0, op.size()) != op) continue;
    const std::string_view number = inner.substr(op.size());
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty())
      return false;
    section.Condition = condition;
    section.ConditionValue = value;
    return true;
  }
  return false;
}

void AddLiteral(TKFormatSection& section, std::string_view text) {
  if (text.empty()) return;
  if (!section.Parts.empty() && section.Parts.back().Kind == TKFormatPartKind::Literal) {
    section.Parts.back().Text += text;
    return;
  }
  TKFormatPart part;
  part.Text = std::string(text);
  section.Parts.push_back(std::move(part));
}

// Reads a literal at pos (quoted text, escape, padding, fill or a byte that stands for
// itself) and moves pos past it; false when the byte at pos is none of these.
bool ReadLiteral(std::string_view s, std::size_t& pos, TKFormatSection& section) {
  const char c = s[pos];
  if (c == '"') {
    const std::size_t close = s.find('"', pos + 1);
    AddLiteral(section, s.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return true;
  }
  if (c == '\\' || c == '_' || c == '*') {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(s[pos + 1]));
    if (c == '\\') AddLiteral(section, s.substr(pos + 1, length));
    if (c == '_') AddLiteral(section, " ");
    pos += 1 + length;  // a fill character repeats to the cell's width: left out
    return true;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(c));
    AddLiteral(section, s.substr(pos, length));
    pos += length;
    return true;
  }
  static constexpr std::string_view kSelf = " $-+():!^&'~{}<>=";
  if (kSelf.find(c) != std::string_view::npos) {
    AddLiteral(section, s.substr(pos, 1));
    ++pos;
    return true;
  }
  return false;
}

std::size_t RunLength(std::string_view s, std::size_t pos, char letter) {
  std::size_t end = pos;
  while (end < s.size() && Upper(s[end]) == Upper(letter))
    ++end;
  return end - pos;
}

bool ParseDateSection(std::string_view s, TKFormatSection& section) {
  std::string currency;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char c = s[pos];
    const char u = Upper(c);
    TKFormatPart part;
    if (c == '[') {
      const std::size_t end = s.find(']', pos);
      const std::string_view inner = s.substr(pos + 1, end - pos - 1);
      pos = end + 1;
      const char first = inner.empty() ? '\0' : Upper(inner[0]);
      if ((first == 'H' || first == 'M' || first == 'S') &&
          inner.find_first_not_of(inner[0]) == std::string_view::npos) {
        part.Kind = first == 'H'   ? TKFormatPartKind::Hours
                    : first == 'M' ? TKFormatPartKind::Minutes
                                   : TKFormatPartKind::Seconds;
        part.Elapsed = true;
        part.Long = inner.size() > 1;
        section.Parts.push_back(std::move(part));
        continue;
      }
      if (!ReadBracket(inner, section, currency) || !currency.empty()) return false;
      continue;
    }
    if (IsAmPmAt(s, pos)) {
      part.Kind = TKFormatPartKind::AmPm;
      pos += StartsWithIgnoringCase(s, pos, "AM/PM") ? 5 : 3;
      section.Parts.push_back(std::move(part));
      continue;
    }
    if (IsDateLetter(c)) {
      const std::size_t n = RunLength(s, pos, c);
      pos += n;
      if (u == 'Y') {
        part.Kind = TKFormatPartKind::Year;
        part.Long = n > 2;
      } else if (u == 'D') {
        part.Kind = n > 2 ? TKFormatPartKind::DayOfWeek : TKFormatPartKind::Day;
        part.Long = n == 2 || n > 3;
      } else if (u == 'H') {
        part.Kind = TKFormatPartKind::Hours;
        part.Long = n > 1;
      } else if (u == 'S') {
        part.Kind = TKFormatPartKind::Seconds;
        part.Long = n > 1;
        if (pos + 1 < s.size() && s[pos] == '.' && s[pos + 1] == '0') {
          const std::size_t zeros = RunLength(s, pos + 1, '0');
          part.DecimalPlaces = static_cast<int32_t>(zeros);
          pos += 1 + zeros;
        }
      } else {  // M: month, or minutes next to hours or seconds (settled below)
        part.Kind = TKFormatPartKind::Month;
        part.Long = n == 2 || n > 3;
        part.Textual = n > 2;
      }
      section.Parts.push_back(std::move(part));
      continue;
    }
    if (c == '.' || c == ',' || c == '/') {
      AddLiteral(section, s.substr(pos, 1));
      ++pos;
      continue;
    }
    if (!ReadLiteral(s, pos, section)) return false;
  }
  // A short m or mm right after hours or right before seconds is minutes.
  bool hasDate = false;
  for (std::size_t i = 0; i < section.Parts.size(); ++i) {
    TKFormatPart& part = section.Parts[i];
    if (part.Kind == TKFormatPartKind::Month && !part.Textual) {
      auto neighbour = [&section](std::size_t from, int step) -> const TKFormatPart* {
        for (std::size_t j = from + step; j < section.Parts.size(); j += step)
          if (section.Parts[j].Kind != TKFormatPartKind::Literal) return &section.Parts[j];
        return nullptr;
      };
      const TKFormatPart* before = i > 0 ? neighbour(i, -1) : nullptr;
      const TKFormatPart* after = neighbour(i, 1);
      if ((before != nullptr && before->Kind == TKFormatPartKind::Hours) ||
          (after != nullptr && after->Kind == TKFormatPartKind::Seconds))
        part.Kind = TKFormatPartKind::Minutes;
    }
    if (part.Kind == TKFormatPartKind::Year || part.Kind == TKFormatPartKind::Month ||
        part.Kind == TKFormatPartKind::Day || part.Kind == TKFormatPartKind::DayOfWeek)
      hasDate = true;
  }
  section.Kind = hasDate ? TKFormatKind::Date : TKFormatKind::Time;
  return true;
}

TKFormatPart PartOf(TKFormatPartKind kind) {
  TKFormatPart part;
  part.Kind = kind;
  return part;
}

bool IsDigitChar(char c) {
  return c == '0' || c == '#' || c == '?';
}

// The digits of a number, from pos: integer digits with grouping commas, scaling commas,
// a decimal point with decimals, an exponent, or a fraction. Moves pos past them.
bool ReadNumber(std::string_view s, std::size_t& pos, TKFormatSection& section) {
  TKFormatPart part;
  part.Kind = TKFormatPartKind::Digits;
  int32_t commas = 0;  // commas since the last digit
  bool point = false;
  auto endGroup = [&] {
    if (commas == 0) return;
    // Commas after the last digit scale; commas between digits group.
    for (int32_t i = 0; i < commas; ++i)
      part.Scale *= 1000;
    commas = 0;
  };
  while (pos < s.size()) {
    const char c = s[pos];
    if (IsDigitChar(c)) {
      if (commas > 0 && !point) part.Grouping = true;
      commas = 0;
      if (point)
        ++part.DecimalPlaces;
      else if (c == '0')
        ++part.MinIntegerDigits;  // "#" shows no digit of its own
      ++pos;
    } else if (c == ',') {
      ++commas;
      ++pos;
    } else if (c == '.' && !point) {
      endGroup();
      point = true;
      ++pos;
    } else {
      break;
    }
  }
  endGroup();
  if (pos < s.size() && Upper(s[pos]) == 'E' && pos + 1 < s.size() &&
      (s[pos + 1] == '+' || s[pos + 1] == '-')) {
    std::size_t p = pos + 2;
    int32_t exponent = 0;
    while (p < s.size() && IsDigitChar(s[p])) {
      ++exponent;
      ++p;
    }
    if (exponent == 0 || part.Scale != 1) return false;
    part.Kind = TKFormatPartKind::Scientific;
    part.MinExponentDigits = exponent;
    if (part.MinIntegerDigits == 0) part.MinIntegerDigits = 1;
    pos = p;
    section.Kind = TKFormatKind::Scientific;
  }
  section.Parts.push_back(std::move(part));
  return true;
}

// "# ?/?", "?/?", "# ??/16": integer part (optional), numerator, slash, denominator.
bool ReadFraction(std::string_view s, std::size_t& pos, TKFormatSection& section) {
  std::size_t p = pos;
  while (p < s.size() && IsDigitChar(s[p]))
    ++p;
  const std::string_view first = s.substr(pos, p - pos);
  TKFormatPart part;
  part.Kind = TKFormatPartKind::Fraction;
  std::string_view numerator = first;
  if (p < s.size() && s[p] == ' ') {
    std::size_t q = p;
    while (q < s.size() && s[q] == ' ')
      ++q;
    std::size_t n = q;
    while (n < s.size() && IsDigitChar(s[n]))
      ++n;
    if (n == q || n >= s.size() || s[n] != '/') return false;
    part.Long = true;
    part.MinIntegerDigits = static_cast<int32_t>(std::count(first.begin(), first.end(), '0'));
    numerator = s.substr(q, n - q);
    p = n;
  }
  if (p >= s.size() || s[p] != '/' || numerator.empty()) return false;
  ++p;
  std::size_t d = p;
  while (d < s.size() && IsDigitChar(s[d]))
    ++d;
  if (d > p) {
    part.MinDenominatorDigits = static_cast<int32_t>(d - p);
  } else {
    while (d < s.size() && s[d] >= '0' && s[d] <= '9')
      ++d;
    if (d == p) return false;
    std::from_chars(s.data() + p, s.data() + d, part.DenominatorValue);
    if (part.DenominatorValue <= 0) return false;
    part.MinDenominatorDigits = static_cast<int32_t>(d - p);
  }
  part.MinNumeratorDigits = static_cast<int32_t>(numerator.size());
  section.Parts.push_back(std::move(part));
  section.Kind = TKFormatKind::Fraction;
  pos = d;
  return true;
}

bool LooksLikeFraction(std::string_view s, std::size_t pos) {
  std::size_t p = pos;
  while (p < s.size() && (IsDigitChar(s[p]) || s[p] == ' '))
    ++p;
  return p < s.size() && s[p] == '/';
}

bool ParseNumberSection(std::string_view s, TKFormatSection& section) {
  section.Kind = TKFormatKind::Number;
  std::string currency;
  bool percent = false;
  bool number = false;  // digits, General or "@" seen
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char c = s[pos];
    const bool numberPart = IsDigitChar(c) || c == '.' || c == ',' || c == '@' ||
                            StartsWithIgnoringCase(s, pos, "General");
    if (numberPart) {
      if (number) return false;  // literal text between two digit groups
      number = true;
      if (c == '@') {
        section.Parts.push_back(PartOf(TKFormatPartKind::TextContent));
        section.Kind = TKFormatKind::Text;
        ++pos;
      } else if (StartsWithIgnoringCase(s, pos, "General")) {
        section.Parts.push_back(PartOf(TKFormatPartKind::General));
        section.Kind = TKFormatKind::General;
        pos += 7;
      } else if (LooksLikeFraction(s, pos)) {
        if (!ReadFraction(s, pos, section)) return false;
      } else if (!ReadNumber(s, pos, section)) {
        return false;
      }
      continue;
    }
    if (c == '[') {
      const std::size_t end = s.find(']', pos);
      if (!ReadBracket(s.substr(pos + 1, end - pos - 1), section, currency)) return false;
      pos = end + 1;
      if (!currency.empty()) {
        TKFormatPart part;
        part.Kind = TKFormatPartKind::CurrencySymbol;
        part.Text = std::move(currency);
        currency.clear();
        section.Parts.push_back(std::move(part));
      }
      continue;
    }
    if (c == '%') {
      percent = true;
      AddLiteral(section, "%");
      ++pos;
    } else if (c == '/') {
      AddLiteral(section, "/");
      ++pos;
    } else if (!ReadLiteral(s, pos, section)) {
      return false;
    }
  }
  bool hasCurrency = false;
  for (const TKFormatPart& part : section.Parts)
    hasCurrency = hasCurrency || part.Kind == TKFormatPartKind::CurrencySymbol;
  if (section.Kind == TKFormatKind::Text) {
    if (percent || hasCurrency) return false;
  } else if (section.Kind == TKFormatKind::General) {
    if (percent || hasCurrency) return false;
  } else if (percent) {
    if (hasCurrency || section.Kind != TKFormatKind::Number) return false;
    section.Kind = TKFormatKind::Percent;
  } else if (hasCurrency) {
    if (section.Kind != TKFormatKind::Number) return false;
    section.Kind = TKFormatKind::Currency;
  }
  return true;
}

bool ParseSection(std::string_view s, TKFormatSection& section) {
  return HasDateParts(s) ? ParseDateSection(s, section) : ParseNumberSection(s, section);
}

}  // namespace

bool ParseNumberFormat(const std::string& code, TKNumberFormat& format) {
  format.Sections.clear();
  const std::string_view named = NamedFormatCode(code);
  if (named.empty()) {
    TKFormatSection general;
    general.Parts.push_back(PartOf(TKFormatPartKind::General));
    format.Sections.push_back(std::move(general));
    return true;
  }
  std::vector<std::string_view> texts;
  if (!SplitSections(named, texts) || texts.size() > 4) return false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    TKFormatSection section;
    if (!ParseSection(texts[i], section)) {
      format.Sections.clear();
      return false;
    }
    // Only the last section may show the text.
    if (section.Kind == TKFormatKind::Text && i + 1 != texts.size()) {
      format.Sections.clear();
      return false;
    }
    format.Sections.push_back(std::move(section));
  }
  return true;
}

bool IsDateTimeFormat(const std::string& code) {
  TKNumberFormat format;
  if (!ParseNumberFormat(code, format)) return false;
  const TKFormatKind kind = format.Sections.front().Kind;
  return kind == TKFormatKind::Date || kind == TKFormatKind::Time;
}

}  // namespace kelvane
