// The parts of one package and the relationships between them. A package writer adds each
// part as it decides to write it and relates parts as their markup needs the ids; the
// listings are then written from the plan alone: [Content_Types].xml and every _rels part
// of an .xlsx package, META-INF/manifest.xml of an ODS package. Parts are listed in the
// order they were added; relationship ids count from rId1 for each source, in the order
// the relationships were added. The order of the entries in the ZIP file is the package
// writer's and need not follow the plan.
//
// Adding a part, for example an image that a sheet's drawing shows:
//
//   const int32_t image = plan.AddPart("xl/media/image1.png", "image/png",
//                                      TKPackagePlan::TKTyping::kByExtension);
//   const std::string id = plan.Relate(drawing, image, kImageRelationshipType);
//   // write the entry "xl/media/image1.png" and use id (r:embed="rId1") in the drawing
//
// An ODS part ("Pictures/1.png", "image/png") is added the same way and appears in the
// manifest; ODS has no relationships.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::detail {

class TKPackagePlan {
 public:
  // The source of the package's own relationships (_rels/.rels).
  static constexpr int32_t kPackage = -1;

  // How [Content_Types].xml gives a part its type: by an Override of its name, or by a
  // Default for its extension (written once, for the first such part).
  enum class TKTyping { kOverride, kByExtension };

  struct TKRelationship {
    std::string id;      // "rId1", ...
    std::string type;    // the relationship type URI
    std::string target;  // relative to the source's folder, or an external URI
    bool external = false;
  };

  struct TKPart {
    std::string name;       // inside the package, without a leading slash: "xl/workbook.xml"
    std::string mediaType;  // its content type, or the manifest's media type
    TKTyping typing = TKTyping::kOverride;
    std::vector<TKRelationship> relationships;
  };

  // Adds a part and returns its index. Raises EKelvaneError for a name already planned.
  int32_t AddPart(std::string name, std::string mediaType, TKTyping typing = TKTyping::kOverride);
  // Relates source (a part's index or kPackage) to the part target; returns the id.
  std::string Relate(int32_t source, int32_t target, std::string type);
  // Relates source to a target outside the package (TargetMode="External").
  std::string RelateExternal(int32_t source, std::string target, std::string type);

  const std::vector<TKPart>& Parts() const { return parts_; }
  const TKPart& Part(int32_t index) const { return parts_.at(static_cast<std::size_t>(index)); }
  // The index of the part of that name, -1 when none.
  int32_t Find(std::string_view name) const;
  const std::vector<TKRelationship>& Relationships(int32_t source) const;
  // The relationship part of source: "_rels/.rels", "xl/_rels/workbook.xml.rels".
  std::string RelationshipPartName(int32_t source) const;

 private:
  std::string AddRelationship(int32_t source, TKRelationship relationship);
  std::vector<TKRelationship>& RelationshipsOf(int32_t source);

  std::vector<TKPart> parts_;
  std::map<std::string, int32_t, std::less<>> index_;  // part name to index
  std::vector<TKRelationship> packageRelationships_;
};

// target's name as seen from the folder of the part source ("" for the package root):
// RelativePartName("xl/worksheets/sheet1.xml", "xl/comments1.xml") is "../comments1.xml".
std::string RelativePartName(std::string_view source, std::string_view target);

}  // namespace kelvane::detail
