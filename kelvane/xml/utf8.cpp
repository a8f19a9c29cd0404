#include "kelvane/xml/utf8.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "kelvane/xml/detail/xmldetail.h"

namespace kelvane {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0u) == 0x80u;
}

// At p, a byte >= 0x80: the length of the valid sequence there, or 0 with bad set to the
// length of the ill-formed part that one U+FFFD replaces.
std::size_t SequenceAt(const unsigned char* p, const unsigned char* end, std::size_t& bad) {
  const unsigned char lead = *p;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    bad = 1;  // a continuation byte, or a byte that never begins a sequence
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = p + i < end ? p[i] : 0;
    const bool fits = i == 1 ? (c >= low && c <= high) : IsContinuation(c);
    if (!fits) {
      bad = i;
      return 0;
    }
  }
  return length;
}

// U+FFFE and U+FFFF: well-formed UTF-8, but no XML character.
bool IsXMLNonCharacter(const unsigned char* p, std::size_t length) {
  return length == 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
}

// The offset of the first byte that needs repair, or text.size().
std::size_t FirstFault(std::string_view text, bool xmlCharacters) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  while (p != end) {
    // ASCII, nearly all of a document, 32 bytes per step.
    while (end - p >= 32) {
      uint64_t words[4];
      std::memcpy(words, p, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
      p += 32;
    }
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if ((word & kHighBits) != 0) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = SequenceAt(p, end, bad);
    if (length == 0 || (xmlCharacters && IsXMLNonCharacter(p, length)))
      return static_cast<std::size_t>(p - begin);
    p += length;
  }
  return text.size();
}

void AppendRepaired(std::string& out, std::string_view text, bool xmlCharacters) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  const auto* run = begin;
  while (p != end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = SequenceAt(p, end, bad);
    if (length != 0 && !(xmlCharacters && IsXMLNonCharacter(p, length))) {
      p += length;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (length == 0) {
      out.append(kReplacementCharacter);
      p += bad;
    } else {
      p += length;  // a non-character is dropped
    }
    run = p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
}

}  // namespace

namespace xmldetail {

std::size_t FirstXMLTextFault(std::string_view text) {
  return FirstFault(text, true);
}

void AppendRepairedXMLText(std::string& out, std::string_view text) {
  AppendRepaired(out, text, true);
}

}  // namespace xmldetail

bool IsValidUTF8(std::string_view text) {
  return FirstFault(text, false) == text.size();
}

std::size_t ValidUTF8Length(std::string_view text) {
  return FirstFault(text, false);
}

std::string RepairUTF8(std::string_view text) {
  const std::size_t fault = FirstFault(text, false);
  if (fault == text.size()) return std::string(text);
  std::string out(text.substr(0, fault));
  AppendRepaired(out, text.substr(fault), false);
  return out;
}

bool RepairUTF8InPlace(std::string& text) {
  const std::size_t fault = FirstFault(text, false);
  if (fault == text.size()) return false;
  std::string out(text, 0, fault);
  AppendRepaired(out, std::string_view(text).substr(fault), false);
  text = std::move(out);
  return true;
}

void AppendUTF8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace kelvane
