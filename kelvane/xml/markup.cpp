/*
 * Turns text that may hold simple tags into escaped XML in one forward pass, keeping the start and
 * end tags that pair up. Forbidden control bytes go first; then Escape copies or escapes ordinary
 * text and hands each less-than sign to ScanTag, which returns the tag rewritten for output or
 * marks it rejected. Accepted start tags wait on a stack with the text that stood before them, and
 * a matching end tag joins these parts again. Start tags still waiting when the text ends are
 * escaped like plain text.
 */
#include "kelvane/xml/markup.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/xml/detail/xmldetail.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

namespace {

// One tag met in the text.
struct StackData {
  // Kept apart from the tag until it is known whether that tag is written as markup or escaped.
  // For an end tag that closes a pair, this is the text inside the pair.
  std::string prefix;   // escaped output since the previous tag boundary
  std::string name;     // without the slash of an end tag
  std::string tagText;  // accepted: what goes into the output; rejected: the raw input
  bool rejected = false;
  bool closing = false;
};

bool IsWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Reads an ASCII XML name at pos; empty when there is none.
std::string_view ReadName(std::string_view tag, std::size_t& pos) {
  const std::size_t begin = pos;
  if (pos < tag.size() && IsNameStart(tag[pos])) {
    ++pos;
    while (pos < tag.size() && IsNameChar(tag[pos]))
      ++pos;
  }
  return tag.substr(begin, pos - begin);
}

std::size_t SkipWhitespace(std::string_view tag, std::size_t pos) {
  while (pos < tag.size() && IsWhitespace(tag[pos]))
    ++pos;
  return pos;
}

// Whether a tag the scanner accepted (raw input from "<" to ">") is also well-formed XML:
// "<" Name (S Name S? "=" S? quoted value)* S? ">", no attribute twice, or
// "</" Name S? ">".
bool HasWellFormedShape(std::string_view tag) {
  std::size_t pos = 1;
  const bool closing = pos < tag.size() && tag[pos] == '/';
  if (closing) ++pos;
  if (ReadName(tag, pos).empty()) return false;
  if (!closing) {
    std::vector<std::string_view> seen;
    for (;;) {
      // pos moves on only after a complete attribute, while p looks ahead. In <b x="1" > the
      // second round finds a space but no name and breaks with pos still before the space, which
      // the closing lines then accept.
      const std::size_t afterSpace = SkipWhitespace(tag, pos);
      if (afterSpace == pos) break;
      std::size_t p = afterSpace;
      const std::string_view attribute = ReadName(tag, p);
      if (attribute.empty()) break;
      if (std::find(seen.begin(), seen.end(), attribute) != seen.end()) return false;
      seen.push_back(attribute);
      p = SkipWhitespace(tag, p);
      if (p >= tag.size() || tag[p] != '=') return false;
      p = SkipWhitespace(tag, p + 1);
      if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return false;
      const std::size_t close = tag.find(tag[p], p + 1);
      if (close == std::string_view::npos) return false;
      pos = close + 1;
    }
  }
  pos = SkipWhitespace(tag, pos);
  return pos + 1 == tag.size() && tag[pos] == '>';
}

enum class ValueState { kNone, kAfterEquals, kInQuotes };

// Scans the tag whose less-than sign is at pos and leaves pos on its last character.
void ScanTag(const std::string& text, std::size_t& pos, StackData& entry) {
  const std::size_t start = pos;
  // The first greater-than sign ends the tag even inside quotes, so a value that holds one leaves
  // the scan in kInQuotes and the tag is rejected.
  const std::size_t end = text.find('>', start + 1);
  if (end == std::string::npos) {
    entry.rejected = true;
    entry.tagText.assign(text, start, std::string::npos);
    // The caller goes on at pos + 1, so the whole rest of the text becomes one rejected piece,
    // later less-than signs included.
    pos = text.size() - 1;
    return;
  }
  pos = end;
  bool nameDone = false;
  // word gathers characters not yet moved to tagText. bareName holds an attribute name that white
  // space separates from its equals sign, as in x = "1", until the value closes.
  std::string word;
  std::string bareName;
  ValueState value = ValueState::kNone;
  bool reject = false;
  for (std::size_t i = start + 1; i <= end && !reject; ++i) {
    const char c = text[i];
    const bool inQuotes = value == ValueState::kInQuotes;
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
      case ' ':
        if (inQuotes) {
          word.push_back(c);
        } else if (!nameDone) {
          if (word.empty()) {
            reject = true;
          } else {
            entry.name = word;
            entry.tagText += word;
            entry.tagText.push_back(c);
            word.clear();
            nameDone = true;
          }
        } else {
          if (!word.empty()) {
            if (bareName.empty()) {
              bareName = word;
              entry.tagText += word;
              word.clear();
            } else if (value == ValueState::kNone) {
              reject = true;
              break;
            }
          }
          entry.tagText.push_back(c);
        }
        break;
      case '"':
      case '\'':
        if (value == ValueState::kNone) {
          reject = true;
        } else if (value == ValueState::kAfterEquals) {
          value = ValueState::kInQuotes;
          if (!word.empty()) {
            reject = true;
          } else {
            entry.tagText.push_back(c);
          }
        } else {
          // Either kind of quote closes the value here, so x="1' gets through this scan;
          // HasWellFormedShape then looks for the same quote again and refuses it.
          entry.tagText += word;
          entry.tagText.push_back(c);
          word.clear();
          bareName.clear();
          value = ValueState::kNone;
        }
        break;
      case '&':
        if (inQuotes)
          word += xmldetail::KeepsAmpersand(text, i) ? "&" : "&amp;";
        else
          reject = true;
        break;
      case '<':
        if (inQuotes)
          word += "&lt;";
        else
          reject = true;
        break;
      case '/':
        // A tag that closes itself is refused. In <br/> the slash meets an unfinished name, and in
        // <br /> it becomes a word that is still pending at the greater-than sign.
        if (nameDone) {
          word.push_back(c);
        } else if (word.empty()) {
          entry.tagText.push_back(c);
          entry.closing = true;
        } else {
          reject = true;
        }
        break;
      case '=':
        if (value != ValueState::kNone || (!word.empty() && !bareName.empty())) {
          reject = true;
        } else {
          entry.tagText += word;
          entry.tagText.push_back(c);
          word.clear();
          value = ValueState::kAfterEquals;
        }
        break;
      case '>':  // only the last character read can be one
        if (value != ValueState::kNone || !bareName.empty() || (!word.empty() && nameDone)) {
          reject = true;
        } else {
          if (!word.empty()) {
            entry.name = word;
            entry.tagText += word;
          }
          entry.tagText.push_back(c);
        }
        break;
      default:
        word.push_back(c);
        break;
    }
  }
  // The scan is looser than XML: it lets through an empty name, a repeated attribute or attributes
  // without space between them. The raw tag must therefore pass this second check before it may be
  // kept.
  if (!reject) reject = !HasWellFormedShape(std::string_view(text).substr(start, end - start + 1));
  if (reject) {
    entry.rejected = true;
    entry.tagText.assign(text, start, end - start + 1);
  }
}

using xmldetail::kByteClasses;
using xmldetail::kReferences;

// Turns a refused tag into ordinary text that continues the text before it. References inside are
// escaped again, so <1 &lt;> becomes &lt;1 &amp;lt;&gt; and reads as typed.
void AppendRejected(std::string& current, std::string prefix, const std::string& tagText) {
  current = std::move(prefix);
  AppendEscapedXML(current, tagText, true);
}

// result starts empty. It collects the current text, so that a text without tags is
// escaped straight into the caller's string.
void Escape(const std::string& text, std::string& result, bool& hasMarkup) {
  std::string& current = result;
  std::vector<StackData> stack;
  const std::size_t size = text.size();
  std::size_t run = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const uint8_t cls = kByteClasses[static_cast<unsigned char>(text[i])];
    if (cls == xmldetail::kCopy) continue;
    current.append(text, run, i - run);
    switch (cls) {
      case xmldetail::kTab:
        current.push_back('\t');
        break;
      case xmldetail::kCarriageReturn:
        // CR LF is one line break and gives one reference, so the LF is skipped here or it would
        // add a second.
        if (i + 1 < size && text[i + 1] == '\n') {
          current += kReferences[xmldetail::kLineFeed];
          ++i;
        } else {
          current.push_back('\r');
        }
        break;
      case xmldetail::kAmpersand:
        current += xmldetail::KeepsAmpersand(text, i) ? "&" : kReferences[cls];
        break;
      case xmldetail::kControl:  // dropped before the scan
        break;
      case xmldetail::kLess: {  // a tag begins here
        StackData entry;
        entry.prefix = std::move(current);
        entry.tagText.push_back('<');
        current.clear();
        ScanTag(text, i, entry);
        if (entry.rejected) {
          AppendRejected(current, std::move(entry.prefix), entry.tagText);
        } else if (!entry.closing) {
          stack.push_back(std::move(entry));
        } else if (!stack.empty() && stack.back().name == entry.name) {
          // Only the innermost open tag can be closed, and names compare with case. In <b><i>x</b>
          // the end tag finds i on top and is escaped, and both start tags follow when the text
          // ends.
          StackData& open = stack.back();
          // For a<b>x</b>, open.prefix is a and entry.prefix is x. The joined string becomes the
          // current text again, so an outer pair can enclose it in the same way.
          current = std::move(open.prefix);
          current += open.tagText;
          current += entry.prefix;
          current += entry.tagText;
          stack.pop_back();
          hasMarkup = true;
        } else {
          AppendRejected(current, std::move(entry.prefix), entry.tagText);
        }
        break;
      }
      default:  // quote, apostrophe, greater-than sign, line feed
        current += kReferences[cls];
        break;
    }
    run = i + 1;
  }
  current.append(text, run, std::string::npos);
  if (stack.empty()) return;
  // Start tags without an end tag go back in text order, each escaped after its own prefix, and
  // current holds what follows the last one. A separate string is needed because current is result
  // itself.
  std::string withPending;
  for (const StackData& open : stack) {
    withPending += open.prefix;
    AppendEscapedXML(withPending, open.tagText, true);
  }
  withPending += current;
  result = std::move(withPending);
}

}  // namespace

void EscapeMarkupText(const std::string& text, std::string& result, bool& hasMarkup) {
  // Escape reads text while it fills result, and result is cleared first, so a shared string has
  // to be copied beforehand.
  if (&text == &result) {
    const std::string copy = text;
    EscapeMarkupText(copy, result, hasMarkup);
    return;
  }
  result.clear();
  hasMarkup = false;
  // Bytes XML forbids are dropped first, wherever they stand, so that neither the text nor
  // a tag can carry one into the output.
  if (std::none_of(text.begin(), text.end(), [](char c) {
        return xmldetail::IsForbiddenControl(static_cast<unsigned char>(c));
      })) {
    Escape(text, result, hasMarkup);
    return;
  }
  std::string allowed;
  allowed.reserve(text.size());
  for (char c : text)
    if (!xmldetail::IsForbiddenControl(static_cast<unsigned char>(c))) allowed.push_back(c);
  Escape(allowed, result, hasMarkup);
}

const std::string& EscapedMarkupText(const std::string& text, std::string& result,
                                     bool& hasMarkup) {
  // result is left untouched on this path, so callers must read the returned reference, which is
  // valid only as long as text is.
  if (xmldetail::NeedsNoEscaping(text)) {
    hasMarkup = false;
    return text;
  }
  EscapeMarkupText(text, result, hasMarkup);
  return result;
}

}  // namespace kelvane
