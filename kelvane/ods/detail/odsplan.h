// The members of an ODS package and the plan that lists them in META-INF/manifest.xml.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/save/detail/packageplan.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

// The first member of every package, stored, so that a reader can tell the format from the
// bytes at a fixed offset; the manifest names it as the type of the package root.
inline constexpr const char* kODSMimeTypeName = "mimetype";
inline constexpr const char* kODSMimeType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr const char* kODSManifestName = "META-INF/manifest.xml";

// The members every package holds besides the mimetype and the manifest.
enum class TKODSMember { Content, Meta, Settings, Styles };

const char* ODSMemberName(TKODSMember member);

// A plan of the four members, in the manifest's order. A part added to it (a picture:
// "Pictures/1.png", "image/png") is listed too; the package writer writes its entry.
detail::TKPackagePlan ODSPackagePlan();

// The manifest: the package root, then every part of plan in plan order.
int32_t WriteODSManifest(TStream* stream, const detail::TKPackagePlan& plan,
                         const TTextConverter& textConverter, const std::string& codePageName,
                         const std::string& bom);

}  // namespace kelvane
