// Spreadsheet formulas: a tokenizer and the translations between the notations the file
// formats need (A1, R1C1 and OpenFormula).
//
// A formula is the text a cell holds, with its leading "=" ("=SUM(B3:B12)",
// "=RC[-3]*RC[-2]"). Which notation it is in is decided by its references:
//   - R1C1 shape: "R", then a row number or a bracketed offset "[-2]" or nothing, then "C"
//     with the same choices (R2C3, RC[-1], R[1]C, R12C); "R2" / "R[1]" alone is a whole
//     row, "C3" / "C[-1]" alone a whole column. Only capital R and C count.
//   - A1 shape: one to three column letters and a row number, each with an optional "$"
//     (B3, $B$3, b3); "B:D" whole columns, "3:5" whole rows.
// The formula is A1 when one of its references has the A1 shape only, or is a cell that
// R1C1 would read as a whole row or column ("C3", "R2", "C3:C12": columns C and R are
// common, whole rows and columns alone are not). Otherwise it is R1C1 when one of its
// references has the R1C1 shape only, or is the one true ambiguity, a cell in either
// notation: "RC1" is the cell in column 1 of the formula's row in R1C1 and the cell in
// column RC, row 1 in A1; "=RC1*2" is read as R1C1, "=RC1+B3" as A1. A formula that also
// holds a name which the other notation reads as a reference ("=B3+R2C3"), or that the
// tokenizer cannot read, is not translated.
//
// A formula that begins with a namespace prefix and ":=" ("of:=", "oooc:=", "msoxl:=") is
// already in a format's own notation and is never translated.
//
// None of these functions throws for any input: text that cannot be read (an unclosed
// string, an unknown error literal, a reference outside the sheet, ...) comes back
// unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"

namespace kelvane {

enum class TKFormulaNotation {
  None,      // no reference, or text that cannot be read: nothing to translate
  A1,        // references like B3, $B$3, B:B, 3:3
  R1C1,      // references like RC[-3], R2C, R12C3, R[1], C2
  Prefixed,  // "of:=...", "oooc:=...": already in a format's notation
};

enum class TKFormulaTokenKind {
  Space,       // blanks, tabs and line breaks between tokens
  Number,      // 12, 2.5, .5, 1e-3
  String,      // "text" with "" for a quote
  Error,       // #DIV/0!, #N/A, #NAME?, #NULL!, #NUM!, #REF!, #VALUE!, #GETTING_DATA
  Reference,   // a cell, a range, whole rows or columns, perhaps on another sheet
  Name,        // a defined name or TRUE / FALSE
  Function,    // a name directly followed by "("; the "(" is the next token (Open)
  Operator,    // + - * / ^ & = <> < > <= >= %
  Open,        // (
  Close,       // )
  Separator,   // , or ;
  ArrayOpen,   // {
  ArrayClose,  // }
};

/// One end of a reference. For A1 input column and row are 0-based indexes; for R1C1 input
/// they are 0-based indexes when absolute and offsets from the formula's cell when relative.
struct KELVANE_API TKReferencePart {
  bool hasColumn = false;  // false for whole rows
  bool hasRow = false;     // false for whole columns
  bool columnAbsolute = false;
  bool rowAbsolute = false;
  int32_t column = 0;
  int32_t row = 0;
};

struct KELVANE_API TKFormulaToken {
  TKFormulaTokenKind kind = TKFormulaTokenKind::Space;
  std::string_view text;  // the token as written, a view into the tokenized text
  /// References only:
  bool hasSheet = false;
  std::string sheet;             // the sheet's name, quotes removed
  std::string_view sheetPrefix;  // the sheet as written, with its "!" ("'My sheet'!")
  bool range = false;            // first:last
  TKReferencePart first;
  TKReferencePart last;
};

/// Splits expression (a formula without its leading "=") into tokens, reading references in
/// the given notation (A1 or R1C1). false, with tokens incomplete, when the text cannot be
/// read.
KELVANE_API bool TokenizeFormula(std::string_view expression, TKFormulaNotation notation,
                                 std::vector<TKFormulaToken>& tokens);

/// The notation of a formula (with its leading "="), by the rule above.
KELVANE_API TKFormulaNotation DetectFormulaNotation(std::string_view formula);

/// The formula in A1 notation without its leading "=", as the cell at (column, row), both
/// 0-based, sees it: "=RC[-3]*2" in cell (4, 2) gives "B3*2". An A1 formula or one without
/// references loses only its "="; a prefixed or unreadable formula comes back unchanged.
KELVANE_API std::string FormulaToA1(std::string_view formula, int32_t column, int32_t row);

/// The formula in R1C1 notation, with its "=", as the cell at (column, row) sees it:
/// "=B3*2" in cell (4, 2) gives "=RC[-3]*2". An R1C1 formula, one without references, a
/// prefixed or an unreadable formula comes back unchanged.
KELVANE_API std::string FormulaToR1C1(std::string_view formula, int32_t column, int32_t row);

/// The formula in OpenFormula notation ("of:=[.B3]*2", "of:=SUM([.B3:.B12];[$'My sheet'.A1])"):
/// references in brackets, ";" between arguments, "~" for a union, TRUE() and FALSE(); whole
/// rows and columns as their full extent ([.B$1:.B$1048576]), as in R1C1 output. A
/// prefixed or unreadable formula comes back unchanged.
KELVANE_API std::string FormulaToOpenFormula(std::string_view formula, int32_t column, int32_t row);

/// A sheet's name as a reference writes it: as it is when plain (ASCII letters, digits and
/// "_", not beginning with a digit), else in single quotes with each quote doubled
/// ("'My sheet'", "'Bob''s'").
KELVANE_API std::string QuotedSheetName(std::string_view name);

/// Sheets written under another name than their own: SheetRenameKey(own name) -> the name
/// written.
using TKSheetRenames = std::map<std::string, std::string>;
/// A sheet name as TKSheetRenames keys it: ASCII letters in lower case, since references
/// find their sheet ignoring ASCII case.
KELVANE_API std::string SheetRenameKey(std::string_view name);
/// The formula (with its "=", A1 or R1C1) with each reference to a renamed sheet naming
/// the sheet's new name, quoted as a reference needs it: "=Old!A1+1" with old -> "New name"
/// gives "='New name'!A1+1". Any other formula, or one the tokenizer cannot read, comes
/// back unchanged.
KELVANE_API std::string RenameFormulaSheets(std::string_view formula,
                                            const TKSheetRenames& renamed);

/// The OpenFormula cell range address of a formula that is one reference and nothing else,
/// as defined names and print ranges hold it: "=Data!$A$2:$A$100" gives
/// "$Data.$A$2:.$A$100", "=B3" ".B3"; empty for any other formula.
KELVANE_API std::string OpenFormulaRangeAddress(std::string_view formula);

}  // namespace kelvane
