/*
 * Builds A1-style text from zero-based ranges and tells whether a differential format still equals
 * its defaults.
 */
#include "kelvane/model/sheetfeatures.h"

namespace kelvane {

namespace {

void AppendCell(std::string& text, int32_t column, int32_t row) {
  std::string letters;
  // No letter stands for zero, hence c - 1: column 27 gives c = 28 ('B'), then 1 ('A'), so "AB".
  for (int64_t c = int64_t{column} + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  text += letters;
  text += std::to_string(int64_t{row} + 1);
}

}  // namespace

bool TKDifferentialFormat::Empty() const {
  // Compares every member, so a changed BorderColor alone makes this false.
  return *this == TKDifferentialFormat{};
}

std::string RangeText(const TRect& range) {
  std::string text;
  AppendCell(text, range.Left, range.Top);
  if (range.Left != range.Right || range.Top != range.Bottom) {
    text += ':';
    AppendCell(text, range.Right, range.Bottom);
  }
  return text;
}

}  // namespace kelvane
