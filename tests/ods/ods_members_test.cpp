// Whole members against golden files, the namespace sets and the member writers' status.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kelvane/ods/detail/odsframe.h"
#include "kelvane/ods/detail/odsplan.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;

// Compares with tests/ods/data/<name>; on a difference the actual bytes are left in the
// working folder as <name>.actual for inspection.
void ExpectGolden(const std::string& actual, const std::string& name) {
  // The golden file holds a placeholder where the build tag belongs, because the tag changes
  // between builds. Only the first occurrence is replaced, so a golden file may contain the
  // placeholder once; a file without it is compared byte for byte as it stands.
  std::string expected = ReadFile(std::string(KELVANE_TEST_DATA_DIR) + "/" + name);
  const std::string tag = "@BUILD_TAG@";
  if (const std::size_t at = expected.find(tag); at != std::string::npos)
    expected.replace(at, tag.size(), ODSBuildTag());
  if (actual != expected) {
    // Binary mode keeps the \r\n line ends as the writer produced them, so the .actual file can be
    // compared with the golden file directly. The temporary stream is closed at the end of the
    // statement, before the failure is reported.
    std::ofstream(name + ".actual", std::ios::binary) << actual;
    ADD_FAILURE() << name << " differs from the golden file; see " << name << ".actual";
  }
}

TEST(ODSMembers, RichWorkbookMatchesGoldenFiles) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  ExpectGolden(ContentOf(workbook), "content.xml");
  ExpectGolden(StylesOf(workbook), "styles.xml");
  ExpectGolden(MetaOf(workbook), "meta.xml");
  ExpectGolden(SettingsOf(workbook), "settings.xml");
  ExpectGolden(ManifestOf(), "manifest.xml");
}

TEST(ODSMembers, AManifestListsWhatItsPlanHoldsAfterTheStandardMembers) {
  detail::TKPackagePlan plan = ODSPackagePlan();
  // The extra part is added to the standard plan, so the expected list below shows both that it is
  // picked up and that it comes last.
  plan.AddPart("Pictures/1.png", "image/png");
  TMemoryStream stream;
  ASSERT_EQ(WriteODSManifest(&stream, plan, {}, "UTF-8", ""), 0);
  const std::string manifest(stream.Bytes());
  // The order matters as much as the content: the package itself as "/", then the standard
  // members, then the added part. The manifest does not list itself or the mimetype.
  EXPECT_EQ(ValuesBetween(manifest, "manifest:full-path=\"", "\""),
            (std::vector<std::string>{"/", "meta.xml", "settings.xml", "content.xml", "styles.xml",
                                      "Pictures/1.png"}));
  EXPECT_NE(manifest.find("<manifest:file-entry manifest:media-type=\"image/png\" "
                          "manifest:full-path=\"Pictures/1.png\"/>"),
            std::string::npos)
      << manifest;
}

std::vector<std::string> DeclaredPrefixes(const std::string& xml) {
  // Gives the prefixes in order of appearance. For example, ' xmlns:office="urn..."' yields
  // "office"; the leading space ties the match to the start of an attribute.
  return ValuesBetween(xml, " xmlns:", "=\"");
}

TEST(ODSMembers, NamespaceSetsInTableOrderEndingWithVersion) {
  TKelvane workbook;
  const std::vector<std::string> content = {
      "office", "style",  "text",         "table", "draw",     "fo",     "xlink", "dc",
      "meta",   "number", "presentation", "svg",   "chart",    "dr3d",   "math",  "form",
      "script", "ooo",    "ooow",         "oooc",  "dom",      "xforms", "xsd",   "xsi",
      "rpt",    "of",     "xhtml",        "grddl", "tableooo", "field",  "formx", "css3t"};
  // The styles member declares the content set without five prefixes, 32 - 5 = 27, in otherwise
  // unchanged order. Each name must be present in the content list, because erasing the end
  // iterator is undefined behaviour.
  std::vector<std::string> styles = content;
  for (const char* only : {"xforms", "xsd", "xsi", "field", "formx"})
    styles.erase(std::find(styles.begin(), styles.end(), only));
  const std::vector<std::string> meta = {"office", "xlink", "dc", "meta", "ooo", "grddl"};
  const std::vector<std::string> settings = {"office", "xlink", "config", "ooo"};
  // The prefixes are held by reference, so the four vectors above must outlive the array.
  struct Case {
    std::string xml;
    const std::vector<std::string>& prefixes;
    std::size_t count;
  } cases[] = {{ContentOf(workbook), content, 32},
               {StylesOf(workbook), styles, 27},
               {MetaOf(workbook), meta, 6},
               {SettingsOf(workbook), settings, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(DeclaredPrefixes(c.xml), c.prefixes);
    EXPECT_EQ(c.prefixes.size(), c.count);
    // The search starts after the "?>" of the XML declaration, so the first '>' found is the one
    // closing the root start tag. The version attribute must stand directly before it, which makes
    // it the last attribute of the root.
    const std::size_t rootEnd = c.xml.find('>', c.xml.find("?>") + 2);
    const std::string version = " office:version=\"1.2\"";
    EXPECT_EQ(c.xml.substr(rootEnd - version.size(), version.size()), version);
  }
}

TEST(ODSMembers, FullNamespaceNames) {
  TKelvane workbook;
  const std::string xml = ContentOf(workbook);
  for (const char* declaration : {" xmlns:xlink=\"http://www.w3.org/1999/xlink\"",
                                  " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
                                  " xmlns:math=\"http://www.w3.org/1998/Math/MathML\"",
                                  " xmlns:ooo=\"http://openoffice.org/2004/office\"",
                                  " xmlns:rpt=\"http://openoffice.org/2005/report\"",
                                  " xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\"",
                                  " xmlns:tableooo=\"http://openoffice.org/2009/table\"",
                                  " xmlns:css3t=\"http://www.w3.org/TR/css3-text/\"",
                                  " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""})
    EXPECT_NE(xml.find(declaration), std::string::npos) << declaration;
  EXPECT_NE(SettingsOf(workbook).find(
                " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""),
            std::string::npos);
}

TEST(ODSMembers, MetaComesFromTheWorkbookOnly) {
  TKelvane workbook;
  // The date is a day count: 40616 is 14 March 2011, and the zero fraction is midnight. Both the
  // creation date and dc:date are expected to show it, so no clock time gets into the member.
  workbook.DocumentProperties().SetCreated(40616.0);
  const std::string meta = MetaOf(workbook);
  EXPECT_NE(meta.find("<meta:creation-date>2011-03-14T00:00:00</meta:creation-date>"
                      "\r\n  <dc:date>2011-03-14T00:00:00</dc:date>"),
            std::string::npos);
  EXPECT_NE(meta.find("<meta:generator>Kelvanelib/0.0.5$" + ODSBuildTag() + "</meta:generator>"),
            std::string::npos);
}

TEST(ODSMembers, EveryWriterRefusesAMissingStream) {
  TKelvane workbook;
  const TKLSaveIntArray indexes = {0};
  const TKLSaveStrArray names = {"a"};
  // The remaining arguments are ordinary values, so status 2 can only come from the null stream.
  // The manifest writer is called here in its form without a plan.
  EXPECT_EQ(WriteODSContent(workbook, nullptr, indexes, names, {}, "UTF-8", ""), 2);
  EXPECT_EQ(WriteODSMeta(workbook, nullptr, {}, "UTF-8", ""), 2);
  EXPECT_EQ(WriteODSSettings(workbook, nullptr, {}, "UTF-8", ""), 2);
  EXPECT_EQ(WriteODSStyles(workbook, nullptr, {}, "UTF-8", ""), 2);
  EXPECT_EQ(WriteODSManifest(nullptr, {}, "UTF-8", ""), 2);
}

}  // namespace
}  // namespace kelvane
