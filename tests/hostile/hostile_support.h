// Fixtures of the hostile-input tests: the documents a workbook gives in both formats and a
// strict XML parser's verdict on them.
#pragma once

#include <map>
#include <string>

#include "kelvane/kelvane.h"

namespace kelvane::hostile {

// The SpreadsheetML document of the workbook.
std::string SpreadsheetMLOf(const TKelvane& workbook, const TTextConverter& converter = {},
                            const std::string& codePageName = "UTF-8");
// The ODS members of the workbook by name ("content.xml", ..., "META-INF/manifest.xml").
std::map<std::string, std::string> ODSMembersOf(const TKelvane& workbook,
                                                const TTextConverter& converter = {},
                                                const std::string& codePageName = "UTF-8");

// The .xlsx parts of the workbook by name ("xl/workbook.xml", ...).
std::map<std::string, std::string> XLSXPartsOf(const TKelvane& workbook,
                                               const TTextConverter& converter = {},
                                               const std::string& codePageName = "UTF-8");

// Empty when libxml2 parses document as well-formed XML (encoding checked, no recovery);
// else its first error.
std::string XMLError(const std::string& document);

// Every start tag of element name in document ("<name ...>" or "<name .../>").
std::vector<std::string> StartTags(const std::string& document, const std::string& name);

}  // namespace kelvane::hostile
