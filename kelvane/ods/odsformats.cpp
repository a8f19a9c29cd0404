/*
 * Turns number-format codes into OpenDocument data styles and text properties into text styles. A
 * code is parsed into sections; one becomes the main style, and each of the others becomes a
 * sub-style that the main one reaches through a conditional style:map. TKODSDataStyles settles the
 * names in its constructor, answers lookups by style index, and later writes the styles by
 * counting through the same list, so names and definitions agree. TKODSTextStyles hands out names
 * on demand, so its Write has to follow the last call of Name.
 */
#include "kelvane/ods/detail/odsformats.h"

#include <unordered_map>
#include <utility>

#include "kelvane/save/numberformat.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane {

namespace {

using detail::kBlock;
using detail::kOnNewLine;
using detail::TKElementWriter;

// Kinds without a case of their own, General among them, become a plain number style.
const char* ElementOf(TKFormatKind kind) {
  switch (kind) {
    case TKFormatKind::Percent:
      return "number:percentage-style";
    case TKFormatKind::Currency:
      return "number:currency-style";
    case TKFormatKind::Date:
      return "number:date-style";
    case TKFormatKind::Time:
      return "number:time-style";
    case TKFormatKind::Text:
      return "number:text-style";
    default:
      return "number:number-style";
  }
}

std::string ConditionText(TKFormatCondition condition, double value) {
  // Indexed by the enum's integer value, so the order here must follow the declaration of
  // TKFormatCondition; reordering either one alone would write the wrong operator. Less with 0
  // gives "value()<0".
  static const char* const kOperators[] = {"", "<", "<=", ">", ">=", "=", "!="};
  std::string text = "value()";
  text += kOperators[static_cast<int>(condition)];
  text += ShortestDecimalText(value);
  return text;
}

// One style:map of a main style: when the condition holds for a value, the reader formats it with
// the named sub-style instead.
struct Map {
  std::string condition;
  std::string styleName;
};

// Literal text and currency symbols carry content and return at once. The other kinds pick an
// element name and collect attributes for the one empty element written at the end.
void WritePart(TKElementWriter& out, const TKFormatPart& part) {
  TKAttributes& attrs = out.NewList();
  // Shared by the date and time parts. A month that is both Long and Textual gets number:style and
  // number:textual, and so is spelled out in full.
  auto styleLong = [&attrs, &part] {
    if (part.Long) attrs.Add("number:style", "long", false);
  };
  const char* element = nullptr;
  switch (part.Kind) {
    case TKFormatPartKind::Literal:
      out.Element("number:text", part.Text, kOnNewLine);
      return;
    case TKFormatPartKind::CurrencySymbol:
      out.Element("number:currency-symbol", part.Text, kOnNewLine);
      return;
    case TKFormatPartKind::General:
      // No number:decimal-places is written, which leaves the number of decimals to the reader.
      attrs.Add("number:min-integer-digits", "1", false);
      element = "number:number";
      break;
    case TKFormatPartKind::Digits:
      attrs.Add("number:decimal-places", detail::DecimalText(part.DecimalPlaces), false);
      attrs.Add("number:min-integer-digits", detail::DecimalText(part.MinIntegerDigits), false);
      if (part.Grouping) attrs.Add("number:grouping", "true", false);
      // A factor of 1 changes nothing and is left out. With a scale of 1000 the reader divides
      // before showing, so 5000 appears as 5.
      if (part.Scale != 1)
        attrs.Add("number:display-factor", ShortestDecimalText(part.Scale), false);
      element = "number:number";
      break;
    case TKFormatPartKind::Scientific:
      attrs.Add("number:decimal-places", detail::DecimalText(part.DecimalPlaces), false);
      attrs.Add("number:min-integer-digits", detail::DecimalText(part.MinIntegerDigits), false);
      attrs.Add("number:min-exponent-digits", detail::DecimalText(part.MinExponentDigits), false);
      element = "number:scientific-number";
      break;
    case TKFormatPartKind::Fraction:
      // For fractions Long says that there is a whole part. Without number:min-integer-digits the
      // reader shows none, so 1.5 appears as 3/2 and not as 1 1/2.
      if (part.Long)
        attrs.Add("number:min-integer-digits", detail::DecimalText(part.MinIntegerDigits), false);
      attrs.Add("number:min-numerator-digits", detail::DecimalText(part.MinNumeratorDigits), false);
      attrs.Add("number:min-denominator-digits", detail::DecimalText(part.MinDenominatorDigits),
                false);
      // Set when the format fixes the denominator: with 8, one half is shown as 4/8. Otherwise the
      // reader picks one within the digit limits above.
      if (part.DenominatorValue > 0)
        attrs.Add("number:denominator-value", detail::DecimalText(part.DenominatorValue), false);
      element = "number:fraction";
      break;
    case TKFormatPartKind::TextContent:
      element = "number:text-content";
      break;
    case TKFormatPartKind::Year:
      styleLong();
      element = "number:year";
      break;
    case TKFormatPartKind::Month:
      styleLong();
      if (part.Textual) attrs.Add("number:textual", "true", false);
      element = "number:month";
      break;
    case TKFormatPartKind::Day:
      styleLong();
      element = "number:day";
      break;
    case TKFormatPartKind::DayOfWeek:
      styleLong();
      element = "number:day-of-week";
      break;
    case TKFormatPartKind::Hours:
      styleLong();
      element = "number:hours";
      break;
    case TKFormatPartKind::Minutes:
      styleLong();
      element = "number:minutes";
      break;
    case TKFormatPartKind::Seconds:
      styleLong();
      if (part.DecimalPlaces > 0)
        attrs.Add("number:decimal-places", detail::DecimalText(part.DecimalPlaces), false);
      element = "number:seconds";
      break;
    case TKFormatPartKind::AmPm:
      element = "number:am-pm";
      break;
  }
  // Each case that gets here has set element. A new part kind needs its own case, or a null name
  // would reach the writer.
  out.Empty(element, attrs, kOnNewLine);
}

// Writes one section as one complete style. The children go out in the order the schema fixes:
// text properties, then the parts, then the maps.
void WriteSection(TKElementWriter& out, const std::string& name, const TKFormatSection& section,
                  bool isVolatile, const std::vector<Map>& maps) {
  TKAttributes& attrs = out.NewList();
  attrs.Add("style:name", name, false);
  // Sub-styles are reached through a map and not named by DataStyleName, so they can look unused;
  // the mark asks readers to keep them.
  if (isVolatile) attrs.Add("style:volatile", "true", false);
  if (section.Kind == TKFormatKind::Time) {
    // Elapsed hours must run past a day: with the attribute set to false, 30 hours show as 30 and
    // not as 6.
    for (const TKFormatPart& part : section.Parts)
      if (part.Elapsed && part.Kind == TKFormatPartKind::Hours)
        attrs.Add("number:truncate-on-overflow", "false", true);
  }
  out.Start(ElementOf(section.Kind), attrs, kBlock);
  if (!section.Color.empty())
    out.Empty("style:text-properties", {{"fo:color", section.Color}}, kOnNewLine);
  for (const TKFormatPart& part : section.Parts)
    WritePart(out, part);
  for (const Map& map : maps)
    out.Empty("style:map",
              {{"style:condition", map.condition}, {"style:apply-style-name", map.styleName}},
              kOnNewLine);
  out.End();
}

TKFormatPart PartOfKind(TKFormatPartKind kind) {
  TKFormatPart part;
  part.Kind = kind;
  return part;
}

// True when a data style would add nothing to the reader's default display. A colour, a condition
// or a second part, such as a literal beside the number, is enough to need a style.
bool IsPlainGeneral(const TKNumberFormat& format) {
  if (format.Sections.size() != 1) return false;
  const TKFormatSection& section = format.Sections.front();
  return section.Kind == TKFormatKind::General && section.Color.empty() &&
         section.Condition == TKFormatCondition::None && section.Parts.size() == 1;
}

}  // namespace

// Appended rather than built with "N" + text, which g++ 12 warns about at -O3 (a false
// -Wrestrict in char_traits).
std::string NumberedName(const char* prefix, int32_t number) {
  std::string name(prefix);
  detail::AppendDecimal(name, number);
  return name;
}

// Returns false and writes nothing when the code cannot be parsed or is plain General. Otherwise,
// with two numeric sections and a text section under the name N1, it writes N1P0 for value()>=0,
// N1P1 for value()<0, and then N1 itself from the text section with maps to both.
bool WriteODSDataStyle(TKsspXMLWriter& writer, const std::string& name, const std::string& code) {
  TKNumberFormat format;
  if (!ParseNumberFormat(code, format) || IsPlainGeneral(format)) return false;
  std::vector<TKFormatSection> numeric = std::move(format.Sections);
  TKFormatSection text;
  bool hasText = false;
  // A text section is split off only when it is last and has company. A code that is nothing but a
  // text section stays in numeric and becomes the main style.
  if (numeric.size() > 1 && numeric.back().Kind == TKFormatKind::Text) {
    text = std::move(numeric.back());
    numeric.pop_back();
    hasText = true;
  }
  bool explicitConditions = false;
  for (const TKFormatSection& section : numeric)
    explicitConditions = explicitConditions || section.Condition != TKFormatCondition::None;
  // A text section takes the numbers only when the numeric sections cover every number
  // with conditions of their own: two or three sign sections.
  if (hasText && (numeric.size() < 2 || explicitConditions)) hasText = false;
  // conditions[i] belongs to numeric[i]. The list may be longer than the number of mapped
  // sections; the surplus is not read.
  std::vector<std::pair<TKFormatCondition, double>> conditions;
  if (explicitConditions) {
    // The last section is left out because it becomes the main style and takes whatever the others
    // do not match.
    for (std::size_t i = 0; i + 1 < numeric.size(); ++i) {
      const TKFormatSection& section = numeric[i];
      // A section without a condition among explicit ones falls back to a sign test. For [>100]
      // followed by two bare sections the tests are >100 and <0, and the third section takes 0 to
      // 100.
      if (section.Condition != TKFormatCondition::None)
        conditions.emplace_back(section.Condition, section.ConditionValue);
      else
        conditions.emplace_back(i == 0 ? TKFormatCondition::GreaterEqual : TKFormatCondition::Less,
                                0);
    }
  } else if (numeric.size() == 2) {
    // Zero belongs to the first of two sections. The second condition is used only when a text
    // section is the main style; otherwise the second section is the main style itself.
    conditions = {{TKFormatCondition::GreaterEqual, 0}, {TKFormatCondition::Less, 0}};
  } else if (numeric.size() == 3) {
    // With three sections zero has its own, so the first test is strict here. The test for
    // equality is used only beside a text section.
    conditions = {{TKFormatCondition::Greater, 0},
                  {TKFormatCondition::Less, 0},
                  {TKFormatCondition::Equal, 0}};
  }
  // Without a text section the last numeric section is the main style and needs no
  // condition of its own.
  const std::size_t mapped = hasText ? numeric.size() : numeric.size() - 1;
  TKElementWriter out(writer);
  std::vector<Map> maps;
  // Sub-styles come out before the main style that refers to them, and get no maps of their own.
  for (std::size_t i = 0; i < mapped; ++i) {
    const std::string subName = name + "P" + detail::DecimalText(static_cast<int32_t>(i));
    WriteSection(out, subName, numeric[i], true, {});
    maps.push_back({ConditionText(conditions[i].first, conditions[i].second), subName});
  }
  WriteSection(out, name, hasText ? text : numeric.back(), false, maps);
  return true;
}

// Rebuilds the date text from the parsed fields instead of copying the input. On failure value and
// hasTime keep what they held.
bool ODSDateValue(const std::string& data, std::string& value, bool& hasTime) {
  TKDateTimeFields fields;
  if (!ParseDateTime(data, fields)) return false;
  value = DateTimeText(fields);
  hasTime = fields.HasTime;
  return true;
}

// Fills one entry for each style index, and styles with the same code share a name. With a General
// default, the codes General, 0.00, General, 0.00 give an empty name, N1, an empty name and N1.
TKODSDataStyles::TKODSDataStyles(const TKStyles& styles) {
  std::unordered_map<std::string, std::size_t> byCode;  // code -> index into perStyle_
  perStyle_.resize(static_cast<std::size_t>(styles.Count()));
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const std::string& code = styles.Items(i).NumberFormat();
    Entry& entry = perStyle_[static_cast<std::size_t>(i)];
    // The index found is that of an earlier style, whose entry is already complete, so it can be
    // copied as it stands.
    if (const auto it = byCode.find(code); it != byCode.end()) {
      entry = perStyle_[it->second];
      continue;
    }
    // Recorded before the parse, so a code that gets no name is remembered too and is not parsed
    // again.
    byCode.emplace(code, static_cast<std::size_t>(i));
    TKNumberFormat format;
    // The same test as in WriteODSDataStyle, so a code that gets a number here is also written
    // there. Changing one test alone would leave cells naming a style that does not exist.
    if (!ParseNumberFormat(code, format) || IsPlainGeneral(format)) continue;
    codes_.push_back(code);
    // The code is already in the list, so numbering starts at 1; Write arrives at the same number
    // from the position.
    entry.name = NumberedName("N", static_cast<int32_t>(codes_.size()));
    entry.date = IsDateTimeFormat(code);
  }
  // When the default style has a format of its own, a cell without a data style would inherit it.
  // The entries still unnamed then get an explicit General style; otherwise they stay empty.
  TKNumberFormat defaultFormat;
  if (!ParseNumberFormat(styles.DefaultStyle().NumberFormat(), defaultFormat) ||
      IsPlainGeneral(defaultFormat))
    return;
  for (Entry& entry : perStyle_) {
    if (!entry.name.empty()) continue;
    entry.name = "Ngeneral";
    general_ = true;
  }
}

const std::string& TKODSDataStyles::DataStyleName(int32_t styleIndex) const {
  // Static, so that the returned reference stays valid. An empty name thus means either an index
  // out of range or a style that needs no data style.
  static const std::string kNone;
  if (styleIndex < 0 || styleIndex >= static_cast<int32_t>(perStyle_.size())) return kNone;
  return perStyle_[static_cast<std::size_t>(styleIndex)].name;
}

bool TKODSDataStyles::ShowsDate(int32_t styleIndex) const {
  if (styleIndex < 0 || styleIndex >= static_cast<int32_t>(perStyle_.size())) return false;
  return perStyle_[static_cast<std::size_t>(styleIndex)].date;
}

void TKODSDataStyles::Write(TKsspXMLWriter& writer) const {
  // Written by hand because WriteODSDataStyle refuses plain General.
  if (general_) {
    TKElementWriter out(writer);
    out.Start("number:number-style", {{"style:name", "Ngeneral"}}, kBlock);
    WritePart(out, PartOfKind(TKFormatPartKind::General));
    out.End();
  }
  for (std::size_t i = 0; i < codes_.size(); ++i)
    WriteODSDataStyle(writer, NumberedName("N", static_cast<int32_t>(i + 1)), codes_[i]);
}

// Equal properties share one name, found by a linear search through the styles so far; new ones
// are numbered T1, T2 and so on. The reference returned is to the name held in styles_.
const std::string& TKODSTextStyles::Name(const TKTextProperties& properties) {
  for (const auto& [known, name] : styles_)
    if (known == properties) return name;
  styles_.emplace_back(properties, NumberedName("T", static_cast<int32_t>(styles_.size() + 1)));
  return styles_.back().second;
}

void TKODSTextStyles::Write(TKsspXMLWriter& writer) const {
  TKElementWriter out(writer);
  for (const auto& [properties, name] : styles_) {
    out.Start("style:style", {{"style:name", name}, {"style:family", "text"}}, kBlock);
    // Makes its own element writer over the same XML writer, so its element lands inside the style
    // opened above.
    WriteODSTextProperties(writer, properties);
    out.End();
  }
}

// Only what is set is written. An empty name, a size of 0 or a false flag adds no attribute, so
// the text inherits that property instead of having it switched off.
void WriteODSTextProperties(TKsspXMLWriter& writer, const TKTextProperties& properties) {
  TKElementWriter out(writer);
  TKAttributes& attrs = out.NewList();
  if (!properties.FontName.empty()) attrs.Add("fo:font-family", properties.FontName, false);
  if (properties.FontSize > 0) {
    const std::string size = FormatDecimals(properties.FontSize, 2) + "pt";
    // The format keeps separate properties for Western, Asian and complex scripts. Size, weight
    // and slant are set for all three, or text in the other scripts would ignore them.
    attrs.Add("fo:font-size", size, false);
    attrs.Add("style:font-size-asian", size, false);
    attrs.Add("style:font-size-complex", size, false);
  }
  if (properties.Bold) {
    attrs.Add("fo:font-weight", "bold", false);
    attrs.Add("style:font-weight-asian", "bold", false);
    attrs.Add("style:font-weight-complex", "bold", false);
  }
  if (properties.Italic) {
    attrs.Add("fo:font-style", "italic", false);
    attrs.Add("style:font-style-asian", "italic", false);
    attrs.Add("style:font-style-complex", "italic", false);
  }
  if (properties.Underline) {
    attrs.Add("style:text-underline-style", "solid", false);
    attrs.Add("style:text-underline-width", "auto", false);
    // Makes the line follow the colour of the text.
    attrs.Add("style:text-underline-color", "font-color", false);
  }
  if (properties.StrikeOut) {
    attrs.Add("style:text-line-through-style", "solid", false);
    attrs.Add("style:text-line-through-type", "single", false);
  }
  if (properties.Script == TKTextScript::Superscript)
    attrs.Add("style:text-position", "super 58%", false);
  else if (properties.Script == TKTextScript::Subscript)
    attrs.Add("style:text-position", "sub 58%", false);
  if (!properties.Color.empty()) attrs.Add("fo:color", properties.Color, false);
  out.Empty("style:text-properties", attrs, kOnNewLine);
}

}  // namespace kelvane
