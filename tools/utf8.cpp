#include "tools/utf8.h"

namespace kelvane::convert {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at text[at], or 0 when none begins there. *valid
// receives how many of its first bytes could still begin one (at least 1 when 0 is
// returned), the part that one U+FFFD stands for.
std::size_t SequenceAt(std::string_view text, std::size_t at, std::size_t* valid) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const unsigned lead = byte(0);
  *valid = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = byte(i);
    if (next < (i == 1 ? low : 0x80u) || next > (i == 1 ? high : 0xBFu)) return 0;
    *valid = i + 1;
  }
  return length;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view text) {
  std::size_t valid = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = SequenceAt(text, at, &valid);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::size_t RepairUtf8(std::string& text) {
  const std::size_t first = FindInvalidUtf8(text);
  if (first == std::string_view::npos) return 0;
  std::string out(text, 0, first);
  out.reserve(text.size() + 8);
  std::size_t replaced = 0;
  std::size_t valid = 0;
  for (std::size_t at = first; at < text.size();) {
    const std::size_t length = SequenceAt(text, at, &valid);
    if (length == 0) {
      out += kReplacement;
      ++replaced;
      at += valid;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  text = std::move(out);
  return replaced;
}

}  // namespace kelvane::convert
