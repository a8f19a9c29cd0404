// Link targets as the packaged formats need them: URI references.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::detail {

// link as a URI reference (RFC 3986), percent-encoding only the bytes a URI cannot hold
// where they stand, so that a valid reference is returned unchanged:
// - control bytes, DEL, the space and " < > \ ^ ` { | } (as %XX, upper-case hex);
// - "%" that does not begin a %XX escape, a second "#" and "[" "]" outside the host;
// - ":" in the first segment when the text before it is no scheme (a letter followed by
//   letters, digits, "+", "-" and "."), which would otherwise read as one.
// Bytes from 0x80 on stay, as an IRI holds them. A reference inside the workbook ("#Sheet
// 2.A1") keeps its spaces: readers take its text as the sheet's name, and the schema
// accepts them there.
std::string LinkTargetURI(std::string_view link);

}  // namespace kelvane::detail
