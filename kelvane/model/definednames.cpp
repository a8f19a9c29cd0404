/*
 * Keeps a workbook's defined names in one list and lets a name in only after a chain of checks.
 * Add asks NameFault about the spelling, which in turn uses the A1 and R1C1 scanners and the
 * reserved words, then tests the formula, the scope and, through IndexOf, whether the name is
 * taken. The list is changed only after the last check, so a refused name leaves it as it was. The
 * scanners share one pattern: each moves a position forward through the text, and the text matches
 * only if the position ends at its end.
 */
#include "kelvane/model/definednames.h"

#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

namespace {

// Counted in bytes, not characters: 128 letters of two UTF-8 bytes each are 256 and too long.
constexpr std::size_t kMaxNameLength = 255;

// Bytes from 0x80 on count as letters, so UTF-8 names pass without being decoded. The cast matters
// where char is signed, as such bytes would be negative there.
bool IsLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         static_cast<unsigned char>(ch) >= 0x80;
}

// Narrower than IsLetter, because column letters are ASCII only.
bool IsAsciiLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Digits from at on, at least one; at is past them.
bool SkipDigits(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && IsDigit(text[at]))
    ++at;
  return at > start;
}

// $A$1, B3, xfd1048576: one to three letters and a row number, each perhaps absolute.
bool IsA1Cell(const std::string& text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '$') ++at;
  const std::size_t letters = at;
  while (at < text.size() && IsAsciiLetter(text[at]))
    ++at;
  // The limit of three letters decides which names are lost: "Tax2024" reads as a cell and is
  // refused, "Rate2024" does not. The row number is not compared with any sheet size.
  if (at == letters || at - letters > 3) return false;
  if (at < text.size() && text[at] == '$') ++at;
  return SkipDigits(text, at) && at == text.size();
}

// After R or C: nothing, a number or a bracketed offset.
bool SkipR1C1Coordinate(const std::string& text, std::size_t& at) {
  if (at < text.size() && text[at] == '[') {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (!SkipDigits(text, at) || at >= text.size() || text[at] != ']') return false;
    ++at;
    return true;
  }
  // The result is ignored on purpose: a bare R or C without a number is a valid coordinate.
  SkipDigits(text, at);
  return true;
}

// R2C3, RC, R, C12, R[1]C, in any case.
bool IsR1C1Cell(const std::string& text) {
  std::size_t at = 0;
  // Without this flag an empty text would pass, as its position is at the end from the start.
  bool any = false;
  if (at < text.size() && (text[at] == 'R' || text[at] == 'r')) {
    ++at;
    if (!SkipR1C1Coordinate(text, at)) return false;
    any = true;
  }
  if (at < text.size() && (text[at] == 'C' || text[at] == 'c')) {
    ++at;
    if (!SkipR1C1Coordinate(text, at)) return false;
    any = true;
  }
  // Words that merely begin with R or C fail here: in "Rate" the scan stops after the R, short of
  // the end.
  return any && at == text.size();
}

// Compares whole names, so "Print_Area2" is not reserved.
bool IsReservedName(const std::string& name) {
  using detail::EqualsIgnoringAsciiCase;
  for (const char* reserved :
       {"TRUE", "FALSE", "Print_Area", "Print_Titles", "_xlnm.Print_Area", "_xlnm.Print_Titles"})
    if (EqualsIgnoringAsciiCase(name, reserved)) return true;
  return false;
}

// Why name is not a name in every format; empty when it is one.
std::string NameFault(const std::string& name) {
  // The first fault found is the one reported. The text is worded to follow the quoted name in
  // Add's message.
  if (name.empty()) return "is empty";
  if (name.size() > kMaxNameLength) return "is longer than 255 bytes";
  if (!IsLetter(name[0]) && name[0] != '_' && name[0] != '\\')
    return "does not begin with a letter, '_' or '\\'";
  for (const char ch : name)
    if (!IsLetter(ch) && !IsDigit(ch) && ch != '_' && ch != '.' && ch != '\\')
      return "holds a character other than letters, digits, '_', '.' and '\\'";
  // Forms with '$' or brackets have already failed on their characters, so this catches the plain
  // ones, such as "B3", "R2C3" and "RC".
  if (TKDefinedNames::IsCellReference(name)) return "reads as a cell reference";
  if (IsReservedName(name)) return "is reserved";
  return {};
}

}  // namespace

bool TKDefinedNames::IsCellReference(const std::string& text) {
  return IsA1Cell(text) || IsR1C1Cell(text);
}

void TKDefinedNames::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKDefinedNames*>(source);
  if (other == nullptr) AssignError(source);
  if (other != this) items_ = other->items_;
}

void TKDefinedNames::Add(const std::string& name, const std::string& formula, int32_t scope,
                         bool hidden) {
  const std::string fault = NameFault(name);
  if (!fault.empty()) throw EKelvaneError("defined name '" + name + "' " + fault);
  // The size test refuses "" and "=", the search refuses "=" followed by blanks alone. "= 5"
  // passes.
  if (formula.size() < 2 || formula[0] != '=' ||
      formula.find_first_not_of(" \t\r\n", 1) == std::string::npos)
    throw EKelvaneError("defined name '" + name + "': the formula '" + formula +
                        "' does not begin with '=' and an expression");
  if (scope < kWorkbookScope)
    throw EKelvaneError("defined name '" + name + "': no sheet has the scope " +
                        std::to_string(scope));
  // Only the same scope clashes: "Rate" may exist for the workbook and again on sheet 0.
  if (IndexOf(name, scope) >= 0)
    throw EKelvaneError("defined name '" + name + "' is already defined " +
                        (scope == kWorkbookScope ? std::string("for the workbook")
                                                 : "on sheet " + std::to_string(scope)));
  items_.push_back({name, formula, scope, hidden});
}

// Looks in the given scope alone; a name missing on a sheet does not fall back to the workbook's.
int32_t TKDefinedNames::IndexOf(const std::string& name, int32_t scope) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Scope == scope && detail::EqualsIgnoringAsciiCase(items_[i].Name, name))
      return static_cast<int32_t>(i);
  return -1;
}

// Names after the deleted one move down by one, so indexes obtained earlier no longer fit them.
void TKDefinedNames::Delete(int32_t index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

}  // namespace kelvane
