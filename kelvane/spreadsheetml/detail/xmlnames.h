// Namespace URIs of the SpreadsheetML document, shared by its section writers.
#pragma once

#include <string>

namespace kelvane::sml {

inline const std::string kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";
inline const std::string kOfficeNamespace = "urn:schemas-microsoft-com:office:office";
inline const std::string kExcelNamespace = "urn:schemas-microsoft-com:office:excel";
inline const std::string kHtmlNamespace = "http://www.w3.org/TR/REC-html40";

}  // namespace kelvane::sml
