#include "kelvane/save/detail/linktarget.h"

#include <cstddef>

namespace kelvane::detail {

namespace {

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes no part of a URI holds as they are.
bool NeverInURI(unsigned char c) {
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return c <= 0x20 || c == 0x7F;
  }
}

// Whether the text before a colon is a scheme.
bool IsScheme(std::string_view text) {
  if (text.empty() || !IsAlpha(text[0])) return false;
  for (const char c : text)
    if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  return true;
}

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

std::string LinkTargetURI(std::string_view link) {
  std::string out;
  out.reserve(link.size());
  const bool inWorkbook = !link.empty() && link[0] == '#';
  // The first segment ends at the first "/", "?" or "#"; a colon in it ends a scheme.
  const std::size_t segmentEnd = link.find_first_of("/?#");
  const std::size_t colon = link.find(':');
  const bool hasScheme = colon != std::string_view::npos &&
                         (segmentEnd == std::string_view::npos || colon < segmentEnd) &&
                         IsScheme(link.substr(0, colon));
  // The host: after "//" at the start or right after the scheme, up to "/", "?" or "#".
  std::size_t hostStart = std::string_view::npos, hostEnd = std::string_view::npos;
  const std::size_t afterScheme = hasScheme ? colon + 1 : 0;
  if (link.substr(afterScheme, 2) == "//") {
    hostStart = afterScheme + 2;
    hostEnd = link.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = link.size();
  }
  bool inFragment = false;
  for (std::size_t i = 0; i < link.size(); ++i) {
    const char c = link[i];
    const auto byte = static_cast<unsigned char>(c);
    bool escape = false;
    if (c == ' ') {
      escape = !(inWorkbook && inFragment);
    } else if (NeverInURI(byte)) {
      escape = true;
    } else if (c == '%') {
      escape = !(i + 2 < link.size() && IsHex(link[i + 1]) && IsHex(link[i + 2]));
    } else if (c == '#') {
      escape = inFragment;
      inFragment = true;
    } else if (c == '[' || c == ']') {
      escape = !(i >= hostStart && i < hostEnd);
    } else if (c == ':') {
      escape = !hasScheme && (segmentEnd == std::string_view::npos || i < segmentEnd);
    }
    if (escape)
      AppendEscape(out, byte);
    else
      out += c;
  }
  return out;
}

}  // namespace kelvane::detail
