// The plan of a package's parts and relationships.
#include "kelvane/save/detail/packageplan.h"

#include <utility>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane::detail {

namespace {

// Keeps the trailing slash, so a prefix test against "xl/" cannot match a name such as
// "xlsx/a.xml"; a name without a slash gives an empty folder.
std::string_view FolderOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

}  // namespace

int32_t TKPackagePlan::AddPart(std::string name, std::string mediaType, TKTyping typing) {
  // The index is the size before the push, so it names the slot filled below. A duplicate name
  // throws before parts_ changes.
  const auto [at, added] = index_.emplace(name, static_cast<int32_t>(parts_.size()));
  if (!added) throw EKelvaneError("package part '" + name + "' planned twice");
  parts_.push_back(TKPart{std::move(name), std::move(mediaType), typing, {}});
  return static_cast<int32_t>(parts_.size()) - 1;
}

std::string TKPackagePlan::Relate(int32_t source, int32_t target, std::string type) {
  // The package itself has no folder, so its targets keep their full names.
  const std::string_view from = source == kPackage ? std::string_view() : Part(source).name;
  return AddRelationship(
      source,
      TKRelationship{{}, std::move(type), RelativePartName(from, Part(target).name), false});
}

std::string TKPackagePlan::RelateExternal(int32_t source, std::string target, std::string type) {
  return AddRelationship(source, TKRelationship{{}, std::move(type), std::move(target), true});
}

std::string TKPackagePlan::AddRelationship(int32_t source, TKRelationship relationship) {
  std::vector<TKRelationship>& list = RelationshipsOf(source);
  // Ids count from rId1 separately for each source; the size must be read before the push.
  relationship.id = "rId" + DecimalText(static_cast<int64_t>(list.size()) + 1);
  list.push_back(std::move(relationship));
  return list.back().id;
}

std::vector<TKPackagePlan::TKRelationship>& TKPackagePlan::RelationshipsOf(int32_t source) {
  if (source == kPackage) return packageRelationships_;
  return parts_.at(static_cast<std::size_t>(source)).relationships;
}

const std::vector<TKPackagePlan::TKRelationship>& TKPackagePlan::Relationships(
    int32_t source) const {
  if (source == kPackage) return packageRelationships_;
  return Part(source).relationships;
}

int32_t TKPackagePlan::Find(std::string_view name) const {
  const auto at = index_.find(name);
  return at == index_.end() ? -1 : at->second;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without a folder gives "_rels/"
// plus the name and ".rels".
std::string TKPackagePlan::RelationshipPartName(int32_t source) const {
  if (source == kPackage) return "_rels/.rels";
  const std::string& name = Part(source).name;
  const std::string_view folder = FolderOf(name);
  return std::string(folder) + "_rels/" + name.substr(folder.size()) + ".rels";
}

// From "xl/worksheets/sheet1.xml" to "xl/drawings/drawing1.xml", one climb leaves the shared
// folder "xl/", giving "../drawings/drawing1.xml".
std::string RelativePartName(std::string_view source, std::string_view target) {
  std::string_view folder = FolderOf(source);
  std::string up;
  // Climbs from the source's folder until the target lies inside it.
  while (!folder.empty() && target.substr(0, folder.size()) != folder) {
    // The trailing slash is cut first; otherwise FolderOf would return the same folder and the
    // loop would not end.
    folder = FolderOf(folder.substr(0, folder.size() - 1));
    up += "../";
  }
  return up + std::string(target.substr(folder.size()));
}

}  // namespace kelvane::detail
