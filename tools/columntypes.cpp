/*
 * Decides which cell type a CSV column or a single field can take. Narrowed strikes from a
 * column's bit mask the types a field does not fit, and TypeOf picks one from the bits left.
 * FieldFits tests one field against a given type with the same parsers.
 */
#include "tools/columntypes.h"

#include <kelvane/kelvane.h>

#include "tools/numbers.h"

namespace kelvane::convert {

namespace {

bool IsBooleanWord(std::string_view text) {
  auto equalsNoCase = [&text](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text[i];
      // Only the field is folded, and only ASCII letters, so word must be in capitals.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    return true;
  };
  return equalsNoCase("TRUE") || equalsNoCase("FALSE");
}

}  // namespace

bool FieldFits(ColumnType type, std::string_view text) {
  TKDateTimeFields fields;
  switch (type) {
    case ColumnType::kNumber:
      return IsPlainNumber(text);
    case ColumnType::kDate:
      return ParseDateTime(text, fields) && !fields.HasTime;
    case ColumnType::kDateTime:
      return ParseDateTime(text, fields);
    case ColumnType::kBoolean:
      return IsBooleanWord(text);
    case ColumnType::kAutomatic:
    case ColumnType::kText:
      break;
  }
  return true;
}

// Bits are only cleared, so the order of fields does not matter: "2026-01-02" turns 15 into 6, and
// a later "2026-01-02 03:04" leaves 4.
uint8_t ColumnTypeFinder::Narrowed(uint8_t candidates, std::string_view text) {
  if ((candidates & kNumberBit) != 0 && !IsPlainNumber(text)) candidates &= ~kNumberBit;
  if ((candidates & (kDateBit | kDateTimeBit)) != 0) {
    TKDateTimeFields fields;
    if (!ParseDateTime(text, fields))
      candidates &= ~(kDateBit | kDateTimeBit);
    else if (fields.HasTime)
      candidates &= ~kDateBit;
  }
  if ((candidates & kBooleanBit) != 0 && !IsBooleanWord(text)) candidates &= ~kBooleanBit;
  return candidates;
}

ColumnType ColumnTypeFinder::TypeOf(std::size_t column) const {
  // The vector reaches only to the highest column observed.
  if (column >= candidates_.size()) return ColumnType::kText;
  const uint8_t left = candidates_[column];
  if (left == kAll) return ColumnType::kText;  // no field at all
  if ((left & kNumberBit) != 0) return ColumnType::kNumber;
  // Pure dates keep both date bits, so this test must precede the datetime one.
  if ((left & kDateBit) != 0) return ColumnType::kDate;
  if ((left & kDateTimeBit) != 0) return ColumnType::kDateTime;
  if ((left & kBooleanBit) != 0) return ColumnType::kBoolean;
  return ColumnType::kText;
}

}  // namespace kelvane::convert
