// Names compared ignoring ASCII case (tag and attribute names, sheet names, encoding names,
// formula keywords): a-z match A-Z, every other byte only itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane::detail {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace kelvane::detail
