// Helpers both writers share: sheet selection and naming, the XML declaration, texts of
// numbers, booleans and dates, column letters and folders.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/formula/formula.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/toolkit/datetime.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

using TKLSaveIntArray = std::vector<int32_t>;
using TKLSaveStrArray = std::vector<std::string>;

/// Chooses the sheets to save (all when sheetIndexes is empty; invalid indexes dropped,
/// repeats kept) and names them (given names first, then the sheets' names, "list" for a
/// blank one), made unique ignoring ASCII case. false when no sheet was chosen.
KELVANE_API bool PrepareSheetLists(const TKelvane& workbook,
                                   const std::vector<int32_t>& sheetIndexes,
                                   const std::vector<std::string>& sheetNames,
                                   TKLSaveIntArray& indexes, TKLSaveStrArray& names,
                                   int32_t& count);

/// Sheet names every reader accepts: each of [ ] * ? : / \ becomes "_", apostrophes at
/// either end go (a name left blank becomes "list"), and the names are made unique again
/// ignoring ASCII case, as PrepareSheetLists makes them.
KELVANE_API TKLSaveStrArray ReaderSafeSheetNames(const TKLSaveStrArray& names);
/// The chosen sheets written under another name than their own, for RenameFormulaSheets:
/// references in formulas follow the sheet. A name two sheets share ignoring ASCII case
/// is left out, since no reference could tell them apart.
KELVANE_API TKSheetRenames SheetRenames(const TKelvane& workbook, const TKLSaveIntArray& indexes,
                                        const TKLSaveStrArray& names);

/// Held by an entry point for the length of one save: the row-source sheets among the
/// chosen ones (TKRowSourceSheet::LockForSave), locked in one order so that two saves of
/// overlapping selections cannot wait for each other.
class KELVANE_API TKStreamedSheetsLock {
 public:
  TKStreamedSheetsLock() = default;  // locks nothing
  TKStreamedSheetsLock(const TKelvane& workbook, const TKLSaveIntArray& indexes);

 private:
  std::vector<std::unique_lock<std::mutex>> locks_;
};

/// The byte-order mark (unconverted), then <?xml version="1.0" encoding="..."?>. Raises
/// EKelvaneError, before writing anything, when the code page name is not valid.
KELVANE_API void WriteXMLHeader(TKsspXMLWriter& writer, const std::string& codePageName,
                                const std::string& bom);

/// 0 is A, 25 Z, 26 AA with startsFromZero (else 1 is A); a negative column gives "".
KELVANE_API std::string ColumnLetters(int32_t index, bool startsFromZero);
KELVANE_API std::string BoolToText(bool value);
/// yyyy-mm-ddThh:nn:ss, the fraction of a second dropped; the value is clamped first
/// (ClampDateTime), so the year has four digits and the text is always a valid date-time.
KELVANE_API std::string ISODateTime(TDateTime value);
KELVANE_API std::string ZeroPad(int32_t value, int32_t width);
/// "," and "." both read as the decimal separator, spaces dropped; a blank text gives 0,
/// an unreadable one defaultValue.
KELVANE_API double TextToFloat(const std::string& text, double defaultValue);
/// By the first character: "-", "1", "T", "t" true; "0", "F", "f" false; else defaultValue.
KELVANE_API bool TextToBool(const std::string& text, bool defaultValue);
KELVANE_API std::string FloatDotText(const std::string& text);

/// Whether the Data of a KLNumber cell is a number (see TKCell::Data): blank, or a text that
/// TextToFloat reads as a finite value.
KELVANE_API bool IsNumberData(std::string_view data);
/// The type a writer gives the cell: KLString for a KLNumber cell whose Data is no number,
/// else the cell's own type.
KELVANE_API TKCellType WrittenCellType(const TKCell& cell);
/// The fill pattern a style shows: its CellPattern, or KPSolid for a background colour
/// without a pattern (a colour other than clWindow), so that the colour fills the cell in
/// every format.
KELVANE_API TKCellPattern ShownCellPattern(const TKStyle& style);
/// Whether index names a style of the list; any other index means the default style.
KELVANE_API bool IsStyleIndex(const TKStyles& styles, int32_t index);

/// Whether a code page name says UTF-8: empty (the XML default) or "UTF-8" in any case.
KELVANE_API bool IsUTF8CodePage(const std::string& codePageName);
/// Whether a code page name can stand in the XML declaration: empty, or an encoding name,
/// a letter followed by letters, digits, ".", "_" and "-".
KELVANE_API bool IsValidCodePageName(const std::string& codePageName);
/// Raises EKelvaneError naming the code page when IsValidCodePageName is false.
KELVANE_API void CheckCodePageName(const std::string& codePageName);
/// Gives a writer the converter and, for a UTF-8 document without one, the UTF-8 repair.
KELVANE_API void SetTextOutput(TKsspXMLWriter& writer, const TTextConverter& textConverter,
                               const std::string& codePageName);
/// Appends "/" when path does not end with it; tells whether that folder exists.
KELVANE_API bool EnsureFolderPath(std::string& path);

/// Number texts with a dot whatever the locale, at least one integer digit, at most
/// maxDecimals decimals, trailing zeros and a bare decimal point dropped ("0.#####" is
/// FormatDecimals(x, 5)).
KELVANE_API std::string FormatDecimals(double value, int32_t maxDecimals);
/// The shortest plain decimal text (no exponent) that reads back as exactly value; "0" for
/// zero.
KELVANE_API std::string ShortestDecimalText(double value);
/// The shortest text that reads back as exactly value: plain decimal notation from 1e-7 up
/// to below 1e21 ("0.0000001", "123.25"), the exponent form beyond ("1e+21", "5e-324"); a
/// negative zero keeps its sign ("-0"). What every writer writes for a number value.
KELVANE_API std::string ShortestNumberText(double value);
/// ShortestNumberText(TextToFloat(text, 0)): the value of a number cell's text in the
/// formats' notation. A text already in that form (such as "-12.5") is returned as it is,
/// without converting it twice.
KELVANE_API std::string NumberValueText(const std::string& text);
/// The text a writer writes for the Data of a KLNumber cell: NumberValueText of it; false
/// (text untouched) when the Data is no number (IsNumberData).
KELVANE_API bool NumberDataText(std::string_view data, std::string& text);
/// Both values times 100, rounded to the nearest integer (ties to even), are equal.
KELVANE_API bool EqualAtHundredths(double a, double b);

/// Local date-time to UTC, by the time zone of the process (the value clamped first).
KELVANE_API TDateTime LocalToUTC(TDateTime local);

/// Folder helpers for the folder writer and the demo.
KELVANE_API bool DirectoryExists(const std::string& path);
/// Creates path with its missing parents; true when the folder exists afterwards.
KELVANE_API bool ForceDirectories(const std::string& path);
/// The folder that would hold the file fileName exists (the current folder for a bare name).
/// The package entry points check it first, so that a missing folder is status 1 for every
/// file format, as for SpreadsheetML.
KELVANE_API bool FileFolderExists(const std::string& fileName);

}  // namespace kelvane
