// Decimal texts of integers for the writers: no locale, no sign for zero or positive values.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace kelvane::detail {

// Appends the decimal text of value ("-12", "0", "1024").
inline void AppendDecimal(std::string& out, int64_t value) {
  char buffer[20];  // 19 digits and a sign
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// The decimal text of value.
inline std::string DecimalText(int64_t value) {
  char buffer[20];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace kelvane::detail
