// The frame every ODS member writer shares: writer set-up, XML declaration and the
// namespace declarations of the member roots.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

// Which root a namespace set belongs to.
enum class TKODSNamespaceSet { Content, Styles, Meta, Settings };

// Adds the xmlns: declarations of the set, in their fixed order, then office:version.
void AddODSNamespaces(TKAttributes& attributes, TKODSNamespaceSet set);

// The tool chain that built the library, for meta:generator ("GCC-12.2.0").
std::string ODSBuildTag();

// Configures writer (one space per level, the converter), starts it on stream and writes
// the XML declaration. false when the writer refuses the stream; nothing is written then.
bool StartODSMember(TKsspXMLWriter& writer, TStream* stream, const TTextConverter& textConverter,
                    const std::string& codePageName, const std::string& bom);

}  // namespace kelvane
