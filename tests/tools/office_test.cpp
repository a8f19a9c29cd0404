// Converts a CSV to both formats and reads them back with LibreOffice (CSV export): every
// text and every number must come back as it went in.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program.h"
#include "tests/support/readers.h"
#include "tools/csvreader.h"
#include "tools/numbers.h"

namespace kelvane::convert::testing {
namespace {

namespace fs = std::filesystem;

using Grid = std::vector<std::vector<std::string>>;

// Texts that a careless converter, writer or reader would change, and numbers in all the
// accepted spellings.
constexpr const char* kInput =
    "name,amount,note,code\r\n"
    "\"Smith, J\",3,\"say \"\"hi\"\"\",007\r\n"
    "Lee,,.5\r\n"
    "\"two\nlines\",1e5,Zürich €,\"1,5\"\r\n"
    ",-2.25e-3,+1e+05,1.\r\n"
    "3.14159265358979,123456789012,<b>not bold</b>,R&D; &amp; &lt;\r\n"
    "=1+1,-0.1,TRUE,2024-01-02\r\n"
    "  padded  ,0,,\r\n"
    "last\r\n";

// Collects the scanner's fields into rows. It serves both the input and LibreOffice's export, so
// both sides of a comparison are split and unquoted by the same rules.
Grid ReadCsv(const std::string& text) {
  Grid grid;
  CsvScanner scanner(SkipByteOrderMark(text), ',');
  CsvField field;
  bool startRecord = true;
  while (scanner.Next(field)) {
    // A row is opened only when a field arrives, not when the previous record ends; otherwise the
    // end of the last record would leave an extra empty row and upset the row counts compared
    // later.
    if (startRecord) grid.emplace_back();
    std::string value;
    AppendFieldText(field, value);
    grid.back().push_back(value);
    startRecord = field.lastInRecord;
  }
  return grid;
}

// Returns the first entry of PATH that holds an executable of this name, or an empty string if
// there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // Using <= lets an empty last entry be tried too. With "/usr/bin:/bin" (13 characters) the
  // entries are 0 to 8 and 9 to 13; then start becomes 14 and the loop ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    // find gives npos for the last entry, which has no colon after it; min turns that into the end
    // of the string.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// LibreOffice's export of the first sheet: comma, double quotes, UTF-8, full precision.
std::string ExportWithOffice(const ScratchFolder& folder, const std::string& file) {
  // The function returns a string, so it cannot use ASSERT, which needs a void function. It
  // records the failure and returns an empty export instead.
  if (FindOnPath("soffice").empty()) {
    ADD_FAILURE() << "soffice is missing: install libreoffice-calc-nogui (scripts/install-deps.sh)";
    return "";
  }
  // A fresh profile for each call keeps the run apart from the user's settings and from a
  // LibreOffice that is already open, which would otherwise take over the request.
  const ScratchFolder profile;
  const std::vector<std::string> args = {
      "180",
      "-env:UserInstallation=file://" + profile.Path(),
      "--headless",
      "--convert-to",
      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
      "--outdir",
      folder / ("export-" + fs::path(file).extension().string().substr(1)),
      file};
  const RunResult result = RunIn(folder.Path(), KELVANE_RUN_OFFICE, args);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return folder.Read("export-" + fs::path(file).extension().string().substr(1) + "/" +
                     fs::path(file).stem().string() + ".csv");
}

// Compares the grids cell by cell. The input rows may differ in length, but the export is expected
// as a full rectangle, so every row read back must be as wide as the widest input row.
void ExpectSameCells(const Grid& input, const Grid& read, const std::string& format) {
  std::size_t width = 0;
  for (const auto& row : input)
    width = std::max(width, row.size());
  // A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
  // format. It also guards the indexing of read below.
  ASSERT_EQ(read.size(), input.size()) << format;
  for (std::size_t r = 0; r < input.size(); ++r) {
    ASSERT_EQ(read[r].size(), width) << format << " row " << r;
    for (std::size_t c = 0; c < width; ++c) {
      // Fields missing at the end of a short row count as empty: the row "last" has one field and
      // is compared as "last" and three empty cells.
      const std::string in = c < input[r].size() ? input[r][c] : "";
      const std::string& out = read[r][c];
      // A number may come back in another spelling, such as 100000 for 1e5, so the doubles are
      // compared, and exactly. Whatever IsPlainNumber rejects, such as 007 or 2024-01-02, must
      // match character for character.
      if (IsPlainNumber(in))
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), std::strtod(in.c_str(), nullptr))
            << format << " row " << r << " column " << c << ": " << in << " read as " << out;
      else
        EXPECT_EQ(out, in) << format << " row " << r << " column " << c;
    }
  }
}

TEST(ConvertOffice, EveryFormatReadsBackAsTheInput) {
  ScratchFolder folder;
  folder.Write("data.csv", kInput);
  const Grid input = ReadCsv(kInput);
  for (const char* output : {"data.ods", "data.xml", "data.xlsx"}) {
    const RunResult result = RunIn(folder.Path(), ConverterPath(), {"data.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectSameCells(input, ReadCsv(ExportWithOffice(folder, folder / output)), output);
  }
}

TEST(ConvertOffice, HeaderAndTextOptionsKeepTheValues) {
  ScratchFolder folder;
  folder.Write("data.csv", kInput);
  const Grid input = ReadCsv(kInput);
  const RunResult result =
      RunIn(folder.Path(), ConverterPath(), {"--header", "--text", "data.csv", "data.ods"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // With --text every field is text, so even "1e5" comes back exactly as written.
  const Grid read = ReadCsv(ExportWithOffice(folder, folder / "data.ods"));
  ASSERT_EQ(read.size(), input.size());
  // Only the fields present in the input are compared, so cells that the export adds to fill up a
  // short row are not checked here.
  for (std::size_t r = 0; r < input.size(); ++r)
    for (std::size_t c = 0; c < input[r].size(); ++c)
      EXPECT_EQ(read[r][c], input[r][c]);
}

// Each column as a whole: readers get zip codes as text in every row, ISO dates as dates,
// TRUE and FALSE as booleans, and digits no double holds as the text they are.
TEST(ConvertOffice, ReadersSeeEachColumnAsOneType) {
  ScratchFolder folder;
  // One value decides for its whole column: 01234 makes the zip column text, so 12345 is text too,
  // and 9007199254740993 (2^53 + 1, which no double holds) does the same to the 12 below it. The
  // column with 1.5 and 2 stays numeric.
  folder.Write("typed.csv",
               "zip,qty,day,ok,big\n"
               "01234,1.5,2026-03-09,TRUE,9007199254740993\n"
               "12345,2,2026-03-10,false,12\n");
  ASSERT_EQ(RunIn(folder.Path(), ConverterPath(), {"--header", "typed.csv", "typed.xlsx"}).exitCode,
            0);
  ASSERT_EQ(RunIn(folder.Path(), ConverterPath(), {"--header", "typed.csv", "typed.ods"}).exitCode,
            0);
  using testsupport::Reader;
  // Keys are sheet!cell, with the sheet named after the input file, and values are the type the
  // reader saw, a colon and the value. The same map must hold for both formats and both readers.
  const std::map<std::string, std::string> expected = {{"typed!A2", "str:01234"},
                                                       {"typed!A3", "str:12345"},
                                                       {"typed!B3", "int:2"},
                                                       {"typed!C2", "datetime:2026-03-09T00:00:00"},
                                                       {"typed!D2", "bool:True"},
                                                       {"typed!D3", "bool:False"},
                                                       {"typed!E2", "str:9007199254740993"},
                                                       {"typed!E3", "str:12"}};
  for (const auto& [reader, file] :
       {std::pair{Reader::Openpyxl, "typed.xlsx"}, std::pair{Reader::Pandas, "typed.ods"}}) {
    const std::map<std::string, std::string> read = testsupport::ReadBack(reader, folder / file);
    for (const auto& [key, value] : expected) {
      const auto found = read.find(key);
      // A cell the reader did not report shows as "(none)" in the failure message, so the iterator
      // is not read when nothing was found.
      EXPECT_EQ(found == read.end() ? "(none)" : found->second, value) << file << " " << key;
    }
  }
  // The date cells show as dates: their number format has the year.
  const std::map<std::string, std::string> formats =
      testsupport::ReadBack(Reader::Openpyxl, folder / "typed.xlsx");
  EXPECT_EQ(formats.at("typed!C2.z"), "yyyy-mm-dd");
}

TEST(ConvertOffice, ALineBreakOfAnyKindInAFieldIsOneLineBreakInEveryFormat) {
  ScratchFolder folder;
  // The three fields hold a lone CR, a CR LF and a lone LF inside quotes. The CR LF at the end is
  // outside quotes and ends the single record.
  folder.Write("breaks.csv", "\"lone\rcr\",\"cr\r\nlf\",\"lf\nonly\"\r\n");
  for (const char* output : {"breaks.ods", "breaks.xml", "breaks.xlsx"}) {
    const RunResult result = RunIn(folder.Path(), ConverterPath(), {"breaks.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Grid read = ReadCsv(ExportWithOffice(folder, folder / output));
    // The parentheses are needed: the preprocessor does not treat braces as grouping and would
    // split the macro's arguments at the commas between the cells.
    EXPECT_EQ(read, (Grid{{"lone\ncr", "cr\nlf", "lf\nonly"}})) << output;
  }
}

TEST(ConvertOffice, SheetNamesSurviveLibreOffice) {
  // LibreOffice renames a sheet whose name it refuses; a round trip through it shows that.
  ScratchFolder folder;
  for (const char* name : {"plain.csv", "q?.csv", "x[1].csv"})
    folder.Write(name, "1\n");
  // The two -n names go to the first two inputs, which are the same file given twice; the other
  // two sheets take their names from their files.
  const RunResult result = RunIn(folder.Path(), ConverterPath(),
                                 {"-n", "in/out", "-n", "'quoted", "plain.csv", "plain.csv",
                                  "q?.csv", "x[1].csv", "names.ods"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_FALSE(FindOnPath("soffice").empty()) << "soffice is missing: run scripts/install-deps.sh";
  const ScratchFolder profile;
  // The result goes to a folder of its own because it has the same name as the file it is made
  // from.
  const RunResult office =
      RunIn(folder.Path(), KELVANE_RUN_OFFICE,
            {"180", "-env:UserInstallation=file://" + profile.Path(), "--headless", "--convert-to",
             "ods", "--outdir", folder / "office", "names.ods"});
  ASSERT_EQ(office.exitCode, 0) << office.err;
  const auto cells =
      testsupport::ReadBack(testsupport::Reader::Pandas, folder / "office/names.ods");
  // Characters a sheet name may not hold have become underscores: in/out is in_out, and x[1] is
  // x_1_. Had LibreOffice renamed a sheet, its A1 would not be found under the name expected here.
  for (const char* sheet : {"in_out", "_quoted", "q_", "x_1_"})
    EXPECT_EQ(testsupport::ValueOf(cells, std::string(sheet) + "!A1"), "int:1") << sheet;
}

// The value of attribute name in the start tag that begins at position at; empty if none.
std::string AttributeAt(const std::string& xml, std::size_t at, const std::string& name) {
  const std::size_t end = xml.find('>', at);
  // The space before the name and the =" after it make the whole name match, so that style:name is
  // not found inside a longer attribute name. A match beyond the tag's > belongs to a later tag
  // and counts as none.
  const std::size_t found = xml.find(" " + name + "=\"", at);
  if (found == std::string::npos || found > end) return "";
  // The 3 covers the space, the equals sign and the opening quote. In <style:style
  // style:name="co1" the space is at 12 and the name has 10 characters, so the value starts at 25.
  const std::size_t start = found + name.size() + 3;
  return xml.substr(start, xml.find('"', start) - start);
}

// Column widths in points from the column styles of an ODS content.xml, in column order.
// (Plain searches: std::regex makes g++ 12 warn falsely under the sanitizers.)
std::vector<double> ColumnWidths(const std::string& content) {
  // Works in two passes: the first maps each column style's name to its width, the second walks
  // the columns and looks their styles up.
  std::map<std::string, double> styles;
  for (std::size_t at = content.find("<style:style "); at != std::string::npos;
       at = content.find("<style:style ", at + 1)) {
    if (AttributeAt(content, at, "style:family") != "table-column") continue;
    const std::size_t properties = content.find("<style:table-column-properties", at);
    if (properties == std::string::npos) continue;
    const std::string width = AttributeAt(content, properties, "style:column-width");
    const bool inches = width.ends_with("in");
    // Only inches and centimetres are understood. A style in another unit is left out of the map,
    // and its columns get width 0 below.
    if (!inches && !width.ends_with("cm")) continue;
    // An inch is 72 points or 2.54 cm, so both "1in" and "2.54cm" give 72. The last two characters
    // are the unit and are cut off before the conversion.
    styles[AttributeAt(content, at, "style:name")] =
        std::stod(width.substr(0, width.size() - 2)) * (inches ? 72 : 72 / 2.54);
  }
  std::vector<double> widths;
  for (std::size_t at = content.find("<table:table-column "); at != std::string::npos;
       at = content.find("<table:table-column ", at + 1)) {
    const std::string repeated = AttributeAt(content, at, "table:number-columns-repeated");
    // One element can stand for several columns: a repeat count of 3 adds its width three times,
    // which keeps the index equal to the column number. Without the attribute it counts once.
    widths.insert(widths.end(), repeated.empty() ? 1 : std::stoul(repeated),
                  styles[AttributeAt(content, at, "table:style-name")]);
  }
  return widths;
}

// unzip -p writes the member's bytes to standard output and nothing else, so the captured output
// is the file's content.
std::string Unzipped(const ScratchFolder& folder, const std::string& package,
                     const std::string& member) {
  const RunResult result = RunIn(folder.Path(), "/usr/bin/unzip", {"-p", package, member});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

TEST(ConvertOffice, HeaderColumnsAreAtLeastAsWideAsLibreOfficeWouldMakeThem) {
  // Texts LibreOffice's own import sizes its columns to (its optimal width); a converted
  // column narrower than that cuts its text off.
  const std::vector<std::string> texts = {
      "København",           "2024-01-02",     "Zürich € 12,50", "WWWWWWWWWW",
      "iiiiiiiiiiii",        "Straße und Weg", "Ærø Ålborg",     "x",
      "MIXED case Text 123", "1234567.89"};
  std::string csv;
  // The first row holds just "h" in each column, so the widths depend on the texts in the second.
  // Those are quoted because one of them contains a comma.
  for (std::size_t row = 0; row < 2; ++row) {
    for (std::size_t c = 0; c < texts.size(); ++c)
      csv += (c > 0 ? "," : "") + (row == 0 ? "h" : "\"" + texts[c] + "\"");
    csv += "\n";
  }
  ScratchFolder folder;
  folder.Write("widths.csv", csv);
  const RunResult result =
      RunIn(folder.Path(), ConverterPath(), {"--header", "--text", "widths.csv", "ours.ods"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<double> ours = ColumnWidths(Unzipped(folder, "ours.ods", "content.xml"));

  ASSERT_FALSE(FindOnPath("soffice").empty()) << "soffice is missing: run scripts/install-deps.sh";
  const ScratchFolder profile;
  std::string types;
  // Builds pairs of column number and type, 1/2/2/2/3/2 and so on up to 10/2. This matches --text
  // in our own run; otherwise LibreOffice would read the date and the number as values and size
  // them differently.
  for (std::size_t c = 1; c <= texts.size(); ++c)
    types += (c > 1 ? "/" : "") + std::to_string(c) + "/2";  // every column text
  const RunResult office =
      RunIn(folder.Path(), KELVANE_RUN_OFFICE,
            {"180", "-env:UserInstallation=file://" + profile.Path(), "--headless",
             "--infilter=CSV:44,34,76,1," + types, "--convert-to", "ods", "--outdir",
             folder / "office", "widths.csv"});
  ASSERT_EQ(office.exitCode, 0) << office.err;
  const std::vector<double> theirs =
      ColumnWidths(Unzipped(folder, "office/widths.ods", "content.xml"));

  // There may be more columns than texts, since a sheet can describe unused columns after the
  // data; fewer would make the loop read past the end.
  ASSERT_GE(ours.size(), texts.size());
  ASSERT_GE(theirs.size(), texts.size());
  for (std::size_t c = 0; c < texts.size(); ++c) {
    // The tenth of a point leaves room for rounding, as both widths were read from decimal text in
    // a file.
    EXPECT_GE(ours[c], theirs[c] - 0.1) << texts[c] << " is cut off";
    // Not much wider either (LibreOffice keeps its default width for short texts).
    EXPECT_LE(ours[c], std::max(theirs[c] * 1.15, 24.1)) << texts[c];  // 24: our least
  }
}

}  // namespace
}  // namespace kelvane::convert::testing
