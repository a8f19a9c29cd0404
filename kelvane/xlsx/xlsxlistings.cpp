// The package's plan as the format lays it out, and the listings written from it: the
// content types and the relationship parts.
#include <set>
#include <string>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"

namespace kelvane::xlsx {

namespace {

using detail::DecimalText;
using detail::kInline;
using detail::kOnNewLine;
using detail::TKElementWriter;
using detail::TKPackagePlan;

const std::string kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// This type lies under the package's namespace, not the office one, so RelationshipType cannot
// build it.
const std::string kCorePropertiesRelationship =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

std::string OfficeType(const char* suffix) {
  return std::string(kOfficeContentTypes) + suffix;
}

std::string RelationshipType(const char* name) {
  return std::string(kOfficeRelationshipTypes) + name;
}

void Default(TKElementWriter& out, const std::string& extension, const std::string& type) {
  out.Empty("Default", {{"Extension", extension}, {"ContentType", type}}, kInline);
}

// Gives what follows the last dot, without the dot: "xl/media/image3.png" gives "png". A name
// without a dot gives an empty string.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

// Must run before PlanDrawing and PlanComments, which rely on the plan and planPart it sets on
// each sheet. The returned index lets the caller relate further parts to the workbook.
int32_t PlanWorkbook(TKPackagePlan& plan, std::vector<TKSheetPart>& sheets) {
  const int32_t workbook =
      plan.AddPart("xl/workbook.xml", OfficeType("officedocument.spreadsheetml.sheet.main+xml"));
  plan.Relate(TKPackagePlan::kPackage, workbook, RelationshipType("officeDocument"));
  for (TKSheetPart& sheet : sheets) {
    // The sheet keeps the plan's address, so the plan must stay where it is for as long as the
    // sheets are used.
    sheet.plan = &plan;
    sheet.planPart = plan.AddPart("xl/worksheets/sheet" + DecimalText(sheet.number) + ".xml",
                                  OfficeType("officedocument.spreadsheetml.worksheet+xml"));
    sheet.relationshipId = plan.Relate(workbook, sheet.planPart, RelationshipType("worksheet"));
  }
  plan.Relate(workbook,
              plan.AddPart(kStylesPart, OfficeType("officedocument.spreadsheetml.styles+xml")),
              RelationshipType("styles"));
  plan.Relate(workbook,
              plan.AddPart(kSharedStringsPart,
                           OfficeType("officedocument.spreadsheetml.sharedStrings+xml")),
              RelationshipType("sharedStrings"));
  return workbook;
}

// Plans two parts for one feature: the comments' text and the VML that draws their boxes. Only the
// VML's relationship id is returned, as the sheet's XML names that one; readers find the comments
// by the relationship's type.
std::string PlanComments(TKSheetPart& part) {
  TKPackagePlan& plan = *part.plan;
  const std::string number = DecimalText(part.number);
  part.commentsPart = plan.AddPart("xl/comments" + number + ".xml",
                                   OfficeType("officedocument.spreadsheetml.comments+xml"));
  plan.Relate(part.planPart, part.commentsPart, RelationshipType("comments"));
  // Typed by extension, so the VML parts of several sheets share a single Default entry in the
  // content types.
  part.drawingPart =
      plan.AddPart("xl/drawings/vmlDrawing" + number + ".vml",
                   OfficeType("officedocument.vmlDrawing"), TKPackagePlan::TKTyping::kByExtension);
  return plan.Relate(part.planPart, part.drawingPart, RelationshipType("vmlDrawing"));
}

// Both property parts hang on the package itself, not on the workbook, which is where readers look
// for them.
void PlanProperties(TKPackagePlan& plan) {
  const int32_t core = plan.AddPart(kCorePropertiesPart, OfficeType("package.core-properties+xml"));
  const int32_t app =
      plan.AddPart(kAppPropertiesPart, OfficeType("officedocument.extended-properties+xml"));
  plan.Relate(TKPackagePlan::kPackage, core, kCorePropertiesRelationship);
  plan.Relate(TKPackagePlan::kPackage, app, RelationshipType("extended-properties"));
}

void WriteContentTypes(TKsspXMLWriter& writer, const TKPackagePlan& plan) {
  TKElementWriter out(writer);
  out.Start("Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}},
            kOnNewLine);
  // These two defaults are fixed and are not entered in the set below. A part typed by extension
  // must therefore not end in .rels or .xml, or its extension would be declared twice.
  Default(out, "rels", "application/vnd.openxmlformats-package.relationships+xml");
  Default(out, "xml", "application/xml");
  std::set<std::string> extensions;
  for (const TKPackagePlan::TKPart& part : plan.Parts()) {
    if (part.typing != TKPackagePlan::TKTyping::kByExtension) continue;
    const std::string extension = ExtensionOf(part.name);
    // The insertion succeeds only for the first part with an extension, and that part's media type
    // then stands for all. Parts that share an extension have to share the type as well.
    if (extensions.insert(extension).second) Default(out, extension, part.mediaType);
  }
  // An override wins over the default for its extension, which is how parts ending in .xml get
  // their real types. The plan keeps names without a leading slash, but PartName needs one.
  for (const TKPackagePlan::TKPart& part : plan.Parts())
    if (part.typing == TKPackagePlan::TKTyping::kOverride)
      out.Empty("Override", {{"PartName", "/" + part.name}, {"ContentType", part.mediaType}},
                kInline);
  out.End();
}

// Lists the relationships of one source: a part's index, or kPackage for those of the package.
// TargetMode is written only for outside targets such as a picture's link; without it a reader
// takes the target for a part in the package.
void WriteRelationships(TKsspXMLWriter& writer, const TKPackagePlan& plan, int32_t source) {
  TKElementWriter out(writer);
  out.Start("Relationships", {{"xmlns", kPackageRelationshipsNamespace}}, kOnNewLine);
  for (const TKPackagePlan::TKRelationship& relationship : plan.Relationships(source))
    out.Empty("Relationship",
              {{"Id", relationship.id},
               {"Type", relationship.type},
               {"Target", relationship.target},
               {"TargetMode", "External", relationship.external}},
              kInline);
  out.End();
}

}  // namespace kelvane::xlsx
