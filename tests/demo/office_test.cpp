// The four sample files written by `kelvane-demo --batch`, opened by LibreOffice (headless)
// and by Gnumeric, each sheet exported as CSV and compared with what the samples hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/demo/support.h"

namespace demotest {
namespace {

using namespace std::chrono_literals;
using Csv = std::vector<std::vector<std::string>>;

// RFC 4180 records; CR LF inside quoted fields becomes LF.
Csv ParseCsv(const std::string& text) {
  // Starts with one row holding one empty field, so there is always a last field to append to. A
  // comma adds a field, a line end adds a row.
  Csv rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Fetched again for each character, because adding a field or a row can move the strings in
    // memory.
    std::string& field = rows.back().back();
    if (quoted) {
      // Has to be tested before the closing quote: inside quotes, two quotes stand for one. The
      // input "a""b" gives a"b, and the extra step of i skips the second quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else if (c != '\r') {
        // Commas and line ends inside quotes land here and stay part of the text.
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      // The 1 is the size of the new row: one empty field.
      rows.emplace_back(1);
    } else if (c != '\r') {
      field += c;
    }
  }
  // A line end at the end of the text has already opened another row, which is dropped here. "a\n"
  // gives one row and an empty text gives none; a blank line before the end stays.
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

// Column first and row second, both from 0, the reverse of the indexing inside. A cell outside the
// table reads as "", so a missing cell and an empty one look the same to the callers.
std::string At(const Csv& csv, int column, int row) {
  // A negative index turns into a very large number and so fails the range check below.
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(column);
  return r < csv.size() && c < csv[r].size() ? csv[r][c] : "";
}

struct SampleFile {
  std::string file;  // as the demo writes it
  bool formulas;     // the formula sample (else the formatting sample)
  bool spreadsheetML;
};
void PrintTo(const SampleFile& c, std::ostream* out) {
  *out << c.file;
}

// The order matters: ReadSheets returns the sheets in this order and ExpectSample relies on it.
// The names are also parts of the CSV file names, so they have to match exactly.
const std::vector<std::string> kFormattingSheets{"Тестовая таблица", "Тестовая таблица (копия)"};
const std::vector<std::string> kFormulaSheets{"Формулы (ODF)", "Формулы (Excel XML)"};

void ExpectFormattingTexts(const Csv& csv) {
  // Column, row and text, counted from 0: {9, 20, "6-ой"} is cell J21. Cells not listed here are
  // compared only between the two sheets.
  const std::vector<std::tuple<int, int, std::string>> texts{
      {0, 0, "Пример использования kelvane"},
      {2, 1, "Какой-то заголовок"},
      {0, 2, "Домашняя страница: https://kelvane.example.org/"},
      {0, 3, "Есть примечание!"},
      {10, 3, "Тоже примечание!"},
      {5, 5, "Выравнивание"},
      {0, 6, "Объединённая\nячейка!"},
      {5, 6, "Горизонталь"},
      {6, 6, "Вертикаль"},
      {9, 6, "№ стиля"},
      {10, 6, "Пример стиля"},
      {5, 8, "text"},
      {9, 8, "0-ой"},
      {10, 8, "текст"},
      {9, 20, "6-ой"},
  };
  for (const auto& [column, row, text] : texts) {
    EXPECT_EQ(At(csv, column, row), text) << "column " << column << ", row " << row;
  }
}

// The headers and the 10 x 3 numbers of a formula sheet; returns the numbers.
std::vector<int> FormulaNumbers(const Csv& csv) {
  EXPECT_EQ(At(csv, 0, 0), "Пример использования формул в kelvane");
  const std::vector<std::string> header{"№", "Value 1", "Value 2", "Value 3", "Formula"};
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(At(csv, column, 1), header[column]);
  EXPECT_EQ(At(csv, 0, 12), "Total");
  std::vector<int> numbers;
  for (int row = 2; row <= 11; ++row) {
    // The label is the row's index counted from 0, so the ten rows are numbered 2 to 11 and not 1
    // to 10.
    EXPECT_EQ(At(csv, 0, row), std::to_string(row));
    for (int column = 1; column <= 3; ++column) {
      const std::string text = At(csv, column, row);
      // An empty cell becomes -1, which fails both checks below instead of making stoi throw.
      const int value = text.empty() ? -1 : std::stoi(text);
      // Turning the number back into text catches what stoi lets through: "7.0" is read as 7, and
      // "7" is not "7.0".
      EXPECT_EQ(std::to_string(value), text) << "column " << column << ", row " << row;
      EXPECT_TRUE(value >= 0 && value <= 99) << text;
      numbers.push_back(value);
    }
  }
  // Thirty numbers, row by row, so two sheets can be compared with a single ==.
  return numbers;
}

long NumberAt(const Csv& csv, int column, int row) {
  const std::string text = At(csv, column, row);
  EXPECT_FALSE(text.empty()) << "column " << column << ", row " << row;
  // The 0 only lets the remaining checks go on; the empty cell has already been recorded as a
  // failure.
  return text.empty() ? 0 : std::stol(text);
}

// Every formula cell shows what its formula gives: column E is B * C - D, the totals row
// sums the numbers above it.
void ExpectFormulaResults(const Csv& csv) {
  for (int row = 2; row <= 11; ++row) {
    // Columns 1, 2 and 3 are B, C and D. A row with 7, 8 and 9 has to show 7 * 8 - 9 = 47.
    const long expected = NumberAt(csv, 1, row) * NumberAt(csv, 2, row) - NumberAt(csv, 3, row);
    EXPECT_EQ(At(csv, 4, row), std::to_string(expected)) << "row " << row;
  }
  // Goes up to 4, so the formula results in column E are summed as well and compared with their
  // own total in row 12.
  for (int column = 1; column <= 4; ++column) {
    long sum = 0;
    for (int row = 2; row <= 11; ++row)
      sum += NumberAt(csv, column, row);
    EXPECT_EQ(At(csv, column, 12), std::to_string(sum)) << "total of column " << column;
  }
}

// Uses sheets[0] and sheets[1] without a check, so callers first assert that there are two.
void ExpectSample(const SampleFile& sample, const std::vector<Csv>& sheets) {
  if (sample.formulas) {
    // The numbers are not fixed here, only their range of 0 to 99; what has to agree is the two
    // sheets. FormulaNumbers also checks the headers and labels of each.
    EXPECT_EQ(FormulaNumbers(sheets[0]), FormulaNumbers(sheets[1]));
    for (const Csv& sheet : sheets) {
      SCOPED_TRACE(At(sheet, 0, 0));
      ExpectFormulaResults(sheet);
    }
  } else {
    ExpectFormattingTexts(sheets[0]);
    // Compares the whole tables, so a difference in a cell missing from the list of texts is found
    // too.
    EXPECT_EQ(sheets[0], sheets[1]) << "the copy shows the same cells";
  }
}

class OfficeTest : public ::testing::TestWithParam<SampleFile> {
 protected:
  void SetUp() override {
    // Runs before each test, so each one reads files written for it alone. If the demo fails, the
    // assertion keeps the test body from running.
    const RunResult batch = RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, samples_.Path(), 120s);
    ASSERT_EQ(batch.status, 0) << batch.err;
  }

  // The CSV export of each sheet, found under the names the program gives them.
  std::vector<Csv> ReadSheets(const fs::path& folder, const std::string& prefix) const {
    const SampleFile& sample = GetParam();
    std::vector<Csv> sheets;
    for (const std::string& name : sample.formulas ? kFormulaSheets : kFormattingSheets) {
      // With the prefix "save_test-" this gives "save_test-Тестовая таблица.csv"; Gnumeric's files
      // have no prefix.
      const fs::path csv = folder / (prefix + name + ".csv");
      EXPECT_TRUE(fs::exists(csv)) << "no sheet named " << name;
      // An empty table takes the place of a missing file, so the list keeps its length and the
      // other sheet is still compared. The expectation above has already recorded the failure.
      sheets.push_back(fs::exists(csv) ? ParseCsv(ReadFile(csv)) : Csv{});
    }
    return sheets;
  }

  ScratchDir samples_{"demo-office"};
};

TEST_P(OfficeTest, LibreOfficeShowsTheSheetNamesAndTexts) {
  const SampleFile& sample = GetParam();
  // A missing program fails the test rather than skipping it.
  ASSERT_FALSE(FindProgram("soffice").empty())
      << "soffice is not installed (scripts/install-deps.sh test)";
  // A profile of its own, also used as HOME, keeps the run apart from the user's settings and from
  // any other LibreOffice that is open.
  ScratchDir profile("demo-soffice-profile");
  ScratchDir out("demo-soffice-out");
  // Token 12 = -1: one CSV file per sheet, named after the sheet.
  const RunResult result = RunProgram(
      {KELVANE_RUN_OFFICE, "240", "-env:UserInstallation=file://" + profile.Path().string(),
       "--headless", "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", "--outdir",
       out.Path().string(), (samples_ / sample.file).string()},
      samples_.Path(), 240s, {{"HOME", profile.Path().string()}});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // LibreOffice puts the file's name without its extension before the sheet's name. save_test.ods
  // and save_test.xlsx share that stem, but each run has its own output folder.
  const std::string stem = fs::path(sample.file).stem().string();
  const std::vector<Csv> sheets = ReadSheets(out.Path(), stem + "-");
  ASSERT_EQ(sheets.size(), 2u);
  ExpectSample(sample, sheets);
}

// Gnumeric (without --recalc) reads both sheets of every file and shows the same texts,
// numbers and formula results.
TEST_P(OfficeTest, GnumericOpensEveryFile) {
  const SampleFile& sample = GetParam();
  const std::string ssconvert = FindProgram("ssconvert");
  ASSERT_FALSE(ssconvert.empty()) << "ssconvert is not installed (scripts/install-deps.sh test)";
  ScratchDir home("demo-gnumeric-home");
  ScratchDir out("demo-gnumeric-out");
  // ssconvert puts each sheet's name in place of %s, which is why ReadSheets gets an empty prefix
  // below.
  const RunResult result =
      RunProgram({ssconvert, "--export-file-per-sheet", (samples_ / sample.file).string(),
                  (out / "%s.csv").string()},
                 samples_.Path(), 240s, {{"HOME", home.Path().string()}});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<Csv> sheets = ReadSheets(out.Path(), "");
  ASSERT_EQ(sheets.size(), 2u);
  ExpectSample(sample, sheets);
}

// jing's messages for the members of an unpacked ODS in folder, against the ODF 1.2
// schemas; the launcher's notes about optional libraries left out.
std::vector<std::string> SchemaErrors(const fs::path& folder) {
  const std::string jing = FindProgram("jing");
  const std::string schemas = std::string(KELVANE_SOURCE_DIR) + "/tests/ods/schemas/";
  std::vector<std::string> errors;
  const auto check = [&](const std::string& schema, const std::string& member) {
    // The -i option turns off jing's checks of ID and IDREF, leaving the check against the schema
    // itself.
    const RunResult result =
        RunProgram({jing, "-i", schemas + schema, (folder / member).string()}, folder, 120s);
    // Both outputs are searched, so a message counts wherever it was printed.
    for (const std::string& output : {result.out, result.err}) {
      std::size_t start = 0;
      for (std::size_t end; (end = output.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string line = output.substr(start, end - start);
        // rfind with position 0 looks only at the start of the line, so a message that mentions
        // [warning] further on is kept.
        if (!line.empty() && line.rfind("[warning]", 0) != 0)
          errors.push_back(member + ": " + line);
      }
    }
  };
  for (const char* member : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
    check("OpenDocument-v1.2-os-schema.rng", member);
  // The manifest has a schema of its own and would not validate against the one for documents.
  check("OpenDocument-v1.2-os-manifest-schema.rng", "META-INF/manifest.xml");
  // The chart objects of the chart sample.
  for (int object = 1; fs::exists(folder / ("Object " + std::to_string(object))); ++object)
    for (const char* member : {"content.xml", "styles.xml"})
      check("OpenDocument-v1.2-os-schema.rng", "Object " + std::to_string(object) + "/" + member);
  return errors;
}

TEST(DemoSchemaTest, TheSamplesValidateAsPackagesAndAsTheFolder) {
  ASSERT_FALSE(FindProgram("jing").empty())
      << "jing is not installed (scripts/install-deps.sh test)";
  ScratchDir samples("demo-schema");
  const RunResult batch = RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, samples.Path(), 120s);
  ASSERT_EQ(batch.status, 0) << batch.err;
  // The folder holds the sample of the button pressed last, the formula sample.
  EXPECT_EQ(SchemaErrors(samples / "ods_path"), std::vector<std::string>{});
  for (const char* package : {"save_test.ods", "ods_formula.ods", "chart_sample.ods"}) {
    SCOPED_TRACE(package);
    // The suffix is needed because the plain name already belongs to the package file in the same
    // folder.
    const fs::path unpacked = samples / (std::string(package) + ".unpacked");
    for (const auto& [name, bytes] : ZipEntries(samples / package)) {
      // A member such as META-INF/manifest.xml needs its folder before the file can be written.
      fs::create_directories((unpacked / name).parent_path());
      WriteFile(unpacked / name, bytes);
    }
    // Compared with an empty list instead of counted, so a failure prints jing's messages.
    EXPECT_EQ(SchemaErrors(unpacked), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, OfficeTest,
                         ::testing::Values(SampleFile{"save_test.xml", false, true},
                                           SampleFile{"save_test.ods", false, false},
                                           SampleFile{"excelxml_formula.xml", true, true},
                                           SampleFile{"ods_formula.ods", true, false},
                                           SampleFile{"save_test.xlsx", false, false},
                                           SampleFile{"excelxml_formula.xlsx", true, false}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so save_test.ods becomes save_test_ods. The extension stays
                           // in, which keeps the names of files with the same stem distinct.
                           std::string name = info.param.file;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace demotest
