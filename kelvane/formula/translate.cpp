// Which notation a formula is in, and its translation into A1, R1C1 and OpenFormula.
#include <optional>
#include <string>

#include "kelvane/formula/detail/formuladetail.h"
#include "kelvane/formula/formula.h"
#include "kelvane/toolkit/detail/asciicase.h"
#include "kelvane/toolkit/detail/decimal.h"

namespace kelvane {

namespace {

using detail::EqualsIgnoringAsciiCase;

using Kind = TKFormulaTokenKind;
using formuladetail::kMaxColumns;
using formuladetail::kMaxRows;

// Compared by value rather than with isalpha, whose answer depends on the locale and which is
// undefined for negative char values such as UTF-8 bytes.
bool IsAsciiLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
bool IsAsciiDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// "of:=", "oooc:=", "msoxl:=": a namespace prefix, a colon and the "=".
bool IsPrefixed(std::string_view formula) {
  if (formula.empty() || !IsAsciiLetter(formula[0])) return false;
  std::size_t at = 1;
  while (at < formula.size() && (IsAsciiLetter(formula[at]) || IsAsciiDigit(formula[at]) ||
                                 formula[at] == '.' || formula[at] == '-' || formula[at] == '_'))
    ++at;
  // The scan stops at the size at the latest, where substr gives an empty view instead of
  // throwing, so a text of letters alone is just not prefixed.
  return formula.substr(at, 2) == ":=";
}

// The text as one reference, and nothing else, in notation.
std::optional<TKFormulaToken> WholeReference(std::string_view text, TKFormulaNotation notation) {
  std::vector<TKFormulaToken> tokens;
  // The count must be exactly one: even a blank beside the reference is a token of its own and
  // makes the answer no.
  if (!TokenizeFormula(text, notation, tokens) || tokens.size() != 1 ||
      tokens[0].kind != Kind::Reference)
    return std::nullopt;
  return tokens[0];
}

// Looks at the first end only; for a range the second end is not consulted.
bool IsCell(const TKFormulaToken& token) {
  return token.first.hasColumn && token.first.hasRow;
}

// One reading of a formula's expression in A1 or R1C1.
struct Attempt {
  // The tokens hold views into the caller's formula, which must outlive them, also after they have
  // moved into a Reading.
  std::vector<TKFormulaToken> tokens;
  bool readable = false;
  bool references = false;  // at least one reference
  // A reference of this notation's shape only. R2, C3 and C3:C12, which R1C1 reads as whole
  // rows and columns, count as A1 here.
  bool ownShape = false;
  bool cellOfBothShapes = false;  // RC1: a cell in either notation
  bool otherShape = false;        // a name that the other notation reads as a reference

  // Reads the expression in one notation, then tries each reference and name alone in the other.
  // After a failed tokenizing the flags may rest on an incomplete list, so they mean something
  // only when readable is true.
  Attempt(std::string_view expression, TKFormulaNotation notation) {
    readable = TokenizeFormula(expression, notation, tokens);
    const TKFormulaNotation other =
        notation == TKFormulaNotation::A1 ? TKFormulaNotation::R1C1 : TKFormulaNotation::A1;
    for (const TKFormulaToken& token : tokens) {
      if (token.kind == Kind::Reference) {
        references = true;
        const std::optional<TKFormulaToken> read = WholeReference(token.text, other);
        if (!read)
          ownShape = true;
        else if (IsCell(notation == TKFormulaNotation::A1 ? *read : token))
          cellOfBothShapes = true;
        else if (notation == TKFormulaNotation::A1)
          ownShape = true;
      } else if (token.kind == Kind::Name && WholeReference(token.text, other)) {
        otherShape = true;
      }
    }
  }
};

// The notation and, when the formula can be read, its tokens in that notation.
struct Reading {
  TKFormulaNotation notation = TKFormulaNotation::None;
  // Tells apart the two meanings of None: true for a formula without references, which can still
  // be rewritten, false for one that must come back unchanged. It is false for a prefixed formula
  // too.
  bool readable = false;
  std::vector<TKFormulaToken> tokens;
};

bool HasContent(std::string_view expression) {
  return expression.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// Tokenizes the expression in both notations and lets the flags choose. The order of the branches
// is the rule: A1's own shape wins first, then R1C1 evidence including the ambiguous cell, then
// whichever notation can read the text at all.
Reading Read(std::string_view formula) {
  Reading reading;
  if (IsPrefixed(formula)) {
    reading.notation = TKFormulaNotation::Prefixed;
    return reading;
  }
  if (formula.empty() || formula[0] != '=' || !HasContent(formula.substr(1))) return reading;
  const std::string_view expression = formula.substr(1);
  Attempt a1(expression, TKFormulaNotation::A1);
  Attempt r1c1(expression, TKFormulaNotation::R1C1);
  auto take = [&reading](Attempt& attempt, TKFormulaNotation notation) {
    reading.readable = true;
    // "=1+2" has nothing to tell the notations apart, so it is readable with notation None.
    reading.notation = attempt.references ? notation : TKFormulaNotation::None;
    reading.tokens = std::move(attempt.tokens);
  };
  // The check for the other shape sits inside the branch on purpose: "=B3+R2C3" enters here, takes
  // nothing and stays unreadable. Joined to this condition, it would let such a formula fall
  // through to the R1C1 branches.
  if (a1.readable && a1.ownShape) {
    if (!a1.otherShape) take(a1, TKFormulaNotation::A1);
  } else if (r1c1.readable && (r1c1.ownShape || r1c1.cellOfBothShapes)) {
    if (!r1c1.otherShape) take(r1c1, TKFormulaNotation::R1C1);
  } else if (a1.readable && !a1.otherShape) {
    take(a1, TKFormulaNotation::A1);
  } else if (r1c1.readable && !r1c1.otherShape) {
    take(r1c1, TKFormulaNotation::R1C1);
  }
  return reading;
}

// A reference end as absolute 0-based indexes on the sheet.
struct Place {
  bool hasColumn, hasRow, columnAbsolute, rowAbsolute;
  int32_t column, row;
};

// Indexes of an A1 part are already absolute and are copied. In R1C1 a relative part is an offset
// from the formula's cell: RC[-3] in cell (4, 2) gives column 4 - 3 = 1 and row 2 + 0 = 2, which
// is B3. The same reference in column 2 gives -1 and no place.
std::optional<Place> Resolve(const TKReferencePart& part, TKFormulaNotation notation,
                             int32_t column, int32_t row) {
  Place place{part.hasColumn,   part.hasRow, part.columnAbsolute,
              part.rowAbsolute, part.column, part.row};
  if (notation == TKFormulaNotation::R1C1) {
    // Added in 64 bits, so that a large offset cannot overflow before the range check.
    const int64_t c = part.columnAbsolute ? part.column : int64_t{column} + part.column;
    const int64_t r = part.rowAbsolute ? part.row : int64_t{row} + part.row;
    // A coordinate the reference does not have is not checked; its number carries no meaning.
    if (part.hasColumn && (c < 0 || c >= kMaxColumns)) return std::nullopt;
    if (part.hasRow && (r < 0 || r >= kMaxRows)) return std::nullopt;
    place.column = static_cast<int32_t>(c);
    place.row = static_cast<int32_t>(r);
  }
  return place;
}

// Column letters are a base 26 without a zero, hence the n - 1 in both steps. Column 27 starts
// with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, and the letters, found last
// first, are put out backwards as AB. The sheet's last column, 16383, needs three letters (XFD).
void AppendColumnLetters(std::string& out, int32_t column) {
  char letters[4];
  int length = 0;
  for (int64_t n = int64_t{column} + 1; n > 0; n = (n - 1) / 26)
    letters[length++] = static_cast<char>('A' + (n - 1) % 26);
  while (length > 0)
    out.push_back(letters[--length]);
}

// A missing coordinate writes nothing, which is how an end of "4:4" or "B:B" comes out. Indexes
// are 0-based, the row in the text 1-based.
void AppendA1(std::string& out, const Place& place) {
  if (place.hasColumn) {
    if (place.columnAbsolute) out.push_back('$');
    AppendColumnLetters(out, place.column);
  }
  if (place.hasRow) {
    if (place.rowAbsolute) out.push_back('$');
    detail::AppendDecimal(out, int64_t{place.row} + 1);
  }
}

// An absolute index is written 1-based, a relative one as its distance from the origin, and a
// distance of zero as the bare letter. For B3 seen from cell (4, 2) the row gives "R" and the
// column 1 - 4, "C[-3]".
void AppendR1C1Coordinate(std::string& out, char letter, bool absolute, int32_t index,
                          int32_t origin) {
  out.push_back(letter);
  if (absolute) {
    detail::AppendDecimal(out, int64_t{index} + 1);
  } else if (index != origin) {
    out += '[';
    detail::AppendDecimal(out, int64_t{index} - origin);
    out += ']';
  }
}

void AppendR1C1(std::string& out, const Place& place, int32_t column, int32_t row) {
  if (place.hasRow) AppendR1C1Coordinate(out, 'R', place.rowAbsolute, place.row, row);
  if (place.hasColumn) AppendR1C1Coordinate(out, 'C', place.columnAbsolute, place.column, column);
}

// A leading digit already makes a name need quotes, so "2024" is not plain; neither is a name with
// any byte outside ASCII.
bool IsPlainSheetName(const std::string& name) {
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
  for (const char ch : name)
    if (!IsAsciiLetter(ch) && !IsAsciiDigit(ch) && ch != '_') return false;
  return true;
}

enum class Target { A1, R1C1, OpenFormula };

// A whole row or column as the cells from one edge of the sheet to the other.
void ExtendToTheEdges(Place& place, bool farEdge) {
  if (!place.hasColumn) {
    // The added coordinate is absolute, so the range still spans the whole sheet when the formula
    // is copied to another cell.
    place.hasColumn = place.columnAbsolute = true;
    place.column = farEdge ? static_cast<int32_t>(kMaxColumns - 1) : 0;
  }
  if (!place.hasRow) {
    place.hasRow = place.rowAbsolute = true;
    place.row = farEdge ? static_cast<int32_t>(kMaxRows - 1) : 0;
  }
}

void AppendSheetName(std::string& out, const std::string& name) {
  if (IsPlainSheetName(name)) {
    out += name;
    return;
  }
  out.push_back('\'');
  for (const char ch : name) {
    if (ch == '\'') out.push_back('\'');
    out.push_back(ch);
  }
  out.push_back('\'');
}

// Writes one reference token in target notation; false when it points outside the sheet.
bool AppendReference(std::string& out, const TKFormulaToken& token, TKFormulaNotation from,
                     Target target, int32_t column, int32_t row) {
  // Both ends are resolved before anything is appended, so a false result leaves out as it was.
  std::optional<Place> first = Resolve(token.first, from, column, row);
  std::optional<Place> last = Resolve(token.last, from, column, row);
  if (!first || !last) return false;
  // Whole rows and columns: A1 knows them only as ranges ("4:4", "B:B"); R1C1 and
  // OpenFormula get their full extent ("R1C2:R1048576C2", "[.B$1:.B$1048576]"), the one
  // form that every reader reads in those notations.
  const bool whole = !first->hasColumn || !first->hasRow;
  // R1C1 writes a whole row as "R2" without a colon, but the output needs two ends. The token's
  // last part must therefore hold the row or column even when its range flag is false.
  const bool range = token.range || whole;
  if (whole && target != Target::A1) {
    ExtendToTheEdges(*first, false);
    ExtendToTheEdges(*last, true);
  }
  if (target != Target::OpenFormula) {
    // The sheet goes over as written, quotes and "!" included. OpenFormula writes it differently,
    // so the branch below builds it again from the unquoted name.
    out += token.sheetPrefix;
    auto append = [&](const Place& place) {
      if (target == Target::A1)
        AppendA1(out, place);
      else
        AppendR1C1(out, place, column, row);
    };
    append(*first);
    if (range) {
      out.push_back(':');
      append(*last);
    }
    return true;
  }
  out.push_back('[');
  // The sheet stands at the first end only and the second begins with a bare dot: "Data!A1:B2"
  // becomes "[$Data.A1:.B2]".
  if (token.hasSheet) {
    out.push_back('$');
    AppendSheetName(out, token.sheet);
  }
  out.push_back('.');
  AppendA1(out, *first);
  if (range) {
    out += ":.";
    AppendA1(out, *last);
  }
  out.push_back(']');
  return true;
}

// The expression with every reference rewritten; other tokens as written.
std::optional<std::string> Rewrite(const Reading& reading, Target target, int32_t column,
                                   int32_t row) {
  std::string out;
  for (const TKFormulaToken& token : reading.tokens) {
    if (token.kind != Kind::Reference) {
      out += token.text;
    } else if (!AppendReference(out, token, reading.notation, target, column, row)) {
      // One reference outside the sheet gives up the whole formula, never leaving a mix of two
      // notations.
      return std::nullopt;
    }
  }
  return out;
}

// Tells whether a token can border an intersection blank: a reference on either side, a closing
// parenthesis before the blank or an opening one after it.
bool IsOperand(const TKFormulaToken& token, bool before) {
  return token.kind == Kind::Reference || token.kind == (before ? Kind::Close : Kind::Open);
}

std::optional<std::string> RewriteOpenFormula(const Reading& reading, int32_t column, int32_t row) {
  const std::vector<TKFormulaToken>& tokens = reading.tokens;
  std::string out = "of:=";
  std::vector<bool> callStack;  // per open parenthesis: does it belong to a function call
  int arrayDepth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TKFormulaToken& token = tokens[i];
    switch (token.kind) {
      case Kind::Reference:
        if (!AppendReference(out, token, reading.notation, Target::OpenFormula, column, row))
          return std::nullopt;
        break;
      case Kind::Open:
        // Parentheses nest, so each keeps its own answer. In "=SUM((A1,B2),C3)" the outer one
        // belongs to a call and the inner one does not: the first comma becomes "~", and once the
        // inner one is popped the second becomes ";".
        callStack.push_back(i > 0 && tokens[i - 1].kind == Kind::Function);
        out += token.text;
        break;
      case Kind::Close:
        // A closing parenthesis without a partner must not pop an empty vector, which is undefined
        // behavior.
        if (!callStack.empty()) callStack.pop_back();
        out += token.text;
        break;
      case Kind::ArrayOpen:
        ++arrayDepth;
        out += token.text;
        break;
      case Kind::ArrayClose:
        if (arrayDepth > 0) --arrayDepth;
        out += token.text;
        break;
      case Kind::Separator:
        // Arrays are tested first, because inside braces a separator divides constants even within
        // a call: "{1,2;3,4}" becomes "{1;2|3;4}".
        if (arrayDepth > 0)
          out += token.text == ";" ? '|' : ';';  // rows, then columns of an array
        else if (!callStack.empty() && callStack.back())
          out += ';';  // between the arguments of a call
        else
          out += '~';  // a union of references
        break;
      case Kind::Name:
        out += token.text;
        // "TRUE()" written as a call arrives as a Function token, so it does not get a second pair
        // of parentheses.
        if (EqualsIgnoringAsciiCase(token.text, "TRUE") ||
            EqualsIgnoringAsciiCase(token.text, "FALSE"))
          out += "()";
        break;
      // A blank at the start or end of the expression has a neighbour on one side only and is kept
      // as text.
      case Kind::Space:
        // A blank between two operands is the intersection operator.
        if (i > 0 && i + 1 < tokens.size() && IsOperand(tokens[i - 1], true) &&
            IsOperand(tokens[i + 1], false))
          out += '!';
        else
          out += token.text;
        break;
      default:
        out += token.text;
        break;
    }
  }
  return out;
}

}  // namespace

TKFormulaNotation DetectFormulaNotation(std::string_view formula) {
  return Read(formula).notation;
}

std::string FormulaToA1(std::string_view formula, int32_t column, int32_t row) {
  const Reading reading = Read(formula);
  if (!reading.readable) return std::string(formula);
  // Readable implies that Read has seen the leading "=", so there is a character to drop. R1C1
  // alone needs rewriting; A1 text and text without references are already right.
  if (reading.notation != TKFormulaNotation::R1C1) return std::string(formula.substr(1));
  const std::optional<std::string> a1 = Rewrite(reading, Target::A1, column, row);
  // A reference that falls off the sheet returns the formula with its "=".
  return a1 ? *a1 : std::string(formula);
}

std::string FormulaToR1C1(std::string_view formula, int32_t column, int32_t row) {
  const Reading reading = Read(formula);
  if (!reading.readable || reading.notation != TKFormulaNotation::A1) return std::string(formula);
  const std::optional<std::string> r1c1 = Rewrite(reading, Target::R1C1, column, row);
  return r1c1 ? '=' + *r1c1 : std::string(formula);
}

std::string QuotedSheetName(std::string_view name) {
  std::string out;
  AppendSheetName(out, std::string(name));
  return out;
}

std::string OpenFormulaRangeAddress(std::string_view formula) {
  const Reading reading = Read(formula);
  if (!reading.readable) return {};
  const TKFormulaToken* only = nullptr;
  for (const TKFormulaToken& token : reading.tokens) {
    // Blanks around the reference are allowed, so "= B3 " still has an address; a second token of
    // any other kind ends the search with an empty result.
    if (token.kind == Kind::Space) continue;
    if (only != nullptr || token.kind != Kind::Reference) return {};
    only = &token;
  }
  std::string out;
  // There is no formula cell here, so relative R1C1 offsets count from cell (0, 0): RC[1] gives
  // ".B1", while RC[-1] lies outside the sheet and gives an empty result.
  if (only == nullptr || !AppendReference(out, *only, reading.notation, Target::OpenFormula, 0, 0))
    return {};
  // "[.B3]" has 5 characters, of which the 3 from index 1 remain: ".B3".
  return out.substr(1, out.size() - 2);  // without the brackets
}

std::string FormulaToOpenFormula(std::string_view formula, int32_t column, int32_t row) {
  const Reading reading = Read(formula);
  // Formulas without references pass this check and are rewritten too, since their separators and
  // logical constants may differ: "=TRUE" becomes "of:=TRUE()".
  if (!reading.readable) return std::string(formula);
  const std::optional<std::string> open = RewriteOpenFormula(reading, column, row);
  return open ? *open : std::string(formula);
}

}  // namespace kelvane
