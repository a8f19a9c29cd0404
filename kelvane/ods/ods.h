// Saving a workbook as an OpenDocument spreadsheet: a ZIP package or an unpacked folder.
//
// ODF cannot express a cell's fill pattern: a style's CellPattern and PatternColor are not
// written, only its background colour. Nor do the window size and position, the R1C1
// reference mode and the fonts' character sets have a place in an ODF document. Column
// AutoFit and the sheets' default sizes are not written: every row and column carries its
// own size. The README's format table lists the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/save/saveoptions.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

/// 0 the mimetype and all five members written; 2 no sheet selected; 3 the folder does not exist
/// (it is never created). A member file that cannot be written raises an error naming it.
/// options.Threads has no effect here: nothing is compressed. A folder cannot be encrypted:
/// options.Password raises EKelvaneError before anything is written.
[[nodiscard]] KELVANE_API int SaveODSToFolder(const TKelvane& workbook,
                                              const std::string& folderPath,
                                              const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveODSToFolder(const TKelvane& workbook,
                                              const std::string& folderPath,
                                              const std::vector<int32_t>& sheetIndexes = {},
                                              const std::vector<std::string>& sheetNames = {},
                                              const TTextConverter& textConverter = {},
                                              const std::string& codePageName = "UTF-8",
                                              const std::string& bom = "");
/// 0 package written; 1 the folder that would hold fileName does not exist (as for
/// SpreadsheetML; nothing is created); 2 no sheet selected (no file created or touched),
/// checked first. A package that cannot be written otherwise (the disk full, no permission)
/// raises an EFileError naming it and leaves no partial file behind.
/// With options.Password every member but the mimetype and the manifest is encrypted (see
/// TKSaveOptions::Password): a password that is not UTF-8 or a spin count outside 1 to
/// 10,000,000 raises EKelvaneError before anything is touched, and so does a failing random
/// generator, without a file being written.
[[nodiscard]] KELVANE_API int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                                            const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                                            const std::vector<int32_t>& sheetIndexes = {},
                                            const std::vector<std::string>& sheetNames = {},
                                            const TTextConverter& textConverter = {},
                                            const std::string& codePageName = "UTF-8",
                                            const std::string& bom = "");

/// Member writers: 0 written, 2 when stream is nullptr (nothing written).
[[nodiscard]] KELVANE_API int32_t WriteODSContent(const TKelvane& workbook, TStream* stream,
                                                  const TKLSaveIntArray& sheetIndexes,
                                                  const TKLSaveStrArray& sheetNames,
                                                  const TTextConverter& textConverter,
                                                  const std::string& codePageName,
                                                  const std::string& bom);
[[nodiscard]] KELVANE_API int32_t WriteODSMeta(const TKelvane& workbook, TStream* stream,
                                               const TTextConverter& textConverter,
                                               const std::string& codePageName,
                                               const std::string& bom);
/// The view settings of the written sheets: active cells, tab colours, the sheet shown.
[[nodiscard]] KELVANE_API int32_t WriteODSSettings(const TKelvane& workbook, TStream* stream,
                                                   const TKLSaveIntArray& sheetIndexes,
                                                   const TKLSaveStrArray& sheetNames,
                                                   const TTextConverter& textConverter,
                                                   const std::string& codePageName,
                                                   const std::string& bom);
/// The same for every sheet of the workbook.
[[nodiscard]] KELVANE_API int32_t WriteODSSettings(const TKelvane& workbook, TStream* stream,
                                                   const TTextConverter& textConverter,
                                                   const std::string& codePageName,
                                                   const std::string& bom);
[[nodiscard]] KELVANE_API int32_t WriteODSStyles(const TKelvane& workbook, TStream* stream,
                                                 const TTextConverter& textConverter,
                                                 const std::string& codePageName,
                                                 const std::string& bom);
[[nodiscard]] KELVANE_API int32_t WriteODSManifest(TStream* stream,
                                                   const TTextConverter& textConverter,
                                                   const std::string& codePageName,
                                                   const std::string& bom);

/// "0.26pt solid #000000": width word, line word, color.
KELVANE_API std::string BorderLineText(const TKBorderStyle& edge);
/// style:table-cell-properties, style:paragraph-properties and style:text-properties of
/// style styleIndex (the default style outside the table).
KELVANE_API void WriteODSCellStyleProperties(const TKelvane& workbook, TKsspXMLWriter& writer,
                                             int32_t styleIndex, bool writeAll);
KELVANE_API void WriteODSFontFaceDecls(TKsspXMLWriter& writer);
/// The same three faces, then one for every other font name the workbook's styles use, in
/// style order: readers resolve style:font-name through these declarations only.
KELVANE_API void WriteODSFontFaceDecls(TKsspXMLWriter& writer, const TKelvane& workbook);

}  // namespace kelvane
