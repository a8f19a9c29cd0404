#include "tools/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kelvane::convert {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A double has an exponent range of about 10^-308 to 10^308; a mantissa without an
// exponent and with fewer integer digits than this cannot leave it.
constexpr std::size_t kSafeIntegerDigits = 300;

// Reads the value and checks that it is finite and, when any digit is not 0, not zero.
bool ConvertsToFiniteDouble(std::string_view text, bool hasNonZeroDigit) {
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (!std::isfinite(value)) return false;
  return value != 0 || !hasNonZeroDigit;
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

  if (!hasExponent && integerDigits < kSafeIntegerDigits) return true;
  return ConvertsToFiniteDouble(text, nonZero);
}

}  // namespace kelvane::convert
