/*
 * Splits a text with simple tags into runs of equally formatted text. RichTextRuns first has the
 * text escaped, which leaves only properly paired tags as markup, then walks the result once and
 * decodes references back to characters. A stack of properties follows the nesting: a start tag
 * pushes a changed copy of the top, an end tag pops it, and the text between two tags takes the
 * properties on top. The escaping has already settled what counts as a tag, so the helpers here
 * rely on its shape.
 */
#include "kelvane/xml/richtext.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/xml/markup.h"
#include "kelvane/xml/utf8.h"

namespace kelvane {

bool TKTextProperties::IsPlain() const {
  return *this == TKTextProperties{};
}

namespace {

using detail::EqualsIgnoringAsciiCase;

bool IsWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Decodes the reference that starts at text[pos] ("&") and ends at the next ";"; the
// escaped form holds only references the XML reader accepts.
void AppendReference(std::string& out, std::string_view text, std::size_t& pos) {
  const std::size_t end = text.find(';', pos);
  if (end == std::string_view::npos) {  // not produced by the escaping; kept as text
    out.push_back('&');
    return;
  }
  // pos is left on the semicolon, so the caller's loop increment moves past the reference. For
  // &#x41; the name is #x41, the digits 41 in base 16 give 65, and A is appended.
  const std::string_view name = text.substr(pos + 1, end - pos - 1);
  pos = end;
  if (name == "amp") {
    out.push_back('&');
  } else if (name == "lt") {
    out.push_back('<');
  } else if (name == "gt") {
    out.push_back('>');
  } else if (name == "quot") {
    out.push_back('"');
  } else if (name == "apos") {
    out.push_back('\'');
  } else if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t code = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    AppendUTF8(out, code);
  }
}

std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&')
      AppendReference(out, text, i);
    else
      out.push_back(text[i]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" for the colour forms a font tag may carry; empty for any other text.
std::string ColorValue(std::string_view value) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"black", "#000000"},  {"silver", "#C0C0C0"}, {"gray", "#808080"},   {"white", "#FFFFFF"},
      {"maroon", "#800000"}, {"red", "#FF0000"},    {"purple", "#800080"}, {"fuchsia", "#FF00FF"},
      {"green", "#008000"},  {"lime", "#00FF00"},   {"olive", "#808000"},  {"yellow", "#FFFF00"},
      {"navy", "#000080"},   {"blue", "#0000FF"},   {"teal", "#008080"},   {"aqua", "#00FFFF"},
  };
  for (const auto& [name, rgb] : kNames)
    if (EqualsIgnoringAsciiCase(value, name)) return std::string(rgb);
  if (value.empty() || value[0] != '#') return {};
  const std::string_view digits = value.substr(1);
  if (digits.size() != 3 && digits.size() != 6) return {};
  std::string rgb = "#";
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return {};
    const char upper = "0123456789ABCDEF"[digit];
    rgb.push_back(upper);
    // The short form doubles each digit, so #f80 becomes #FF8800.
    if (digits.size() == 3) rgb.push_back(upper);
  }
  return rgb;
}

// A font size in points: a plain positive decimal number no larger than 409.
double SizeValue(std::string_view value) {
  double size = 0;
  // from_chars skips no leading white space and takes no plus sign, and the end test refuses
  // trailing text: 12.5 is accepted, while 12pt gives 0. The caller takes 0 to mean no usable
  // size.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
  if (error != std::errc() || end != value.data() + value.size()) return 0;
  return size > 0 && size <= 409 ? size : 0;
}

// Drops a namespace prefix, so ss:Size is matched as Size.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Reads the start tag in tag (from "<" to ">", as the escaping keeps it) and applies it.
void ApplyStartTag(std::string_view tag, TKTextProperties& properties) {
  std::size_t pos = 1;
  while (pos < tag.size() && !IsWhitespace(tag[pos]) && tag[pos] != '>')
    ++pos;
  const std::string_view name = tag.substr(1, pos - 1);
  if (EqualsIgnoringAsciiCase(name, "B") || EqualsIgnoringAsciiCase(name, "Strong")) {
    properties.Bold = true;
  } else if (EqualsIgnoringAsciiCase(name, "I") || EqualsIgnoringAsciiCase(name, "Em")) {
    properties.Italic = true;
  } else if (EqualsIgnoringAsciiCase(name, "U")) {
    properties.Underline = true;
  } else if (EqualsIgnoringAsciiCase(name, "S") || EqualsIgnoringAsciiCase(name, "Strike")) {
    properties.StrikeOut = true;
  } else if (EqualsIgnoringAsciiCase(name, "Sup")) {
    properties.Script = TKTextScript::Superscript;
  } else if (EqualsIgnoringAsciiCase(name, "Sub")) {
    properties.Script = TKTextScript::Subscript;
  } else if (!EqualsIgnoringAsciiCase(name, "Font")) {
    // An unknown tag changes nothing, yet the caller still pushes its copy, so that the end tag
    // has an entry to pop.
    return;
  }
  // Attributes: name S? "=" S? quoted value, as the escaping accepts them.
  for (;;) {
    while (pos < tag.size() && IsWhitespace(tag[pos]))
      ++pos;
    const std::size_t nameStart = pos;
    while (pos < tag.size() && !IsWhitespace(tag[pos]) && tag[pos] != '=' && tag[pos] != '>')
      ++pos;
    // At the greater-than sign no name can be read, which is the normal way out of the loop.
    if (pos == nameStart) return;
    const std::string_view attribute = LocalName(tag.substr(nameStart, pos - nameStart));
    const std::size_t open = tag.find_first_of("\"'", pos);
    if (open == std::string_view::npos) return;
    const std::size_t close = tag.find(tag[open], open + 1);
    if (close == std::string_view::npos) return;
    const std::string value = Decoded(tag.substr(open + 1, close - open - 1));
    pos = close + 1;
    // Attributes of other tags are read past without effect. For a font tag, a value that cannot
    // be used leaves the setting inherited from the enclosing tag.
    if (!EqualsIgnoringAsciiCase(name, "Font")) continue;
    if (EqualsIgnoringAsciiCase(attribute, "Face")) {
      if (!value.empty()) properties.FontName = value;
    } else if (EqualsIgnoringAsciiCase(attribute, "Size")) {
      if (const double size = SizeValue(value); size > 0) properties.FontSize = size;
    } else if (EqualsIgnoringAsciiCase(attribute, "Color")) {
      if (std::string rgb = ColorValue(value); !rgb.empty()) properties.Color = std::move(rgb);
    }
  }
}

// Keeps the list free of empty runs and of neighbours with equal properties, so an unknown tag
// around part of a text does not split it.
void AddRun(std::vector<TKTextRun>& runs, std::string text, const TKTextProperties& properties) {
  if (text.empty()) return;
  if (!runs.empty() && runs.back().Properties == properties) {
    runs.back().Text += text;
    return;
  }
  runs.push_back({std::move(text), properties});
}

}  // namespace

bool RichTextRuns(const std::string& text, std::vector<TKTextRun>& runs) {
  runs.clear();
  std::string escaped;
  bool hasMarkup = false;
  // A refused tag comes back from the decoding as it was typed, so 1 < 2 stays 1 < 2.
  EscapeMarkupText(text, escaped, hasMarkup);
  // Every "<" left in the escaped form opens a kept tag, and the kept tags nest.
  std::vector<TKTextProperties> stack(1);
  std::string current;
  const std::string_view view = escaped;
  for (std::size_t i = 0; i < view.size(); ++i) {
    const char c = view[i];
    if (c == '&') {
      AppendReference(current, view, i);
    } else if (c == '\r') {  // a reader reads a bare CR as LF; LF is always a reference
      current.push_back('\n');
    } else if (c != '<') {
      current.push_back(c);
    } else {
      // ScanTag cuts a tag at its first greater-than sign, so a kept tag has none inside its
      // values and this finds its true end.
      const std::size_t end = view.find('>', i);
      const std::string_view tag = view.substr(i, end - i + 1);
      // The text read so far belongs to the properties in force before this tag, so it is added
      // before the stack changes.
      AddRun(runs, std::move(current), stack.back());
      current.clear();
      if (tag.size() > 1 && tag[1] == '/') {
        // The bottom entry holds the default properties and is never popped, which keeps
        // stack.back() valid.
        if (stack.size() > 1) stack.pop_back();
      } else {
        // Starting from a copy lets nested tags add up: in <B>a<I>b</I></B>, a is bold and b is
        // bold and italic.
        TKTextProperties inner = stack.back();
        ApplyStartTag(tag, inner);
        stack.push_back(std::move(inner));
      }
      i = end;
    }
  }
  AddRun(runs, std::move(current), stack.back());
  return hasMarkup;
}

}  // namespace kelvane
