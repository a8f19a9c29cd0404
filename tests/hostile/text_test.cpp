// Texts that are no UTF-8, characters XML does not allow, and code page names: whatever the
// caller puts into a text, the documents stay well-formed; names that cannot stand in the
// XML declaration are refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "hostile_support.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/xml/utf8.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using hostile::ODSMembersOf;
using hostile::SpreadsheetMLOf;
using hostile::XMLError;

// U+FFFD in UTF-8. It has to stay above kRepairCases, which uses it while being initialised in the
// order of the definitions.
const std::string kFFFD = "\xEF\xBF\xBD";

// An input equal to its repaired form counts as valid UTF-8; the test derives its expectations
// from that instead of a separate flag.
struct RepairCase {
  const char* what;
  std::string input;
  std::string repaired;
};

// Each ill-formed part is one U+FFFD: the longest start of a sequence that goes wrong, or a
// single byte that cannot start one.
const RepairCase kRepairCases[] = {
    {"ASCII", "plain text, longer than a word", "plain text, longer than a word"},
    {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"stray continuation byte", "a\x80z", "a" + kFFFD + "z"},
    {"byte 0xFF", "\xFF", kFFFD},
    {"lead byte before ASCII", "\xC3(", kFFFD + "("},
    {"overlong slash", "\xC0\xAF", kFFFD + kFFFD},
    {"overlong three bytes", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
    {"encoded surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
    {"past U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
    {"cut short at the end", "abc\xE2\x82", "abc" + kFFFD},
    {"cut short before ASCII", "\xF0\x9F\x98!", kFFFD + "!"},
    {"after eight ASCII words", std::string(64, 'x') + "\xFE" + "y",
     std::string(64, 'x') + kFFFD + "y"},
    // Well-formed UTF-8, so RepairUTF8 keeps them; the XML writer drops them.
    {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBE\xEF\xBF\xBF"},
};

// Runs each case through the copying and the in-place repair, the validity check and the
// valid-prefix length, which have to agree with each other.
TEST(RepairUTF8, ReplacesEachIllFormedPartWithOneReplacementCharacter) {
  for (const RepairCase& c : kRepairCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RepairUTF8(c.input), c.repaired);
    const bool valid = c.input == c.repaired;
    EXPECT_EQ(IsValidUTF8(c.input), valid);
    std::string inPlace = c.input;
    EXPECT_EQ(RepairUTF8InPlace(inPlace), !valid);
    EXPECT_EQ(inPlace, c.repaired);
    const std::size_t prefix = ValidUTF8Length(c.input);
    EXPECT_EQ(prefix == c.input.size(), valid);
    // The bytes before the first ill-formed part must be the same in the input and the repaired
    // text: for "a\x80z" that is the single "a".
    EXPECT_EQ(c.input.compare(0, prefix, c.repaired, 0, prefix), 0);
  }
}

// One hostile text in every place a workbook carries text.
void FillEveryText(TKelvane& workbook, const std::string& text) {
  TKelvaneDocumentProperties& properties = workbook.DocumentProperties();
  properties.SetAuthor(text);
  properties.SetLastAuthor(text);
  properties.SetCompany(text);
  properties.SetVersion(text);
  workbook.Styles().SetCount(1);
  workbook.Styles().Items(0).Font().SetName(text);
  workbook.Styles().Items(0).SetNumberFormat(text);
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName(text);
  sheet.SheetOptions().SetHeaderData(text);
  sheet.SheetOptions().SetFooterData(text);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(1);
  TKCell& plain = *sheet.Cell(0, 0);
  plain.SetData(text);
  plain.SetCellStyle(0);
  plain.SetComment(text);
  plain.SetCommentAuthor(text);
  plain.SetShowComment(true);
  TKCell& marked = *sheet.Cell(1, 0);
  marked.SetData("<B>" + text + "</B>");
  TKCell& link = *sheet.Cell(2, 0);
  link.SetData(text);
  link.SetHRef("http://example.com/" + text);
  link.SetHRefScreenTip(text);
  // The text stands inside a string literal of the formula, so a text with a double quote would
  // end it early.
  link.SetFormula("=\"" + text + "\"");
}

// Every member and part of the three formats, by name.
std::map<std::string, std::string> AllDocuments(const TKelvane& workbook,
                                                const TTextConverter& converter = {},
                                                const std::string& codePageName = "UTF-8") {
  std::map<std::string, std::string> documents = ODSMembersOf(workbook, converter, codePageName);
  documents["SpreadsheetML"] = SpreadsheetMLOf(workbook, converter, codePageName);
  // The prefix keeps .xlsx parts apart from ODS members, as the map would otherwise hold one entry
  // for two parts of the same name.
  for (const auto& [name, part] : hostile::XLSXPartsOf(workbook, converter, codePageName))
    documents[".xlsx " + name] = part;
  return documents;
}

TEST(HostileText, EveryTextOfAUTF8DocumentIsRepaired) {
  struct Case {
    const char* what;
    std::string text;
    std::string written;  // what stands in the documents instead
  };
  // In the first text 0x80 gives one replacement, 0xFF one, the overlong pair C0 AF two, the
  // surrogate ED A0 80 three and the cut-off E2 82 one, so seven follow the "z". The characters
  // dropped from the second text are valid UTF-8 but not allowed in XML, so they vanish without a
  // replacement.
  const Case cases[] = {
      {"invalid UTF-8", "a\x80z\xFF\xC0\xAF\xED\xA0\x80\xE2\x82",
       "a" + kFFFD + "z" + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD + kFFFD},
      {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
  };
  for (const Case& c : cases) {
    // The name is matched without regard to case, and an empty one counts as UTF-8 too.
    for (const char* codePage : {"UTF-8", "utf-8", "Utf-8", ""}) {
      SCOPED_TRACE(std::string(c.what) + " with code page \"" + codePage + "\"");
      TKelvane workbook;
      FillEveryText(workbook, c.text);
      for (const auto& [name, document] : AllDocuments(workbook, {}, codePage)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(XMLError(document), "");
        // The original bytes must not turn up anywhere, while the checks below pin what replaced
        // them in an element, an attribute and an ODS paragraph.
        EXPECT_EQ(document.find(c.text), std::string::npos);
      }
      const std::string sml = SpreadsheetMLOf(workbook, {}, codePage);
      EXPECT_NE(sml.find("<Author>" + c.written + "</Author>"), std::string::npos);
      EXPECT_NE(sml.find("ss:Name=\"" + c.written + "\""), std::string::npos);
      const std::string content = ODSMembersOf(workbook, {}, codePage)["content.xml"];
      EXPECT_NE(content.find("<text:p>" + c.written + "</text:p>"), std::string::npos);
    }
  }
}

// With a converter, or for another code page, the bytes are the caller's: nothing repaired.
TEST(HostileText, ConvertedTextAndOtherCodePagesAreLeftAlone) {
  const std::string text = "caf\xE9 \xFF";  // ISO-8859-1, no UTF-8
  TKelvane workbook;
  FillEveryText(workbook, text);
  // Returns its input unchanged, so a difference in the output could come from the writers alone.
  // Having a converter is what turns the repair off, even with UTF-8.
  const TTextConverter identity = [](const std::string& piece) { return piece; };
  struct Case {
    const char* what;
    TTextConverter converter;
    std::string codePage;
  };
  const Case cases[] = {
      {"converter, UTF-8", identity, "UTF-8"},
      {"converter, ISO-8859-1", identity, "ISO-8859-1"},
      {"no converter, ISO-8859-1", {}, "ISO-8859-1"},
      {"no converter, windows-1252", {}, "windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, document] : AllDocuments(workbook, c.converter, c.codePage)) {
      SCOPED_TRACE(name);
      EXPECT_EQ(document.find(kFFFD), std::string::npos);
    }
    // The raw bytes must still be there, 0xE9 and 0xFF included. Well-formedness is not asked for
    // in this loop, since the same bytes declared as UTF-8 are no valid document.
    EXPECT_NE(SpreadsheetMLOf(workbook, c.converter, c.codePage).find("<Author>" + text),
              std::string::npos);
  }
  // The declared single-byte code page makes the same bytes well-formed.
  EXPECT_EQ(XMLError(SpreadsheetMLOf(workbook, {}, "ISO-8859-1")), "");
}

TEST(HostileText, TheByteOrderMarkIsNotRepaired) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  TMemoryStream stream;
  ASSERT_EQ(SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, {}, "UTF-8", "\xEF\xBB\xBF"), 0);
  // Nine bytes are three of the mark and six of "<?xml ".
  EXPECT_EQ(std::string(stream.Bytes().substr(0, 9)), "\xEF\xBB\xBF<?xml ");
  EXPECT_EQ(XMLError(std::string(stream.Bytes())), "");
}

// The writer's repair, alone: pieces a converter would get, and only those.
TEST(HostileText, TheWriterRepairsConvertiblePiecesOnly) {
  TMemoryStream stream;
  TKsspXMLWriter writer;
  writer.SetUTF8Repair(true);
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.WriteRaw("\xFF", false, false);
  writer.WriteElement("e\xFF", "t\xC3", true, false, true);
  writer.Finish();
  // The raw 0xFF passes through untouched, while the element's name is repaired in the start and
  // the end tag alike, and in its text a replacement character takes the place of the lone lead
  // byte 0xC3.
  EXPECT_EQ(stream.Bytes(), "\xFF\r\n<e" + kFFFD + ">t" + kFFFD + "</e" + kFFFD + ">\r\n");
}

TEST(CodePageName, AnEncodingNameIsWrittenInTheDeclaration) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // Names start with a letter and go on with letters, digits, dots, underscores and hyphens; "A"
  // is the shortest. They are written in the caller's spelling.
  for (const char* name : {"UTF-8", "utf-8", "ISO-8859-1", "windows-1252", "x.y_z-9", "A"}) {
    SCOPED_TRACE(name);
    const std::string declaration =
        "<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?>";
    EXPECT_EQ(SpreadsheetMLOf(workbook, {}, name).find(declaration), 0u);
    EXPECT_EQ(ODSMembersOf(workbook, {}, name)["content.xml"].find(declaration), 0u);
  }
  // An empty name leaves the encoding out, for which XML readers assume UTF-8.
  EXPECT_EQ(SpreadsheetMLOf(workbook, {}, "").find("<?xml version=\"1.0\"?>"), 0u);
}

TEST(CodePageName, AnythingElseIsRefusedBeforeAFileIsTouched) {
  testsupport::TempFolder folder;
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  // One file is the target of both file writers, so its content shows whether either of them wrote
  // to it before refusing the name.
  const std::string existing = folder.File("existing");
  testsupport::WriteFile(existing, "kept");
  std::filesystem::create_directory(folder.File("ods"));
  using Save = std::function<int(const std::string& codePage)>;
  const std::pair<const char*, Save> saves[] = {
      {"SpreadsheetML file",
       [&](const std::string& cp) {
         return SaveSpreadsheetMLToFile(workbook, existing, {}, {}, {}, cp);
       }},
      {"SpreadsheetML stream",
       [&](const std::string& cp) {
         TMemoryStream stream;
         const int status = SaveSpreadsheetMLToStream(workbook, &stream, {}, {}, {}, cp);
         EXPECT_EQ(stream.Size(), 0u);
         return status;
       }},
      {"ODS package",
       [&](const std::string& cp) { return SaveODSToFile(workbook, existing, {}, {}, {}, cp); }},
      {"ODS folder",
       [&](const std::string& cp) {
         return SaveODSToFolder(workbook, folder.File("ods"), {}, {}, {}, cp);
       }},
  };
  // A quote would end the attribute and "?>" the declaration; "8bit" and "-x" do not begin with a
  // letter, and the rest hold a space or non-ASCII bytes.
  for (const char* name : {"a\"b", "UTF 8", "utf-8?>", "8bit", "-x", "caf\xC3\xA9", "\"", " "}) {
    for (const auto& [what, save] : saves) {
      SCOPED_TRACE(std::string(what) + ": " + name);
      try {
        save(name);
        ADD_FAILURE() << "no error";
      } catch (const EKelvaneError& error) {
        // Another exception type would escape and fail the test. The message has to quote the
        // refused name, so the caller can see what was wrong.
        EXPECT_NE(std::string(error.what()).find(std::string("\"") + name + "\""),
                  std::string::npos)
            << error.what();
      }
      // Checked after each refusal, so a change is reported with the writer and the name that
      // caused it.
      EXPECT_EQ(testsupport::ReadFile(existing), "kept");
      EXPECT_TRUE(std::filesystem::is_empty(folder.File("ods")));
    }
  }
}

}  // namespace
}  // namespace kelvane
