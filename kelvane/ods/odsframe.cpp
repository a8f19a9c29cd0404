/*
 * Supplies what the ODS member writers share before their own content: the writer setup with its
 * XML header, the namespace declarations of a root element, and a tag naming the compiler. A
 * member writer calls StartODSMember first, then lets AddODSNamespaces fill the attribute list it
 * passes to its root element. One constant table drives the declarations, with a flag per member
 * kind deciding which rows each root receives.
 */
#include "kelvane/ods/detail/odsframe.h"

#include <array>

#include "kelvane/save/savehelpers.h"

namespace kelvane {

namespace {

// One prefix with its namespace name, and a flag for each kind of root that declares it. The table
// fills the flags by position, so their order here must stay content, styles, meta, settings.
struct TKODSNamespace {
  const char* prefix;
  const char* name;
  bool content, styles, meta, settings;
};

// Every prefix the roots declare, in declaration order.
constexpr std::array<TKODSNamespace, 33> kNamespaces = {{
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0", true, true, true, true},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0", true, true, false, false},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0", true, true, false, false},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0", true, true, false, false},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", true, true, false, false},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", true, true, false, false},
    {"xlink", "http://www.w3.org/1999/xlink", true, true, true, true},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0", false, false, false, true},
    {"dc", "http://purl.org/dc/elements/1.1/", true, true, true, false},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0", true, true, true, false},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0", true, true, false, false},
    {"presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0", true, true, false,
     false},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", true, true, false, false},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0", true, true, false, false},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0", true, true, false, false},
    {"math", "http://www.w3.org/1998/Math/MathML", true, true, false, false},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0", true, true, false, false},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0", true, true, false, false},
    {"ooo", "http://openoffice.org/2004/office", true, true, true, true},
    {"ooow", "http://openoffice.org/2004/writer", true, true, false, false},
    {"oooc", "http://openoffice.org/2004/calc", true, true, false, false},
    {"dom", "http://www.w3.org/2001/xml-events", true, true, false, false},
    {"xforms", "http://www.w3.org/2002/xforms", true, false, false, false},
    {"xsd", "http://www.w3.org/2001/XMLSchema", true, false, false, false},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", true, false, false, false},
    {"rpt", "http://openoffice.org/2005/report", true, true, false, false},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2", true, true, false, false},
    {"xhtml", "http://www.w3.org/1999/xhtml", true, true, false, false},
    {"grddl", "http://www.w3.org/2003/g/data-view#", true, true, true, false},
    {"tableooo", "http://openoffice.org/2009/table", true, true, false, false},
    {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0", true, false,
     false, false},
    {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0", true, false,
     false, false},
    {"css3t", "http://www.w3.org/TR/css3-text/", true, true, false, false},
}};

// Maps the requested set to its flag. The final return is reached only by a value outside the four
// enumerators and selects no namespace.
bool InSet(const TKODSNamespace& ns, TKODSNamespaceSet set) {
  switch (set) {
    case TKODSNamespaceSet::Content:
      return ns.content;
    case TKODSNamespaceSet::Styles:
      return ns.styles;
    case TKODSNamespaceSet::Meta:
      return ns.meta;
    case TKODSNamespaceSet::Settings:
      return ns.settings;
  }
  return false;
}

// Two steps are needed because # stringizes its argument unexpanded. KELVANE_STR expands the macro
// first, so with __GNUC__ being 12 it gives "12", where KELVANE_STR2 alone would give "__GNUC__".
#define KELVANE_STR2(x) #x
#define KELVANE_STR(x) KELVANE_STR2(x)

}  // namespace

// Appends to whatever the list already holds, in table order, with office:version last. For
// Settings that means the four prefixes office, xlink, config and ooo, followed by the version.
void AddODSNamespaces(TKAttributes& attributes, TKODSNamespaceSet set) {
  std::string name;
  for (const TKODSNamespace& ns : kNamespaces) {
    if (!InSet(ns, set)) continue;
    name.assign("xmlns:").append(ns.prefix);
    attributes.Add(name, ns.name, false);
  }
  attributes.Add("office:version", "1.2", false);
}

// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// GCC. The pieces are adjacent literals, joined at compile time.
std::string ODSBuildTag() {
#if defined(__clang__)
  return "Clang-" KELVANE_STR(__clang_major__) "." KELVANE_STR(__clang_minor__) "." KELVANE_STR(
      __clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC-" KELVANE_STR(__GNUC__) "." KELVANE_STR(__GNUC_MINOR__) "." KELVANE_STR(
      __GNUC_PATCHLEVEL__);
#else
  return "CXX";
#endif
}

// Indentation and text output are set up before the stream is started, and the header goes out
// only once that has succeeded. On false the caller must not write its root element; the member
// writers then return 2.
bool StartODSMember(TKsspXMLWriter& writer, TStream* stream, const TTextConverter& textConverter,
                    const std::string& codePageName, const std::string& bom) {
  writer.SetTabLength(1);
  SetTextOutput(writer, textConverter, codePageName);
  writer.SetTabSymbol(' ');
  if (!writer.StartToStream(stream)) return false;
  WriteXMLHeader(writer, codePageName, bom);
  return true;
}

}  // namespace kelvane
