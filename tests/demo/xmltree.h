// Reading the demo's XML outputs back in tests: a parsed document, XPath queries with the
// prefixes of both formats, attribute and text access.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace demotest {

using XmlNode = xmlNode*;

class XmlDocument {
 public:
  // Parses bytes; throws std::runtime_error (naming what) when they are not well-formed.
  XmlDocument(std::string_view bytes, const std::string& what);
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  XmlNode Root() const;
  // Nodes matching xpath (relative to context when given). Prefixes: ss, o, x, html for
  // SpreadsheetML; office, style, text, table, fo, xlink, dc, meta, manifest for ODS.
  std::vector<XmlNode> Select(const std::string& xpath, XmlNode context = nullptr) const;
  // The single node matching xpath; throws when there is none or more than one.
  XmlNode One(const std::string& xpath, XmlNode context = nullptr) const;

 private:
  xmlDoc* doc_;
};

// The value of attribute "prefix:name" (or "name" without namespace); "" when absent.
std::string Attr(XmlNode node, const std::string& qualifiedName);
bool HasAttr(XmlNode node, const std::string& qualifiedName);
void RemoveAttr(XmlNode node, const std::string& qualifiedName);
// All text below node, entities resolved.
std::string Text(XmlNode node);
// The node and everything below it as markup, for whole-subtree comparisons.
std::string Markup(XmlNode node);

}  // namespace demotest
