/*
 * Looks for contradictions inside a package already read into memory and gathers each as a
 * sentence, so one run shows them all. Both checks first parse the XML parts, then compare what
 * the index parts name with the entries that exist; for the manifest and the content types they
 * also go the other way and look for entries nobody declared. Attributes are found by text search
 * on start tags, not through the parser. Only a missing manifest or content type part ends a check
 * early, as the rest would have nothing to compare with.
 */
#include "packagecheck.h"

#include <set>

#include "hostile_support.h"

namespace kelvane::hostile {

namespace {

// The values of attribute name in every start tag of element in xml, entities decoded.
std::vector<std::string> AttributeValues(const std::string& xml, const std::string& element,
                                         const std::string& name) {
  std::vector<std::string> values;
  for (const std::string& tag : StartTags(xml, element)) {
    // The leading space keeps a name from matching the end of a longer one, such as "Name" within
    // "PartName".
    const std::string key = " " + name + "=\"";
    const std::size_t at = tag.find(key);
    // A tag without the attribute adds nothing, so the result can be shorter than the number of
    // tags and its positions need not match theirs.
    if (at == std::string::npos) continue;
    const std::size_t start = at + key.size();
    std::string value = tag.substr(start, tag.find('"', start) - start);
    for (const auto& [entity, text] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                       {"&lt;", "<"},
                                       {"&gt;", ">"},
                                       {"&quot;", "\""}})
      for (std::size_t p = value.find(entity); p != std::string::npos; p = value.find(entity, p))
        value.replace(p, entity.size(), text);
    values.push_back(value);
  }
  return values;
}

bool IsXMLPart(const std::string& name) {
  return name.size() > 4 &&
         (name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml"));
}

void CheckWellFormed(const Package& package, std::vector<std::string>& faults) {
  for (const auto& [name, bytes] : package.parts)
    if (IsXMLPart(name))
      if (const std::string error = XMLError(bytes); !error.empty())
        faults.push_back(name + " is not well-formed: " + error);
}

// A target relative to the folder of the part that names it, "../" resolved.
std::string Resolve(const std::string& source, const std::string& target) {
  // A leading slash means the package root; entry names are stored without it.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  // The source of "xl/_rels/workbook.xml.rels" is "xl/workbook.xml", its folder "xl/".
  std::string folder = source.substr(0, source.rfind("_rels/"));
  std::string rest = target;
  // Each "../" drops the folder's last segment. With folder "xl/worksheets/" and target
  // "../media/a.png", pop_back leaves "xl/worksheets", the cut after its last slash leaves "xl/",
  // and the result is "xl/media/a.png". From "xl/" no slash remains, rfind gives npos, npos + 1 is
  // 0 and the folder becomes empty. Further steps up stay at the root.
  while (rest.rfind("../", 0) == 0) {
    rest.erase(0, 3);
    if (!folder.empty()) folder.pop_back();
    folder = folder.substr(0, folder.rfind('/') + 1);
  }
  return folder + rest;
}

}  // namespace

std::vector<std::string> ODSPackageFaults(const Package& package) {
  std::vector<std::string> faults;
  CheckWellFormed(package, faults);
  // The order can only be seen in names; parts is a map sorted by name.
  if (package.names.empty() || package.names.front() != "mimetype")
    faults.push_back("mimetype is not the first entry");
  const auto manifest = package.parts.find("META-INF/manifest.xml");
  if (manifest == package.parts.end()) {
    faults.push_back("no META-INF/manifest.xml");
    return faults;
  }
  std::set<std::string> listed;
  for (const std::string& path :
       AttributeValues(manifest->second, "manifest:file-entry", "manifest:full-path")) {
    listed.insert(path);
    // The path "/" stands for the package itself and has no entry of its own.
    if (path != "/" && !package.parts.contains(path))
      faults.push_back("the manifest lists " + path + ", which the package lacks");
  }
  // The mimetype and the manifest itself need no listing, and a name ending in a slash is a folder
  // entry.
  for (const std::string& name : package.names)
    if (name != "mimetype" && name != "META-INF/manifest.xml" && !name.ends_with("/") &&
        !listed.contains(name))
      faults.push_back("the manifest does not list " + name);
  return faults;
}

std::vector<std::string> XLSXPackageFaults(const Package& package) {
  std::vector<std::string> faults;
  CheckWellFormed(package, faults);
  const auto types = package.parts.find("[Content_Types].xml");
  if (types == package.parts.end()) {
    faults.push_back("no [Content_Types].xml");
    return faults;
  }
  std::set<std::string> typed;
  for (const std::string& part : AttributeValues(types->second, "Override", "PartName")) {
    // Part names begin with a slash and entry names do not: "/xl/workbook.xml" is compared as
    // "xl/workbook.xml".
    typed.insert(part.substr(1));
    if (!package.parts.contains(part.substr(1)))
      faults.push_back("a content type names " + part + ", which the package lacks");
  }
  std::set<std::string> extensions;
  for (const std::string& extension : AttributeValues(types->second, "Default", "Extension"))
    extensions.insert(extension);
  for (const std::string& name : package.names) {
    if (name == "[Content_Types].xml") continue;
    // "_rels/.rels" gives "rels". Without a dot, npos + 1 is 0 and the whole name is taken as the
    // extension.
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (!typed.contains(name) && !extensions.contains(extension))
      faults.push_back(name + " has no content type");
  }
  for (const auto& [name, bytes] : package.parts) {
    if (!name.ends_with(".rels")) continue;
    const std::vector<std::string> targets = AttributeValues(bytes, "Relationship", "Target");
    const std::vector<std::string> ids = AttributeValues(bytes, "Relationship", "Id");
    std::set<std::string> unique(ids.begin(), ids.end());
    // Ids have to be unique within one .rels part only, so the set starts afresh for each.
    if (unique.size() != ids.size()) faults.push_back(name + " repeats a relationship id");
    for (const std::string& tag : StartTags(bytes, "Relationship")) {
      // An external target, such as a web link, is no entry of the package.
      if (tag.find("TargetMode=\"External\"") != std::string::npos) continue;
      // The single tag is passed as if it were a document, which ties the target to this
      // relationship; an empty result then means that this very tag has none.
      const std::vector<std::string> target = AttributeValues(tag, "Relationship", "Target");
      if (target.empty()) {
        faults.push_back(name + " has a relationship without a target");
        continue;
      }
      const std::string part = Resolve(name, target[0]);
      if (!package.parts.contains(part))
        faults.push_back(name + " points at " + part + ", which the package lacks");
    }
  }
  return faults;
}

}  // namespace kelvane::hostile
