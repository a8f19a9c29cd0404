// Saving a workbook as one Excel 2003 XML Spreadsheet document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/formula/formula.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/save/saveoptions.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

/// 0 written; 1 the file cannot be created (its folder does not exist, no permission, a
/// folder of that name); 2 no sheet selected (the file is then neither created nor
/// truncated), checked first. Errors while writing propagate as exceptions (EFileError,
/// EWriteError, all EKelvaneError).
[[nodiscard]] KELVANE_API int SaveSpreadsheetMLToFile(const TKelvane& workbook,
                                                      const std::string& fileName,
                                                      const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveSpreadsheetMLToFile(
    const TKelvane& workbook, const std::string& fileName,
    const std::vector<int32_t>& sheetIndexes = {}, const std::vector<std::string>& sheetNames = {},
    const TTextConverter& textConverter = {}, const std::string& codePageName = "UTF-8",
    const std::string& bom = "");
/// 0 written (also when stream is nullptr: nothing is written); 2 no sheet selected.
[[nodiscard]] KELVANE_API int SaveSpreadsheetMLToStream(const TKelvane& workbook, TStream* stream,
                                                        const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveSpreadsheetMLToStream(
    const TKelvane& workbook, TStream* stream, const std::vector<int32_t>& sheetIndexes = {},
    const std::vector<std::string>& sheetNames = {}, const TTextConverter& textConverter = {},
    const std::string& codePageName = "UTF-8", const std::string& bom = "");

/// The declaration, the mso-application instruction, the open Workbook element, the
/// document properties and the workbook window settings.
KELVANE_API void WriteSpreadsheetMLHead(TKsspXMLWriter& writer, const TKelvane& workbook,
                                        const std::string& codePageName, const std::string& bom);
/// The Styles element: "Default" named "Normal", then s20, s21, ...
KELVANE_API void WriteSpreadsheetMLStyles(TKsspXMLWriter& writer, const TKelvane& workbook);
/// One Worksheet element.
KELVANE_API void WriteSpreadsheetMLWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook,
                                             int32_t sheetIndex, const std::string& sheetName);
/// The same, with the references in its formulas to sheets written under another name
/// following them (see SheetRenames).
KELVANE_API void WriteSpreadsheetMLWorksheet(TKsspXMLWriter& writer, const TKelvane& workbook,
                                             int32_t sheetIndex, const std::string& sheetName,
                                             const TKSheetRenames& renames);

}  // namespace kelvane
