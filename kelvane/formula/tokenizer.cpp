// The formula tokenizer: one pass over the text, references read in the notation asked for.
#include <array>
#include <cstddef>

#include "kelvane/formula/detail/formuladetail.h"
#include "kelvane/formula/formula.h"

namespace kelvane {

namespace {

using Kind = TKFormulaTokenKind;

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}
bool IsUpper(char ch) {
  return ch >= 'A' && ch <= 'Z';
}
bool IsLetter(char ch) {
  return IsUpper(ch) || (ch >= 'a' && ch <= 'z');
}
// The cast matters because char may be signed, and a byte such as 0xC3 would then compare as
// negative. Bytes of non-ASCII letters are accepted one by one, without decoding them.
bool IsHighByte(char ch) {
  return static_cast<unsigned char>(ch) >= 0x80;
}
bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Characters that continue a name: a reference followed by one of them is part of a name
// ("A1B", "B3.x", "LOG10(" is a function), a sheet ("A1!B2") or a call.
bool ContinuesName(char ch) {
  return IsLetter(ch) || IsDigit(ch) || IsHighByte(ch) || ch == '_' || ch == '.' || ch == '!' ||
         ch == '(' || ch == '$' || ch == '[' || ch == '\\';
}
// Digits and dots are left out on purpose: ReadName adds them for the later characters, and
// ReadNumber uses this test to refuse a number that runs into a name.
bool StartsName(char ch) {
  return IsLetter(ch) || IsHighByte(ch) || ch == '_' || ch == '\\';
}

// Matched by exact case against the text at the cursor. No literal is a prefix of another, so
// their order does not affect the result.
const std::array<std::string_view, 8> kErrorLiterals{
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};

// Walks the text once with at_ as its only cursor. A reader that returns true has moved at_ past
// its token; one that returns false ends the run, except ReadReference, which leaves at_ and the
// token untouched so that Next can try something else. The tokens hold views into text_, so the
// caller's text must outlive them.
class Scanner {
 public:
  Scanner(std::string_view text, TKFormulaNotation notation) : text_(text), notation_(notation) {}

  // Appends to tokens without clearing them. Empty text succeeds with no tokens; after a failure
  // the tokens read so far stay in the vector.
  bool Run(std::vector<TKFormulaToken>& tokens) {
    while (at_ < text_.size()) {
      TKFormulaToken token;
      const std::size_t start = at_;
      if (!Next(token)) return false;
      // Set here for every kind, so the readers need not do it. The text keeps quotes and sheet
      // prefix, which lets the translators copy a token verbatim.
      token.text = text_.substr(start, at_ - start);
      tokens.push_back(std::move(token));
    }
    return true;
  }

 private:
  // Gives '\0' past the end. That character belongs to none of the classes above, so loops over
  // Peek stop at the end without a bounds check.
  char Peek(std::size_t offset = 0) const {
    return at_ + offset < text_.size() ? text_[at_ + offset] : '\0';
  }

  bool Next(TKFormulaToken& token) {
    const char ch = Peek();
    if (IsSpace(ch)) {
      while (IsSpace(Peek()))
        ++at_;
      token.kind = Kind::Space;
      return true;
    }
    if (ch == '"') return ReadString(token);
    if (ch == '#') return ReadError(token);
    if (ch == '\'') return ReadQuotedSheetReference(token);
    // References come before numbers and names because they can look like either: "3:5" starts
    // with a digit and "B3" would pass as a name.
    if (ReadReference(token, at_)) return true;
    if (IsDigit(ch) || (ch == '.' && IsDigit(Peek(1)))) return ReadNumber(token);
    if (StartsName(ch)) return ReadName(token);
    return ReadPunctuation(token);
  }

  bool ReadString(TKFormulaToken& token) {
    ++at_;
    while (at_ < text_.size()) {
      if (text_[at_++] != '"') continue;
      // A doubled quote stands for one quote inside the string. In "a""b" the quote after a is
      // followed by another, so both are skipped; the quote after b has none behind it and ends
      // the token.
      if (Peek() != '"') {
        token.kind = Kind::String;
        return true;
      }
      ++at_;
    }
    return false;
  }

  bool ReadError(TKFormulaToken& token) {
    for (const std::string_view literal : kErrorLiterals) {
      if (text_.substr(at_, literal.size()) == literal) {
        at_ += literal.size();
        token.kind = Kind::Error;
        return true;
      }
    }
    return false;
  }

  bool ReadNumber(TKFormulaToken& token) {
    while (IsDigit(Peek()))
      ++at_;
    if (Peek() == '.') {
      ++at_;
      while (IsDigit(Peek()))
        ++at_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      std::size_t exponent = at_ + 1;
      if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
      // "1e" and "1e+" make the formula unreadable; they are not split into the number 1 and a
      // name.
      if (exponent >= text_.size() || !IsDigit(text_[exponent])) return false;
      at_ = exponent;
      while (IsDigit(Peek()))
        ++at_;
    }
    if (StartsName(Peek())) return false;  // 2A, 1.5x
    token.kind = Kind::Number;
    return true;
  }

  // 'My sheet'!A1, with '' for a quote in the name.
  bool ReadQuotedSheetReference(TKFormulaToken& token) {
    std::string name;
    // A local cursor keeps at_ on the opening quote until the whole reference has been accepted.
    std::size_t at = at_ + 1;
    while (true) {
      if (at >= text_.size()) return false;
      if (text_[at] == '\'') {
        if (at + 1 < text_.size() && text_[at + 1] == '\'') {
          name.push_back('\'');
          at += 2;
          continue;
        }
        break;
      }
      name.push_back(text_[at++]);
    }
    // Here at is on the closing quote. An empty name, or a quoted text without "!" behind it, is
    // not a sheet.
    if (name.empty() || at + 1 >= text_.size() || text_[at + 1] != '!') return false;
    const std::size_t start = at_;
    // Just past the quote and the "!". For 'My sheet'!A1 at offset 0 the closing quote is at 9, so
    // prefixEnd is 11 and the reference starts there.
    const std::size_t prefixEnd = at + 2;
    if (!ReadReference(token, prefixEnd)) return false;
    token.hasSheet = true;
    token.sheet = std::move(name);
    token.sheetPrefix = text_.substr(start, prefixEnd - start);
    return true;
  }

  // A name, a function, or an unquoted sheet name before "!" and a reference.
  bool ReadName(TKFormulaToken& token) {
    std::size_t at = at_;
    while (at < text_.size() && (StartsName(text_[at]) || IsDigit(text_[at]) || text_[at] == '.'))
      ++at;
    if (at < text_.size() && text_[at] == '!') {
      const std::size_t referenceStart = at + 1;
      // ReadReference moves at_ on success, so the start of the sheet name is kept for the two
      // substr calls below.
      const std::size_t saved = at_;
      if (!ReadReference(token, referenceStart)) return false;
      token.hasSheet = true;
      token.sheet = std::string(text_.substr(saved, at - saved));
      token.sheetPrefix = text_.substr(saved, referenceStart - saved);
      return true;
    }
    at_ = at;
    if (Peek() == '[' || Peek() == '$') return false;  // Table[Column], A$$1, R[x
    // Only a "(" with no blank before it makes a function. RewriteOpenFormula relies on this when
    // it looks at the token just before an Open.
    token.kind = Peek() == '(' ? Kind::Function : Kind::Name;
    return true;
  }

  bool ReadPunctuation(TKFormulaToken& token) {
    const char ch = Peek();
    // Step over the character first, so that Peek in the cases below sees the second half of "<>",
    // "<=" or ">=".
    ++at_;
    switch (ch) {
      case '(':
        token.kind = Kind::Open;
        return true;
      case ')':
        token.kind = Kind::Close;
        return true;
      case '{':
        token.kind = Kind::ArrayOpen;
        return true;
      case '}':
        token.kind = Kind::ArrayClose;
        return true;
      case ',':
      case ';':
        token.kind = Kind::Separator;
        return true;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
      case '&':
      case '=':
      case '%':
        token.kind = Kind::Operator;
        return true;
      case '<':
        if (Peek() == '>' || Peek() == '=') ++at_;
        token.kind = Kind::Operator;
        return true;
      case '>':
        if (Peek() == '=') ++at_;
        token.kind = Kind::Operator;
        return true;
      default:
        // A stray ":", "!", "]" or "$" ends up here and makes the whole formula unreadable.
        return false;
    }
  }

  // A reference beginning at start; on success at_ is past it and the token filled.
  bool ReadReference(TKFormulaToken& token, std::size_t start) {
    // Both ends are read into locals and the token is written only after the last check, so a
    // failed attempt changes nothing.
    TKReferencePart first;
    std::size_t at = start;
    if (!formuladetail::ReadReferencePart(text_, at, notation_, first)) return false;
    TKReferencePart last;
    bool range = false;
    if (at < text_.size() && text_[at] == ':') {
      std::size_t second = at + 1;
      // Both ends must have the same shape. In "A1:B" the second end has no row, so the colon is
      // not consumed and the check further down refuses the reference.
      if (formuladetail::ReadReferencePart(text_, second, notation_, last) &&
          last.hasColumn == first.hasColumn && last.hasRow == first.hasRow) {
        range = true;
        at = second;
      }
    }
    // Whole rows and columns exist only as ranges in A1 ("B:B", "3:3").
    if (notation_ == TKFormulaNotation::A1 && !range && (!first.hasColumn || !first.hasRow))
      return false;
    // The text must not go on as a longer name. LOG10 is a valid cell (column LOG, row 10), and
    // only the "(" behind it shows that it is a function.
    if (at < text_.size() && (ContinuesName(text_[at]) || text_[at] == ':')) return false;
    token.kind = Kind::Reference;
    token.first = first;
    // A single reference has two equal ends, so later code can resolve both without asking whether
    // it is a range.
    token.last = range ? last : first;
    token.range = range;
    at_ = at;
    return true;
  }

  std::string_view text_;
  TKFormulaNotation notation_;
  std::size_t at_ = 0;
};

}  // namespace

namespace formuladetail {

namespace {

// Digits at `at` as a number no greater than limit; false when there are none or too many.
bool ReadNumberUpTo(std::string_view text, std::size_t& at, int64_t limit, int64_t& value) {
  const std::size_t start = at;
  value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    // Checking after each digit keeps value from overflowing however long the digits are. On this
    // failure at stays on the digit that went over the limit, which ReadA1Part uses.
    if (value > limit) return false;
    ++at;
  }
  return at > start;
}

// "[n]", "[-n]", "[+n]", a number or nothing after R or C.
bool ReadR1C1Coordinate(std::string_view text, std::size_t& at, int64_t count, bool& absolute,
                        int32_t& value) {
  int64_t number = 0;
  if (at < text.size() && text[at] == '[') {
    // A second cursor, so that at moves only once the closing bracket is found. "[-2]" gives the
    // offset -2 with absolute false.
    std::size_t inner = at + 1;
    bool negative = false;
    if (inner < text.size() && (text[inner] == '-' || text[inner] == '+'))
      negative = text[inner++] == '-';
    if (!ReadNumberUpTo(text, inner, count, number)) return false;
    if (inner >= text.size() || text[inner] != ']') return false;
    at = inner + 1;
    absolute = false;
    value = static_cast<int32_t>(negative ? -number : number);
    return true;
  }
  if (at < text.size() && IsDigit(text[at])) {
    // Written coordinates count from 1 and stored ones from 0: "R12" gives row 11, and "R0" is
    // refused.
    if (!ReadNumberUpTo(text, at, count, number) || number == 0) return false;
    absolute = true;
    value = static_cast<int32_t>(number - 1);
    return true;
  }
  // Nothing after the letter means the formula's own row or column, which is a relative offset of
  // 0.
  absolute = false;
  value = 0;
  return true;
}

bool ReadA1Part(std::string_view text, std::size_t& at, TKReferencePart& part) {
  std::size_t p = at;
  const bool columnDollar = p < text.size() && text[p] == '$';
  if (columnDollar) ++p;
  const std::size_t lettersStart = p;
  int64_t column = 0;
  // Letters are digits in base 26 with A as 1: XFD gives 24, then 24 * 26 + 6 = 630, then 630 * 26
  // + 4 = 16384, stored as index 16383. Stopping after four letters is enough to see that there
  // are too many.
  while (p < text.size() && IsLetter(text[p]) && p - lettersStart < 4) {
    const char upper = static_cast<char>(IsUpper(text[p]) ? text[p] : text[p] - 'a' + 'A');
    column = column * 26 + (upper - 'A' + 1);
    ++p;
  }
  const std::size_t letters = p - lettersStart;
  if (letters > 3 || (p < text.size() && IsLetter(text[p]))) return false;
  if (letters > 0 && column > kMaxColumns) return false;
  const bool rowDollar = p < text.size() && text[p] == '$';
  // q looks ahead for the row while p stays behind the letters. Without a row the part ends at p,
  // as for the first "B" in "B:B".
  std::size_t q = rowDollar ? p + 1 : p;
  int64_t row = 0;
  const bool hasRow = ReadNumberUpTo(text, q, kMaxRows, row) && row > 0;
  // A digit left at q means that the row exceeded the limit. Without this test "A1048577" would
  // pass as column A alone.
  if (q < text.size() && IsDigit(text[q])) return false;
  if (letters == 0 && !hasRow) return false;
  if (rowDollar && !hasRow) return false;
  if (letters == 0 && columnDollar && !hasRow) return false;
  part = TKReferencePart{};
  if (letters > 0) {
    part.hasColumn = true;
    part.columnAbsolute = columnDollar;
    part.column = static_cast<int32_t>(column - 1);
  } else if (columnDollar) {
    // "$3": a whole row written with its dollar.
    part.rowAbsolute = true;
  }
  if (hasRow) {
    part.hasRow = true;
    part.rowAbsolute = part.rowAbsolute || rowDollar;
    part.row = static_cast<int32_t>(row - 1);
    if (letters == 0 && rowDollar) return false;  // "$$3"
  }
  at = hasRow ? q : p;
  return true;
}

// Reads an R half, then a C half, and needs at least one of them. On failure at is unchanged, but
// part may already be half filled, so callers use it only after true.
bool ReadR1C1Part(std::string_view text, std::size_t& at, TKReferencePart& part) {
  std::size_t p = at;
  part = TKReferencePart{};
  if (p < text.size() && text[p] == 'R') {
    ++p;
    if (!ReadR1C1Coordinate(text, p, kMaxRows, part.rowAbsolute, part.row)) return false;
    part.hasRow = true;
  }
  if (p < text.size() && text[p] == 'C') {
    ++p;
    if (!ReadR1C1Coordinate(text, p, kMaxColumns, part.columnAbsolute, part.column)) return false;
    part.hasColumn = true;
  }
  if (!part.hasRow && !part.hasColumn) return false;
  // A bare "R" or "C" is a name (or a sheet) unless it has a coordinate or the other half.
  if (p - at == 1) return false;
  at = p;
  return true;
}

}  // namespace

bool ReadReferencePart(std::string_view text, std::size_t& at, TKFormulaNotation notation,
                       TKReferencePart& part) {
  return notation == TKFormulaNotation::R1C1 ? ReadR1C1Part(text, at, part)
                                             : ReadA1Part(text, at, part);
}

}  // namespace formuladetail

bool TokenizeFormula(std::string_view expression, TKFormulaNotation notation,
                     std::vector<TKFormulaToken>& tokens) {
  // Any value other than R1C1 is read as A1. The scanner compares with A1 directly to refuse lone
  // columns and rows, so None or Prefixed must not reach it.
  if (notation != TKFormulaNotation::R1C1) notation = TKFormulaNotation::A1;
  return Scanner(expression, notation).Run(tokens);
}

}  // namespace kelvane
