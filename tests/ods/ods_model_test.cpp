// What the ODS members carry of the model beyond cell values: style flags, font faces,
// table styles, page set-up, view settings, document properties and the manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;

// The attributes of the first element called name in xml ("<missing>" when there is none).
std::string AttributesOf(const std::string& xml, const std::string& name) {
  // The blank after the name keeps a longer element name from matching. It also means that an
  // element without attributes counts as missing.
  const std::size_t start = xml.find("<" + name + " ");
  if (start == std::string::npos) return "<missing>";
  // The 2 covers "<" and the blank. In <a b="1"/> the name has one character, so from is 3; ">" is
  // at 9 with "/" before it, and the 9 - 3 - 1 = 5 characters b="1" are returned. A raw ">" inside
  // a value would cut the result short.
  const std::size_t from = start + name.size() + 2;
  const std::size_t end = xml.find('>', from);
  return xml.substr(from, end - from - (xml[end - 1] == '/' ? 1 : 0));
}

// The text from the first occurrence of from to the end of the next occurrence of to.
std::string Span(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  // The missing text is put in the result, so a failed comparison names what was looked for.
  if (start == std::string::npos) return "<missing " + from + ">";
  // The search begins at the start of from, not behind it, so to must not occur within from. When
  // it is not found the result is empty, and searches in it fail.
  const std::size_t end = text.find(to, start);
  return end == std::string::npos ? "" : text.substr(start, end + to.size() - start);
}

TEST(ODSModel, CellStyleFlags) {
  // Each case changes one thing in a fresh style and gives the complete attribute list of one
  // element, so an unexpected extra attribute fails too. The lists begin with a blank because the
  // text is cut right behind the element name. The indent is 3 levels of 10 points: 30 / 72 * 2.54
  // = 1.058 cm. A negative indent leaves the paragraph element without attributes.
  struct Case {
    const char* name;
    std::function<void(TKStyle&)> setUp;
    const char* element;
    const char* attributes;
  } cases[] = {
      {"wrap", [](TKStyle& s) { s.Alignment().SetWrapText(true); }, "style:table-cell-properties",
       R"( style:vertical-align="automatic" fo:wrap-option="wrap")"},
      {"vertical text", [](TKStyle& s) { s.Alignment().SetVerticalText(true); },
       "style:table-cell-properties", R"( style:vertical-align="automatic" style:direction="ttb")"},
      {"unprotected", [](TKStyle& s) { s.SetProtect(false); }, "style:table-cell-properties",
       R"( style:vertical-align="automatic" style:cell-protect="none")"},
      {"hidden formula", [](TKStyle& s) { s.SetHideFormula(true); }, "style:table-cell-properties",
       R"( style:vertical-align="automatic" style:cell-protect="protected formula-hidden")"},
      {"hidden formula, unprotected",
       [](TKStyle& s) {
         // The two flags are independent in the output: without protection, "protected" goes and
         // "formula-hidden" stays, where the unprotected case alone gives "none".
         s.SetHideFormula(true);
         s.SetProtect(false);
       },
       "style:table-cell-properties",
       R"( style:vertical-align="automatic" style:cell-protect="formula-hidden")"},
      {"fill repeats the content", [](TKStyle& s) { s.Alignment().SetHorizontal(KHFill); },
       "style:table-cell-properties",
       R"( style:vertical-align="automatic" style:repeat-content="true")"},
      {"indentation, 10 points a level", [](TKStyle& s) { s.Alignment().SetIndent(3); },
       "style:paragraph-properties", R"( fo:margin-left="1.058cm")"},
      {"negative indentation: none", [](TKStyle& s) { s.Alignment().SetIndent(-2); },
       "style:paragraph-properties", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelvane workbook;
    workbook.Styles().SetCount(1);
    c.setUp(workbook.Styles().Items(0));
    const std::string xml = CellStylePropertiesOf(workbook, 0, false);
    const std::size_t start = xml.find("<" + std::string(c.element));
    // Stops the test, since the position is used in the arithmetic below.
    ASSERT_NE(start, std::string::npos) << xml;
    const std::size_t from = start + std::string(c.element).size() + 1;
    // The cut ends at "/>", so this works for elements without content, as the ones in the table
    // are.
    EXPECT_EQ(xml.substr(from, xml.find("/>", from) - from), c.attributes) << xml;
  }
}

TEST(ODSModel, TheDefaultStyleSaysItIsProtected) {
  TKelvane workbook;
  // Cell styles in the test above leave cell-protect out while they are protected and nothing is
  // hidden. The default style has to state it, as there is no parent it could take the value from.
  EXPECT_NE(StylesOf(workbook).find(" style:cell-protect=\"protected\""), std::string::npos);
  workbook.Styles().DefaultStyle().SetProtect(false);
  EXPECT_NE(StylesOf(workbook).find(" style:cell-protect=\"none\""), std::string::npos);
}

TEST(ODSModel, EveryFontNameIsDeclaredOnceInBothMembers) {
  // The fixed faces Arial, Mangal and Tahoma come first, then the default style's font, then the
  // others in order of first use. "DejaVu Serif" is used twice and "Arial" is already there, so
  // five names remain out of the seven.
  TKelvane workbook;
  workbook.Styles().DefaultStyle().Font().SetName("Liberation Sans");
  workbook.Styles().SetCount(3);
  workbook.Styles().Items(0).Font().SetName("DejaVu Serif");
  // Set on the first user of the name but not on the second, so the one declaration takes its
  // pitch from the first.
  workbook.Styles().Items(0).Font().SetPitch(fpFixed);
  workbook.Styles().Items(1).Font().SetName("Arial");  // one of the fixed faces
  workbook.Styles().Items(2).Font().SetName("DejaVu Serif");
  for (const std::string& xml : {ContentOf(workbook), StylesOf(workbook)}) {
    // The search is limited to the declarations, and the order of the names is compared as well.
    EXPECT_EQ(
        ValuesBetween(Span(xml, "<office:font-face-decls>", "</office:font-face-decls>"),
                      "<style:font-face style:name=\"", "\""),
        (std::vector<std::string>{"Arial", "Mangal", "Tahoma", "Liberation Sans", "DejaVu Serif"}));
    EXPECT_NE(
        xml.find("<style:font-face style:name=\"DejaVu Serif\""
                 " svg:font-family=\"&apos;DejaVu Serif&apos;\" style:font-pitch=\"fixed\"/>"),
        std::string::npos);
  }
}

// Sheets 0 and 3 are alike and share ta1. Sheet 1 differs in writing direction, which needs its
// own table style but not its own page, so it keeps Page1. Sheet 2 is landscape, which changes the
// page and gives Page2.
TEST(ODSModel, TableStylesCarryWritingDirectionAndMasterPage) {
  TKelvane workbook;
  workbook.Sheets().SetCount(4);
  workbook.Sheets().Sheet(1)->SetRightToLeft(true);
  workbook.Sheets().Sheet(2)->SheetOptions().SetPortraitOrientation(false);
  const std::string xml = ContentOf(workbook);
  // Reading up to ">" takes in the rest of the start tag, so sheet name and style name are
  // compared as a pair.
  EXPECT_EQ(ValuesBetween(xml, "<table:table table:name=\"", ">"),
            (std::vector<std::string>{
                "list\" table:style-name=\"ta1\"", "list(1)\" table:style-name=\"ta2\"",
                "list(2)\" table:style-name=\"ta3\"", "list(3)\" table:style-name=\"ta1\""}));
  // The text is not flattened here, so the line break and the three blanks of indentation belong
  // to the match.
  EXPECT_NE(xml.find("<style:style style:name=\"ta2\" style:family=\"table\""
                     " style:master-page-name=\"Page1\">\r\n"
                     "   <style:table-properties table:display=\"true\""
                     " style:writing-mode=\"rl-tb\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<style:style style:name=\"ta3\" style:family=\"table\""
                     " style:master-page-name=\"Page2\">"),
            std::string::npos);
}

TEST(ODSModel, PageLayoutFromTheSheetOptions) {
  // Sizes are written in centimetres, margins come in millimetres: the header margin 8 becomes
  // 0.8cm. The strings begin without a blank because AttributesOf cuts behind it.
  struct Case {
    const char* name;
    std::function<void(TKSheetOptions&)> setUp;
    const char* properties;
  } cases[] = {
      {"defaults: A4 portrait", [](TKSheetOptions&) {},
       R"(fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait")"
       R"( fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" fo:margin-left="2cm")"
       R"( fo:margin-right="2cm" style:first-page-number="1" style:table-centering="none")"},
      {"landscape letter, centred both ways, from page 7",
       [](TKSheetOptions& o) {
         // Paper size 1 is letter, 21.59 by 27.94 cm. Landscape swaps the two, so the width is the
         // larger one.
         o.SetPaperSize(1);
         o.SetPortraitOrientation(false);
         o.SetCenterHorizontal(true);
         o.SetCenterVertical(true);
         o.SetStartPageNumber(7);
       },
       R"(fo:page-width="27.94cm" fo:page-height="21.59cm" style:print-orientation="landscape")"
       R"( fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" fo:margin-left="2cm")"
       R"( fo:margin-right="2cm" style:first-page-number="7" style:table-centering="both")"},
      {"no paper size, page number 0: the reader's paper, numbers continued",
       [](TKSheetOptions& o) {
         // Size 0 leaves page-width and page-height out altogether, while the orientation is still
         // written.
         o.SetPaperSize(0);
         o.SetStartPageNumber(0);
         o.SetCenterVertical(true);
       },
       R"(style:print-orientation="portrait" fo:margin-top="2.5cm" fo:margin-bottom="2.5cm")"
       R"( fo:margin-left="2cm" fo:margin-right="2cm" style:first-page-number="continue")"
       R"( style:table-centering="vertical")"},
      {"a header and a footer: the page margins end at them",
       [](TKSheetOptions& o) {
         // With a header or footer present, the page margin is the header or footer margin instead
         // of the 2.5cm default. The rest of the original margin goes to the height of the header
         // or footer area.
         o.SetHeaderData("Head");
         o.SetFooterData("Foot");
         o.SetHeaderMargin(8);
         o.SetFooterMargin(11);
         o.SetCenterHorizontal(true);
       },
       R"(fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait")"
       R"( fo:margin-top="0.8cm" fo:margin-bottom="1.1cm" fo:margin-left="2cm")"
       R"( fo:margin-right="2cm" style:first-page-number="1")"
       R"( style:table-centering="horizontal")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    c.setUp(workbook.Sheets().Sheet(0)->SheetOptions());
    // With one sheet there is one page layout, so the first element of that name is the right one.
    EXPECT_EQ(AttributesOf(StylesOf(workbook), "style:page-layout-properties"), c.properties);
  }
}

TEST(ODSModel, HeaderAndFooterTakeTheRestOfTheirMargins) {
  // The height is the page margin less the header or footer margin. At the top 30 - 8 = 22 mm
  // gives 2.2cm; at the bottom 5 - 11 is negative and is held at 0cm, as a length below zero would
  // not be valid.
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TKSheetOptions& options = workbook.Sheets().Sheet(0)->SheetOptions();
  options.SetHeaderData("Head");
  options.SetFooterData("Foot");
  options.SetMarginTop(30);
  options.SetHeaderMargin(8);
  options.SetMarginBottom(5);  // less than the footer margin: no height left
  options.SetFooterMargin(11);
  const std::string xml = StylesOf(workbook);
  // The header and the footer style use the same element name inside, so each is cut out first and
  // then searched.
  EXPECT_EQ(AttributesOf(Span(xml, "<style:header-style>", "</style:header-style>"),
                         "style:header-footer-properties"),
            R"(fo:min-height="2.2cm" fo:margin-left="0cm" fo:margin-right="0cm")"
            R"( fo:margin-bottom="0cm")");
  EXPECT_EQ(AttributesOf(Span(xml, "<style:footer-style>", "</style:footer-style>"),
                         "style:header-footer-properties"),
            R"(fo:min-height="0cm" fo:margin-left="0cm" fo:margin-right="0cm")"
            R"( fo:margin-top="0cm")");
}

// The header of the master page of a one-sheet workbook, indentation removed.
std::string HeaderOf(const std::string& headerData) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  workbook.Sheets().Sheet(0)->SheetOptions().SetHeaderData(headerData);
  const std::string xml = StylesOf(workbook);
  // The ">" in the search text keeps the style:header-style element from matching.
  const std::size_t start = xml.find("<style:header>");
  // An empty result stands for no header element at all, which the case with nothing but codes
  // expects.
  if (start == std::string::npos) return "";
  // 15 is the length of "</style:header>", so the end tag is part of the result.
  std::string header = xml.substr(start, xml.find("</style:header>") + 15 - start);
  std::string flat;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header.compare(i, 2, "\r\n") == 0) {
      // The loop has no body; it skips the line break and the indentation. The step back after it
      // makes up for the outer loop's own increment.
      for (i += 2; i < header.size() && header[i] == ' '; ++i) {
      }
      --i;
    } else {
      flat += header[i];
    }
  }
  return flat;
}

TEST(ODSModel, HeaderCodesBecomeRegionsAndFields) {
  // Text before any region code goes to the centre. Codes for font, size, weight and colour are
  // removed without a trace. The colour code takes exactly six digits, so in "&KFF0000Big" the B,
  // itself a hex digit, stays in the text. "&&" gives one ampersand, while an unknown code such as
  // "&Q" and a lone "&" at the end stay as typed. Regions without text are not written.
  struct Case {
    const char* data;
    const char* header;
  } cases[] = {
      {"Plain & simple",
       "<style:header><style:region-center><text:p>Plain &amp; simple</text:p>"
       "</style:region-center></style:header>"},
      {"&LLeft&CPage &P of &N&RRight",
       "<style:header><style:region-left><text:p>Left</text:p></style:region-left>"
       "<style:region-center><text:p>Page <text:page-number/> of <text:page-count/></text:p>"
       "</style:region-center><style:region-right><text:p>Right</text:p></style:region-right>"
       "</style:header>"},
      {"&A on &D at &T, &F in &Z",
       "<style:header><style:region-center><text:p><text:sheet-name/> on <text:date/> at "
       "<text:time/>, <text:file-name/> in <text:file-name text:display=\"path\"/></text:p>"
       "</style:region-center></style:header>"},
      {"&\"Arial,Bold\"&14&B&KFF0000Big&& red&I",
       "<style:header><style:region-center><text:p>Big&amp; red</text:p></style:region-center>"
       "</style:header>"},
      {"two\nlines",
       "<style:header><style:region-center><text:p>two</text:p><text:p>lines</text:p>"
       "</style:region-center></style:header>"},
      {"&Q stays",
       "<style:header><style:region-center><text:p>&amp;Q stays</text:p>"
       "</style:region-center></style:header>"},
      {"50% &",
       "<style:header><style:region-center><text:p>50% &amp;</text:p>"
       "</style:region-center></style:header>"},
      {"&B&I", ""},  // codes only: no header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(HeaderOf(c.data), c.header);
  }
}

TEST(ODSModel, EqualPageSetUpsShareOneMasterPage) {
  // Sheets 0 and 2 print alike, so the three sheets need two master pages, each with its own page
  // layout: Page1 with pm1 and Page2 with pm2.
  TKelvane workbook;
  workbook.Sheets().SetCount(3);
  workbook.Sheets().Sheet(0)->SheetOptions().SetActiveRow(9);  // not part of the page
  workbook.Sheets().Sheet(1)->SheetOptions().SetFooterData("Foot");
  const std::string xml = StylesOf(workbook);
  EXPECT_EQ(ValuesBetween(xml, "<style:master-page style:name=\"", "\""),
            (std::vector<std::string>{"Page1", "Page2"}));
  EXPECT_EQ(ValuesBetween(xml, "<style:page-layout style:name=\"", "\""),
            (std::vector<std::string>{"pm1", "pm2"}));
  // content.xml must arrive at the same numbers as styles.xml, because the names are the link
  // between the two members. Sheets 0 and 2 also share a table style, so each name appears once.
  EXPECT_EQ(ValuesBetween(ContentOf(workbook), "style:master-page-name=\"", "\""),
            (std::vector<std::string>{"Page1", "Page2"}));
  // No sheet, no page styles.
  TKelvane empty;
  // An empty workbook has no sheet to take a page set-up from.
  EXPECT_EQ(StylesOf(empty).find("office:master-styles"), std::string::npos);
}

TEST(ODSModel, SettingsHoldActiveCellsTabColoursAndTheSheetShown) {
  TKelvane workbook;
  workbook.Sheets().SetCount(3);
  workbook.Sheets().Sheet(0)->SetName("One");
  workbook.Sheets().Sheet(1)->SetName("Two & more");
  workbook.Sheets().Sheet(2)->SetName("Three");
  workbook.Sheets().Sheet(1)->SheetOptions().SetActiveCol(4);
  workbook.Sheets().Sheet(1)->SheetOptions().SetActiveRow(65535);
  // Read as blue 33, green 66 and red 99. The settings want red first, so the bytes are swapped to
  // 0x996633: 153 * 65536 + 102 * 256 + 51 = 10053171.
  workbook.Sheets().Sheet(1)->SetTabColor(0x00336699);  // 0x00BBGGRR
  workbook.Sheets().Sheet(1)->SetSelected(true);
  // Two sheets are selected on purpose, to show that the earlier one wins and not the last one
  // set.
  workbook.Sheets().Sheet(2)->SetSelected(true);
  const std::string xml = SettingsOf(workbook);
  EXPECT_EQ(ValuesBetween(xml, "<config:config-item-map-entry config:name=\"", "\""),
            (std::vector<std::string>{"One", "Two &amp; more", "Three"}));
  // The sheet name is escaped in the attribute, so the search has to use the escaped form. The cut
  // ends with this sheet's entry, so values of its neighbours cannot satisfy the checks.
  const std::string two =
      Span(xml, "config:name=\"Two &amp; more\"", "</config:config-item-map-entry>");
  EXPECT_NE(two.find("<config:config-item config:name=\"CursorPositionX\" config:type=\"int\">4<"),
            std::string::npos);
  EXPECT_NE(two.find("<config:config-item config:name=\"CursorPositionY\" config:type=\"int\">"
                     "65535<"),
            std::string::npos);
  // 0x996633 as a decimal.
  EXPECT_NE(two.find("<config:config-item config:name=\"TabColor\" config:type=\"int\">10053171<"),
            std::string::npos)
      << two;
  // Sheet One was given no colour, so its entry has no TabColor item instead of some default
  // value.
  EXPECT_EQ(Span(xml, "config:name=\"One\"", "</config:config-item-map-entry>").find("TabColor"),
            std::string::npos);
  // The first selected sheet is shown; without a selection the first sheet.
  EXPECT_NE(xml.find("<config:config-item config:name=\"ActiveTable\" config:type=\"string\">"
                     "Two &amp; more<"),
            std::string::npos);
  // The same workbook is written again without a selection, so the fallback to the first sheet is
  // tested with the other settings unchanged.
  workbook.Sheets().Sheet(1)->SetSelected(false);
  workbook.Sheets().Sheet(2)->SetSelected(false);
  EXPECT_NE(SettingsOf(workbook).find("config:type=\"string\">One</config:config-item>"),
            std::string::npos);
}

TEST(ODSModel, SettingsFollowTheSelectionAndItsNames) {
  TKelvane workbook;
  workbook.Sheets().SetCount(2);
  // This sheet is selected but not among those saved, so it must not be named as the active one.
  workbook.Sheets().Sheet(0)->SetSelected(true);
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  // Picks sheet 1 and saves it under the name "Only". The writer gets the resulting lists, so
  // settings.xml has to use the given names and not those in the workbook. The test stops here on
  // failure, since the lists would be of no use.
  ASSERT_TRUE(PrepareSheetLists(workbook, {1}, {"Only"}, indexes, names, count));
  TMemoryStream stream;
  ASSERT_EQ(WriteODSSettings(workbook, &stream, indexes, names, {}, "UTF-8", ""), 0);
  const std::string xml(stream.Bytes());
  EXPECT_EQ(ValuesBetween(xml, "<config:config-item-map-entry config:name=\"", "\""),
            std::vector<std::string>{"Only"});
  // The active sheet is chosen among the saved sheets; none of them is selected, so the first of
  // them is shown, under its new name.
  EXPECT_NE(xml.find(">Only</config:config-item>"), std::string::npos);
  // A workbook without sheets has a view without tables, still a valid one.
  TKelvane empty;
  // The Tables item is left out when there is nothing to list, but the view around it is still
  // written.
  EXPECT_EQ(SettingsOf(empty).find("Tables"), std::string::npos);
  EXPECT_NE(SettingsOf(empty).find("config:name=\"ViewId\""), std::string::npos);
}

TEST(ODSModel, MetaCarriesTheDocumentProperties) {
  TKelvane workbook;
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  // The blanks at both ends must survive and the angle brackets must be escaped; trimming the name
  // would fail the match below.
  properties.SetAuthor(" Ada <A> ");
  properties.SetLastAuthor("Lin");
  properties.SetCompany("R&D");
  properties.SetVersion("");
  properties.SetCreated(40616.0);
  const std::string meta = MetaOf(workbook);
  for (const char* element :
       {"<meta:initial-creator> Ada &lt;A&gt; </meta:initial-creator>",
        "<dc:creator>Lin</dc:creator>",
        "<meta:user-defined meta:name=\"Company\">R&amp;D</meta:user-defined>",
        "<meta:creation-date>2011-03-14T00:00:00</meta:creation-date>"})
    EXPECT_NE(meta.find(element), std::string::npos) << element << "\n" << meta;
  // Empty properties are left out.
  EXPECT_EQ(meta.find("meta:name=\"Version\""), std::string::npos);
  // The author is cleared after a first write, so this shows that the element follows the current
  // value of the property.
  properties.SetAuthor("");
  EXPECT_EQ(MetaOf(workbook).find("initial-creator"), std::string::npos);
}

TEST(ODSModel, ManifestListsExactlyWhatTheFolderHolds) {
  TKelvane workbook;
  // The full workbook is used so that a member written only for richer content would turn up in
  // the folder and be missed in the manifest.
  BuildRichWorkbook(workbook);
  TempDir folder;
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  std::vector<std::string> files;
  // Subfolders are walked as well, but just regular files are kept, since the manifest is compared
  // by files. Paths are made relative to the folder to match the form used in the manifest.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), folder.Path()).string());
  // The manifest lists the package root and every member but itself and the mimetype.
  std::vector<std::string> listed = ValuesBetween(ManifestOf(), "manifest:full-path=\"", "\"");
  // Stops the test before front() and erase(), which must not be used on an empty vector.
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), "/");
  // The root entry has no file behind it, so it is removed once its position is checked.
  listed.erase(listed.begin());
  listed.push_back("META-INF/manifest.xml");
  listed.push_back("mimetype");
  // The order in which a folder is walked is unspecified, so both lists are sorted before the
  // comparison. An entry too many or too few on either side then fails.
  std::sort(files.begin(), files.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, files);
}

}  // namespace
}  // namespace kelvane
