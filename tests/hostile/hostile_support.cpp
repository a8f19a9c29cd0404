/*
 * Runs a workbook through the SpreadsheetML, ODS and .xlsx writers and hands the output back in
 * memory, as one string or as a map from member name to bytes. A save that returns an error code
 * becomes an exception, so a caller never mistakes it for an empty document. The other two
 * functions work on such strings: one asks libxml2 for a verdict, the other finds tags by plain
 * text search and needs no parse.
 */
#include "hostile_support.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <stdexcept>

#include "tests/support/testsupport.h"
#include "tests/xlsx/xlsx_test_support.h"

namespace kelvane::hostile {

std::string SpreadsheetMLOf(const TKelvane& workbook, const TTextConverter& converter,
                            const std::string& codePageName) {
  TMemoryStream stream;
  if (SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, converter, codePageName) != 0)
    throw std::runtime_error("save refused");
  return std::string(stream.Bytes());
}

std::map<std::string, std::string> ODSMembersOf(const TKelvane& workbook,
                                                const TTextConverter& converter,
                                                const std::string& codePageName) {
  testsupport::TempFolder folder;
  if (SaveODSToFolder(workbook, folder.Path(), {}, {}, converter, codePageName) != 0)
    throw std::runtime_error("save refused");
  // The members are read into memory because the folder is local to this call. mimetype is not in
  // the list, so the map holds XML only.
  std::map<std::string, std::string> members;
  for (const char* name :
       {"content.xml", "meta.xml", "settings.xml", "styles.xml", "META-INF/manifest.xml"})
    members[name] = testsupport::ReadFile(folder.File(name));
  return members;
}

std::map<std::string, std::string> XLSXPartsOf(const TKelvane& workbook,
                                               const TTextConverter& converter,
                                               const std::string& codePageName) {
  TMemoryStream stream;
  if (SaveXLSXToStream(workbook, &stream, {}, {}, converter, codePageName) != 0)
    throw std::runtime_error("save refused");
  return xlsxtest::ReadPackageBytes(std::string(stream.Bytes())).parts;
}

namespace {

// libxml2 prescribes this variadic signature for its error handler; the empty body drops the text
// it would print to stderr.
void IgnoreMessage(void*, const char*, ...) {}

}  // namespace

std::string XMLError(const std::string& document) {
  xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
  struct Freer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  // The last error outlives a parse, so without the reset an earlier document's error could be
  // reported for this one.
  xmlResetLastError();
  std::unique_ptr<xmlDoc, Freer> doc(
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "doc.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (doc) return "";
  const xmlError* error = xmlGetLastError();
  // The fallback text matters because an empty result means well-formed.
  return error != nullptr && error->message != nullptr ? error->message : "not well-formed";
}

std::vector<std::string> StartTags(const std::string& document, const std::string& name) {
  std::vector<std::string> tags;
  const std::string open = "<" + name;
  for (std::size_t at = document.find(open); at != std::string::npos;
       at = document.find(open, at + 1)) {
    // The character after the name rules out longer names: a search for "row" also hits "<rows>",
    // where the next character is 's'. If the document ends right after the name, this reads the
    // string's terminating null and skips the hit.
    const char next = document[at + open.size()];
    if (next != ' ' && next != '>' && next != '/') continue;
    tags.push_back(document.substr(at, document.find('>', at) + 1 - at));
  }
  return tags;
}

}  // namespace kelvane::hostile
