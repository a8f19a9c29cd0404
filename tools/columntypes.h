// The type of each column of a CSV input, found by the first reading: a column whose
// every field is a number becomes number cells, ISO dates date cells, and so on; one
// field that is none of them keeps the whole column text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvane::convert {

enum class ColumnType : uint8_t {
  kAutomatic,  // found from the fields (or, without column types, field by field)
  kText,
  kNumber,    // plain numbers (IsPlainNumber)
  kDate,      // yyyy-mm-dd
  kDateTime,  // yyyy-mm-dd with or without a time of day (T or a space, then hh:mm[:ss[.f]])
  kBoolean,   // TRUE or FALSE in any case
};

// "auto", "text", "number", "date", "datetime", "boolean"; nullopt for any other name.
// (Inline: the command line's reader links without the library.)
inline std::optional<ColumnType> ColumnTypeNamed(std::string_view name) {
  if (name == "auto") return ColumnType::kAutomatic;
  if (name == "text") return ColumnType::kText;
  if (name == "number") return ColumnType::kNumber;
  if (name == "date") return ColumnType::kDate;
  if (name == "datetime") return ColumnType::kDateTime;
  if (name == "boolean") return ColumnType::kBoolean;
  return std::nullopt;
}

// Whether text, a non-empty field, can be a cell of type (kText and kAutomatic: always).
bool FieldFits(ColumnType type, std::string_view text);

// Watches the fields of each column during the first reading and keeps the types every
// field so far fits.
class ColumnTypeFinder {
 public:
  // A non-empty field of a row that is no header.
  void Observe(std::size_t column, std::string_view text) {
    if (column >= candidates_.size()) candidates_.resize(column + 1, kAll);
    uint8_t& left = candidates_[column];
    if (left != kNone) left = Narrowed(left, text);
  }
  // Whether some type still fits every field of the column seen so far.
  bool Undecided(std::size_t column) const {
    return column >= candidates_.size() || candidates_[column] != kNone;
  }
  // The first type in the order number, date, datetime, boolean that fits every field of
  // the column; kText for a column without fields or one no such type fits.
  ColumnType TypeOf(std::size_t column) const;

 private:
  static constexpr uint8_t kNumberBit = 1, kDateBit = 2, kDateTimeBit = 4, kBooleanBit = 8;
  static constexpr uint8_t kAll = 15, kNone = 0;
  static uint8_t Narrowed(uint8_t candidates, std::string_view text);

  std::vector<uint8_t> candidates_;  // per column; a column never seen has all
};

}  // namespace kelvane::convert
