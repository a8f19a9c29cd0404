/*
 * Wraps libxml2 so that callers use std::string, exceptions and short prefixed names. XmlDocument
 * owns the parsed tree, and Select and One return pointers into it, valid only while the document
 * lives. Elements and attributes are addressed through the prefixes of kNamespaces: Select
 * registers them for XPath, and Resolve maps them for the attribute functions. Memory that libxml2
 * hands out is held by unique_ptr with a matching deleter, so it is released on exceptions too.
 */
#include "tests/demo/xmltree.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <stdexcept>
#include <utility>

namespace demotest {

namespace {

// Matching goes by URI, so a document may bind other prefixes to these namespaces. A new prefix
// needs an entry here, and the array size must grow with it.
constexpr std::array<std::pair<const char*, const char*>, 13> kNamespaces{{
    {"ss", "urn:schemas-microsoft-com:office:spreadsheet"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"x", "urn:schemas-microsoft-com:office:excel"},
    {"html", "http://www.w3.org/TR/REC-html40"},
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
}};

const xmlChar* X(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

// Splits "prefix:name" into the namespace URI (nullptr without prefix) and the local name.
std::pair<const char*, std::string> Resolve(const std::string& qualifiedName) {
  const auto colon = qualifiedName.find(':');
  if (colon == std::string::npos) return {nullptr, qualifiedName};
  const std::string prefix = qualifiedName.substr(0, colon);
  for (const auto& [known, uri] : kNamespaces) {
    if (prefix == known) return {uri, qualifiedName.substr(colon + 1)};
  }
  // Throwing keeps a mistyped prefix in a test from passing as an absent attribute.
  throw std::invalid_argument("unknown prefix in " + qualifiedName);
}

struct XPathContextDeleter {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
  void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
// Strings allocated by libxml2 must go back through its own xmlFree, not delete.
struct XmlCharDeleter {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
struct XmlBufferDeleter {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

}  // namespace

XmlDocument::XmlDocument(std::string_view bytes, const std::string& what)
    : doc_(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), what.c_str(), nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {
  // A constructor that throws runs no destructor, but with a null doc_ there is no tree to free.
  if (doc_ == nullptr) throw std::runtime_error(what + " is not well-formed XML");
}

XmlDocument::~XmlDocument() {
  xmlFreeDoc(doc_);
}

XmlNode XmlDocument::Root() const {
  return xmlDocGetRootElement(doc_);
}

std::vector<XmlNode> XmlDocument::Select(const std::string& xpath, XmlNode context) const {
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> xpathContext(xmlXPathNewContext(doc_));
  for (const auto& [prefix, uri] : kNamespaces) {
    xmlXPathRegisterNs(xpathContext.get(), X(prefix), X(uri));
  }
  // Relative paths such as "ss:Row" start at this node; a path with a leading slash still starts
  // at the document.
  if (context != nullptr) xpathContext->node = context;
  std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
      xmlXPathEvalExpression(X(xpath.c_str()), xpathContext.get()));
  if (!result) throw std::invalid_argument("bad XPath " + xpath);
  std::vector<XmlNode> nodes;
  // The node set can be null when nothing matched, which gives an empty vector rather than an
  // error.
  if (result->nodesetval != nullptr) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      nodes.push_back(result->nodesetval->nodeTab[i]);
    }
  }
  return nodes;
}

XmlNode XmlDocument::One(const std::string& xpath, XmlNode context) const {
  const std::vector<XmlNode> nodes = Select(xpath, context);
  // No match and several matches both throw, so callers may use the result without a null check.
  if (nodes.size() != 1) {
    throw std::runtime_error(xpath + " matched " + std::to_string(nodes.size()) + " nodes");
  }
  return nodes.front();
}

std::string Attr(XmlNode node, const std::string& qualifiedName) {
  const auto [uri, local] = Resolve(qualifiedName);
  // Both calls return a new string to be freed, or null when the attribute is absent. A name
  // without prefix matches only an attribute in no namespace.
  std::unique_ptr<xmlChar, XmlCharDeleter> value(uri != nullptr
                                                     ? xmlGetNsProp(node, X(local.c_str()), X(uri))
                                                     : xmlGetNoNsProp(node, X(local.c_str())));
  return value ? reinterpret_cast<const char*>(value.get()) : "";
}

// Tells an absent attribute from an empty one, which Attr reports alike as "".
bool HasAttr(XmlNode node, const std::string& qualifiedName) {
  const auto [uri, local] = Resolve(qualifiedName);
  return xmlHasNsProp(node, X(local.c_str()), uri != nullptr ? X(uri) : nullptr) != nullptr;
}

void RemoveAttr(XmlNode node, const std::string& qualifiedName) {
  const auto [uri, local] = Resolve(qualifiedName);
  xmlAttr* attribute = xmlHasNsProp(node, X(local.c_str()), uri != nullptr ? X(uri) : nullptr);
  // xmlRemoveProp unlinks and frees the attribute, so the pointer is dead afterwards. An absent
  // attribute is left as a no-op.
  if (attribute != nullptr) xmlRemoveProp(attribute);
}

std::string Text(XmlNode node) {
  // Joins the text of all descendants: an element holding "a", then a child with "b", gives "ab".
  std::unique_ptr<xmlChar, XmlCharDeleter> content(xmlNodeGetContent(node));
  return content ? reinterpret_cast<const char*>(content.get()) : "";
}

std::string Markup(XmlNode node) {
  std::unique_ptr<xmlBuffer, XmlBufferDeleter> buffer(xmlBufferCreate());
  // Level 0 and format 0 add no indentation, so the text reflects the whitespace held in the tree.
  xmlNodeDump(buffer.get(), node->doc, node, 0, 0);
  return reinterpret_cast<const char*>(xmlBufferContent(buffer.get()));
}

}  // namespace demotest
