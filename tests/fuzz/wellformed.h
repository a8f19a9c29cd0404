// A small, strict well-formedness check for the XML documents the writers produce.
//
// It accepts an optional UTF-8 byte-order mark, an optional xml declaration, processing
// instructions, comments and exactly one root element with whitespace around it. It checks
// that elements nest and match, that attributes are quoted and unique per element, that
// every reference is one of the five predefined entities or a character reference to a
// character XML 1.0 allows, that no forbidden control byte occurs anywhere, and that no
// "<", lone "&" or "]]>" stands in text or attribute values. It does not check the
// encoding of bytes 0x80 and above, nor namespaces, DTDs (which it rejects) or CDATA.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::fuzz {

// true when document is well-formed; otherwise error says what and where (byte offset).
bool CheckWellFormed(std::string_view document, std::string& error);

}  // namespace kelvane::fuzz
