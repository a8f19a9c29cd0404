// A1 references.
#include "kelvane/model/cellref.h"

#include <algorithm>
#include <limits>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

// Works out the letters from the last to the first. Column 27 gives 'B' (27 % 26 = 1), then 27 /
// 26 - 1 = 0 gives 'A', and the reversal makes "AB".
std::string A1Reference(int32_t column, int32_t row) {
  if (column < 0 || row < 0)
    throw EKelvaneError("no A1 reference for column " + detail::DecimalText(column) + ", row " +
                        detail::DecimalText(row));
  std::string letters;
  // The - 1 is needed because the letters have no zero digit: after Z (25) comes AA (26), not BA.
  for (int64_t n = column; n >= 0; n = n / 26 - 1)
    letters += static_cast<char>('A' + n % 26);
  std::reverse(letters.begin(), letters.end());
  // Widened before adding 1, as the largest int32_t row would overflow.
  detail::AppendDecimal(letters, static_cast<int64_t>(row) + 1);
  return letters;
}

bool ParseA1Reference(std::string_view text, int32_t& column, int32_t& row) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  std::size_t at = 0;
  if (at < text.size() && text[at] == '$') ++at;
  int64_t letters = 0;
  const std::size_t lettersStart = at;
  for (; at < text.size(); ++at) {
    const char c = static_cast<char>(text[at] & ~0x20);  // upper case for letters
    if (c < 'A' || c > 'Z') break;
    // A counts as 1 here, so "AB" gives 1 * 26 + 2 = 28, which is index 27.
    letters = letters * 26 + (c - 'A' + 1);
    // Tested at each letter, so a long run of letters stops before the int64_t can overflow.
    if (letters - 1 > kLimit) return false;
  }
  if (at == lettersStart) return false;
  if (at < text.size() && text[at] == '$') ++at;
  if (at == text.size() || text[at] < '1' || text[at] > '9') return false;
  int64_t number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    number = number * 10 + (text[at] - '0');
    if (number - 1 > kLimit) return false;
  }
  column = static_cast<int32_t>(letters - 1);
  row = static_cast<int32_t>(number - 1);
  return true;
}

}  // namespace kelvane
