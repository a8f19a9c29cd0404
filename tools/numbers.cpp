#include "tools/numbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace kelvane::convert {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every decimal of up to 15 significant digits is the shortest text of its double.
constexpr std::size_t kExactDigits = 15;

// Reads the value and checks that it is finite and, when any digit is not 0, not zero.
bool ConvertsToFiniteDouble(std::string_view text, bool hasNonZeroDigit) {
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (!std::isfinite(value)) return false;
  return value != 0 || !hasNonZeroDigit;
}

// The significant digits of a decimal text and the power of ten of its first one:
// "0012.50" is ("125", 1), "0.004" ("4", -3), "0" ("", 0).
struct Digits {
  std::string digits;
  long exponent = 0;
};

Digits SignificantDigits(std::string_view mantissa, long exponent) {
  Digits result;
  long position = -1;  // power of ten of the digit before the point
  const std::size_t point = mantissa.find('.');
  position = static_cast<long>(point == std::string_view::npos ? mantissa.size() : point) - 1;
  for (const char c : mantissa) {
    if (c == '.') continue;
    if (result.digits.empty() && c == '0') {
      --position;
      continue;
    }
    if (result.digits.empty()) result.exponent = position + exponent;
    result.digits += c;
  }
  while (!result.digits.empty() && result.digits.back() == '0')
    result.digits.pop_back();
  if (result.digits.empty()) result.exponent = 0;
  return result;
}

// Whether the double nearest to text shows the same digits: its shortest text has the same
// significant digits at the same place, so the cell shows what the file says
// ("9007199254740993" reads as ...992 and stays text; "0.1" is a number).
bool HoldsDigitsExactly(std::string_view text) {
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view power = text.substr(e + 1);
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    const auto [end, error] = std::from_chars(power.data(), power.data() + power.size(), exponent);
    if (error != std::errc{}) return false;
  }
  const Digits given = SignificantDigits(text.substr(0, e), exponent);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  char shortest[64];
  const auto written =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  const std::string_view form(shortest, static_cast<std::size_t>(written.ptr - shortest));
  const std::size_t mark = form.find('e');
  long shortestExponent = 0;
  std::string_view power = form.substr(mark + 1);
  if (power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), shortestExponent);
  const Digits held = SignificantDigits(form.substr(0, mark), shortestExponent);
  return given.digits == held.digits && given.exponent == held.exponent;
}

}  // namespace

bool IsPlainNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;

  const std::size_t integerStart = i;
  bool nonZero = false;
  while (i < n && IsDigit(text[i]))
    nonZero |= text[i++] != '0';
  const std::size_t integerDigits = i - integerStart;
  if (integerDigits > 1 && text[integerStart] == '0') return false;

  std::size_t fractionDigits = 0;
  if (i < n && text[i] == '.') {
    ++i;
    const std::size_t fractionStart = i;
    while (i < n && IsDigit(text[i]))
      nonZero |= text[i++] != '0';
    fractionDigits = i - fractionStart;
  }
  if (integerDigits == 0 && fractionDigits == 0) return false;

  bool hasExponent = false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < n && IsDigit(text[i]))
      ++i;
    if (i == exponentStart) return false;
    hasExponent = true;
  }
  if (i != n) return false;

  // Up to 15 significant digits every double holds; longer texts are checked.
  if (!hasExponent && integerDigits + fractionDigits <= kExactDigits) return true;
  return ConvertsToFiniteDouble(text, nonZero) && HoldsDigitsExactly(text);
}

}  // namespace kelvane::convert
