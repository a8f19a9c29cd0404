#include <array>
#include <cstring>

#include "kelvane/xml/detail/xmldetail.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

namespace xmldetail {

namespace {

constexpr bool IsAllowedCharacter(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// body is what stands between "&#" and ";".
bool IsAllowedCharacterReference(std::string_view body) {
  int base = 10;
  if (!body.empty() && body.front() == 'x') {
    base = 16;
    body.remove_prefix(1);
  }
  if (body.empty()) return false;
  uint32_t code = 0;
  for (char c : body) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    code = code * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    if (code > 0x10FFFF) return false;
  }
  return IsAllowedCharacter(code);
}

// body is what stands between "&" and ";".
bool IsDefinedReference(std::string_view body) {
  if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos")
    return true;
  return !body.empty() && body.front() == '#' && IsAllowedCharacterReference(body.substr(1));
}

// Whether any of the eight bytes in word is below 0x20 or one of " & ' < > (the bytes
// that may need work); a quick test that lets plain runs be skipped eight at a time.
constexpr bool WordMayNeedWork(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  auto hasZeroByte = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const uint64_t below20 = (word - kOnes * 0x20) & ~word & kHigh;
  return (below20 | hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '&')) |
          hasZeroByte(word ^ (kOnes * '\'')) | hasZeroByte(word ^ (kOnes * '<')) |
          hasZeroByte(word ^ (kOnes * '>'))) != 0;
}

}  // namespace

bool KeepsAmpersand(std::string_view text, std::size_t index) {
  for (std::size_t i = index + 1; i < text.size(); ++i) {
    switch (text[i]) {
      case ';':
        return IsDefinedReference(text.substr(index + 1, i - index - 1));
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case '"':
      case '&':
      case '\'':
      case '<':
      case '>':
        return false;
      default:
        break;
    }
  }
  return false;
}

namespace {

// Output into a std::string.
struct StringSink {
  std::string& out;
  void Append(const char* data, std::size_t size) { out.append(data, size); }
  void Push(char c) { out.push_back(c); }
};

// Output into memory the caller has sized for the worst case.
struct PointerSink {
  char* out;
  void Append(const char* data, std::size_t size) {
    std::memcpy(out, data, size);
    out += size;
  }
  void Push(char c) { *out++ = c; }
};

// Appends what the byte at index (of class cls, not kCopy) becomes.
template <typename Sink>
void AppendReplacement(Sink& sink, std::string_view text, std::size_t index, uint8_t cls,
                       EscapeMode mode) {
  switch (cls) {
    case kControl:
      break;
    case kAmpersand:
      if (mode == EscapeMode::kTextEntities && KeepsAmpersand(text, index))
        sink.Push('&');
      else
        sink.Append(kReferences[kAmpersand].data(), kReferences[kAmpersand].size());
      break;
    case kTab:
    case kLineFeed:
    case kCarriageReturn:
      if (mode != EscapeMode::kAttribute) {
        sink.Push(text[index]);
        break;
      }
      [[fallthrough]];
    default:
      sink.Append(kReferences[cls].data(), kReferences[cls].size());
      break;
  }
}

// Escapes text[from, to); text as a whole serves the entity test's look-ahead.
template <typename Sink>
void EscapeRangeTo(Sink& sink, std::string_view text, std::size_t from, std::size_t to,
                   EscapeMode mode) {
  const char* const begin = text.data();
  const char* const end = begin + to;
  const char* run = begin + from;
  const char* p = run;
  while (p != end) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (WordMayNeedWork(word)) break;
      p += 8;
    }
    const char* const stop = end - p >= 8 ? p + 8 : end;
    for (; p != stop; ++p) {
      const uint8_t cls = kByteClasses[static_cast<unsigned char>(*p)];
      if (cls == kCopy) continue;
      sink.Append(run, static_cast<std::size_t>(p - run));
      run = p + 1;
      AppendReplacement(sink, text, static_cast<std::size_t>(p - begin), cls, mode);
    }
  }
  sink.Append(run, static_cast<std::size_t>(end - run));
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, EscapeMode mode) {
  StringSink sink{out};
  EscapeRangeTo(sink, text, 0, text.size(), mode);
}

char* EscapeRange(char* out, std::string_view text, std::size_t from, std::size_t to,
                  EscapeMode mode) {
  PointerSink sink{out};
  EscapeRangeTo(sink, text, from, to, mode);
  return sink.out;
}

bool NeedsNoEscaping(std::string_view text) {
  const char* p = text.data();
  const std::size_t size = text.size();
  // Short texts, the usual cell and attribute values, cost less byte by byte. The byte
  // classes mark exactly the bytes WordMayNeedWork looks for.
  if (size < 16) {
    for (std::size_t i = 0; i < size; ++i)
      if (kByteClasses[static_cast<unsigned char>(p[i])] != kCopy) return false;
    return true;
  }
  // The last word ends with the text and may overlap the one before; a byte looked at
  // twice does no harm.
  uint64_t word;
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&word, p + i, sizeof word);
    if (WordMayNeedWork(word)) return false;
  }
  std::memcpy(&word, p + size - 8, sizeof word);
  return !WordMayNeedWork(word);
}

}  // namespace xmldetail

TKAttrArray MakeAttrPair(const std::string& name, const std::string& value) {
  return TKAttrArray{name, value};
}

std::string EscapeXML(const std::string& text, bool ampAlways) {
  std::string result;
  AppendEscapedXML(result, text, ampAlways);
  return result;
}

void AppendEscapedXML(std::string& out, std::string_view text, bool ampAlways) {
  xmldetail::AppendEscaped(
      out, text, ampAlways ? xmldetail::EscapeMode::kText : xmldetail::EscapeMode::kTextEntities);
}

void AppendAmpersand(const std::string& text, int32_t position, std::string& result) {
  const bool keep = position >= 1 && static_cast<std::size_t>(position) <= text.size() &&
                    xmldetail::KeepsAmpersand(text, static_cast<std::size_t>(position - 1));
  result.append(keep ? "&" : "&amp;");
}

}  // namespace kelvane
