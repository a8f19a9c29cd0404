// Saving a workbook as an Office Open XML spreadsheet package (.xlsx).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/kelvane.h"
#include "kelvane/save/saveoptions.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

/// 0 package written; 1 the folder that would hold fileName does not exist (as for
/// SpreadsheetML; nothing is created); 2 no sheet selected (no file created or touched).
/// Before anything is created or touched, EKelvaneError is raised for a code page name that
/// cannot stand in the XML declaration (checked first, as by the other writers) and, after
/// the check for status 2, for a selected sheet larger than the format's grid of 16,384
/// columns by 1,048,576 rows, named with its size: the format cannot hold its cells, and
/// none is dropped silently. Text that is no UTF-8 is repaired (U+FFFD) in a UTF-8 package.
/// A package that cannot be written otherwise raises an EFileError naming it and leaves no
/// partial file behind: an existing file stays as it was.
/// With options.Password the package is encrypted (agile encryption in a compound file, see
/// TKSaveOptions::Password): a password that is not UTF-8 or a spin count outside 1 to
/// 10,000,000 raises EKelvaneError before anything is touched, and so does a system whose
/// random generator fails, at any point, without a file being written.
[[nodiscard]] KELVANE_API int SaveXLSXToFile(const TKelvane& workbook, const std::string& fileName,
                                             const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveXLSXToFile(const TKelvane& workbook, const std::string& fileName,
                                             const std::vector<int32_t>& sheetIndexes = {},
                                             const std::vector<std::string>& sheetNames = {},
                                             const TTextConverter& textConverter = {},
                                             const std::string& codePageName = "UTF-8",
                                             const std::string& bom = "");
/// The same package written to stream from its current position, which stays the caller's.
/// 0 written, also when stream is nullptr (nothing is written then); 2 no sheet selected.
/// The same errors as SaveXLSXToFile, raised before anything is written.
[[nodiscard]] KELVANE_API int SaveXLSXToStream(const TKelvane& workbook, TStream* stream,
                                               const TKSaveOptions& options);
/// The same with the options as arguments.
[[nodiscard]] KELVANE_API int SaveXLSXToStream(const TKelvane& workbook, TStream* stream,
                                               const std::vector<int32_t>& sheetIndexes = {},
                                               const std::vector<std::string>& sheetNames = {},
                                               const TTextConverter& textConverter = {},
                                               const std::string& codePageName = "UTF-8",
                                               const std::string& bom = "");

}  // namespace kelvane
