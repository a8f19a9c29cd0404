// The sheet features saved in all three formats and read back by the readers that know
// them: LibreOffice (through UNO after a hidden load), Gnumeric (its own XML from ssconvert)
// and openpyxl. Each reader runs once over all the files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <kelvane/kelvane.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/readers.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ShellQuoted;
using testsupport::TempFolder;
using Items = std::map<std::string, std::string>;

// The key/value lines a reader script prints for the files.
Items RunReader(const std::string& program, const std::string& script,
                const std::vector<std::string>& files) {
  std::string command =
      program + " " + ShellQuoted(std::string(KELVANE_SOURCE_DIR) + "/tests/readers/" + script);
  for (const std::string& file : files)
    command += " " + ShellQuoted(file);
  // Error output joins the normal output, so it appears in the exception when a script fails. In a
  // successful run a stray line without a tab is refused by the parsing below.
  command += " 2>&1";
  // Closes the pipe if reading throws. On the normal path release() takes the pipe away from it
  // first, because the exit status comes from pclose and the pipe must not be closed twice.
  struct Closer {
    void operator()(FILE* pipe) const { pclose(pipe); }
  };
  std::unique_ptr<FILE, Closer> pipe(popen(command.c_str(), "r"));
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, n);
  const int status = pclose(pipe.release());
  // A process ended by a signal has no exit status, so WIFEXITED has to be asked before
  // WEXITSTATUS.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command + " failed:\n" + output);
  Items items;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // The last line may lack its line break.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    // The key ends at the first tab; further tabs belong to the value.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error("unexpected reader output: " + line);
    std::string& value = items[line.substr(0, tab)];
    // A key printed more than once collects its values, one per line and in order: "k" with a,
    // then with b, gives "a\nb". An empty earlier value is replaced without a line break.
    value = value.empty() ? line.substr(tab + 1) : value + "\n" + line.substr(tab + 1);
    start = end + 1;
  }
  return items;
}

// The sheets and what they show, one feature or case per sheet.
void BuildWorkbook(TKelvane& workbook) {
  // The position in this list is the sheet's index, which the code below uses to pick sheets, so a
  // new name belongs at the end and both counts of 9 must follow. The apostrophe and the spaces
  // make the writers quote sheet names.
  const char* names[] = {"FrozenB2", "FrozenRow",        "FrozenColumns", "Split",      "Scrolled",
                         "Filter",   "Filter's buttons", "Top filter",    "Validations"};
  workbook.Sheets().SetCount(9);
  for (int32_t i = 0; i < 9; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    sheet.SetName(names[i]);
    sheet.SetColumnCount(6);
    sheet.SetRowCount(50);
    for (int32_t r = 0; r < 50; ++r)
      for (int32_t c = 0; c < 6; ++c) {
        // Ten per row and one per column gives every cell its own number, as there are 6 columns:
        // row 4, column 5 holds 45.
        sheet.Cell(c, r)->SetData(std::to_string(r * 10 + c));
        sheet.Cell(c, r)->SetCellType(KLNumber);
      }
  }
  // Columns come first: the next sheet freezes three rows, the one after it two columns.
  workbook.Sheets().Sheet(0)->SheetOptions().SetFreezePanes(1, 1);
  workbook.Sheets().Sheet(1)->SheetOptions().SetFreezePanes(0, 3);
  workbook.Sheets().Sheet(2)->SheetOptions().SetFreezePanes(2, 0);
  TKSheetOptions& split = workbook.Sheets().Sheet(3)->SheetOptions();
  split.SetSplitPanes(150, 75);
  split.SetActivePane(KPaneTopRight);
  TKSheetOptions& scrolled = workbook.Sheets().Sheet(4)->SheetOptions();
  scrolled.SetFreezePanes(2, 1);
  // The lower right pane starts at column 2, row 10, which is C11, and the cursor set below stands
  // on D13.
  scrolled.SetPaneTopLeftCell(2, 10);
  scrolled.SetActiveCol(3);
  scrolled.SetActiveRow(12);

  // Column B holds the kinds a, b, c; C the numbers 1 to 49 below the header.
  for (int32_t i = 5; i < 8; ++i) {
    TKSheet& sheet = *workbook.Sheets().Sheet(i);
    for (int32_t c = 0; c < 6; ++c) {
      // The header cells must become strings, since the first loop typed them as numbers.
      sheet.Cell(c, 0)->SetData("Head " + std::to_string(c));
      sheet.Cell(c, 0)->SetCellType(KLString);
    }
    for (int32_t r = 1; r < 50; ++r) {
      // Row 1 gets b, row 2 c and row 3 a, and so on in turn.
      sheet.Cell(1, r)->SetData(std::string(1, static_cast<char>('a' + r % 3)));
      sheet.Cell(1, r)->SetCellType(KLString);
      // Overwrites the number of the first loop and keeps its number type.
      sheet.Cell(2, r)->SetData(std::to_string(r));
    }
    // A1:D50, header included. Sheet 6 gets no criteria, so it has a filter with buttons alone.
    sheet.Features().AutoFilter.Range = {0, 0, 3, 49};
  }
  TKAutoFilter& filter = workbook.Sheets().Sheet(5)->Features().AutoFilter;
  TKFilterCriterion kinds;
  kinds.Column = 1;
  // Kind stays at its default, a list of values. The second criterion sits on another column,
  // because two on one column are refused.
  kinds.Values = {"a"};
  filter.Criteria.push_back(kinds);
  TKFilterCriterion above;
  above.Column = 2;
  above.Kind = KFCompare;
  above.Operator = KCGreater;
  above.Value = "10";
  filter.Criteria.push_back(above);
  TKFilterCriterion top;
  top.Column = 2;
  top.Kind = KFTop;
  // Column C holds 1 to 49, so the top five are 45 to 49.
  top.Count = 5;
  workbook.Sheets().Sheet(7)->Features().AutoFilter.Criteria.push_back(top);

  std::vector<TKDataValidation>& validations = workbook.Sheets().Sheet(8)->Features().Validations;
  TKDataValidation list;
  // The five validations take rows 2 to 10 of one column each, B to F, because validations that
  // share a cell are refused.
  list.Ranges = {{1, 1, 1, 9}};
  list.ListValues = {"yes", "no"};
  list.ShowInputMessage = true;
  list.InputTitle = "Pick";
  list.InputMessage = "yes or no";
  list.ErrorStyle = KDVWarning;
  list.ErrorTitle = "Oops";
  list.ErrorMessage = "Not listed";
  validations.push_back(list);
  TKDataValidation whole;
  whole.Ranges = {{2, 1, 2, 9}};
  whole.Type = KDVWhole;
  // Operator stays at between, which needs both formulas.
  whole.Formula1 = "1";
  whole.Formula2 = "10";
  whole.AllowBlank = false;
  validations.push_back(whole);
  TKDataValidation date;
  date.Ranges = {{3, 1, 3, 9}};
  date.Type = KDVDate;
  date.Operator = KCGreaterOrEqual;
  // Given as an ISO date; the readers report it as the day number 46053.
  date.Formula1 = "2026-01-31";
  date.ErrorStyle = KDVInformation;
  validations.push_back(date);
  TKDataValidation length;
  length.Ranges = {{4, 1, 4, 9}};
  length.Type = KDVTextLength;
  length.Operator = KCLessOrEqual;
  length.Formula1 = "5";
  validations.push_back(length);
  TKDataValidation custom;
  custom.Ranges = {{5, 1, 5, 9}};
  custom.Type = KDVCustom;
  // The readers give this back without the equals sign. A2 is meant as seen from F2, the first
  // cell of the range.
  custom.Formula1 = "=ISEVEN(A2)";
  validations.push_back(custom);
}

// Saves the workbook once per format for the whole suite. The tests share these files and the
// readers' output, and change neither.
class SheetFeatureReaders : public testing::Test {
 protected:
  // The workbook can go out of scope here, as the tests read the saved files. The folder has to
  // exist before the first save.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>();
    TKelvane workbook;
    BuildWorkbook(workbook);
    ASSERT_EQ(SaveXLSXToFile(workbook, folder_->File("features.xlsx")), 0);
    ASSERT_EQ(SaveODSToFile(workbook, folder_->File("features.ods")), 0);
    ASSERT_EQ(SaveSpreadsheetMLToFile(workbook, folder_->File("features.xml")), 0);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // The readers' keys begin with these file names, followed by '|', so renaming a file means
  // changing the expected keys too.
  static std::vector<std::string> Files() {
    return {folder_->File("features.xlsx"), folder_->File("features.ods"),
            folder_->File("features.xml")};
  }
  // A function-local static runs the reader on the first call and hands the same items to later
  // tests. If the run throws, nothing is stored and the next call tries again.
  static const Items& Office() {
    static const Items items = RunReader("/usr/bin/python3", "read_office.py", Files());
    return items;
  }
  static const Items& Gnumeric() {
    static const Items items = RunReader("/usr/bin/python3", "read_gnumeric.py", Files());
    return items;
  }
  // Openpyxl reads .xlsx alone, so it gets one file.
  static const Items& Openpyxl() {
    static const Items items = RunReader("/usr/bin/python3", "read_openpyxl_features.py",
                                         {folder_->File("features.xlsx")});
    return items;
  }
  static std::string Value(const Items& items, const std::string& key) {
    return testsupport::ValueOf(items, key);
  }

  static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> SheetFeatureReaders::folder_;

// Every message jing gives for the package's members against the ODF 1.2 schemas.
TEST_F(SheetFeatureReaders, ODSMembersAreValid) {
  const std::string unpacked = folder_->File("unpacked");
  const std::string log = folder_->File("jing.log");
  const std::string schemas = std::string(KELVANE_SOURCE_DIR) + "/tests/ods/schemas/";
  // Without the unpacked members there is nothing to validate, so the test ends here on failure.
  // The -o flag lets unzip overwrite without asking.
  ASSERT_EQ(std::system(("unzip -q -o -d " + ShellQuoted(unpacked) + " " +
                         ShellQuoted(folder_->File("features.ods")))
                            .c_str()),
            0);
  for (const char* member : {"content.xml", "styles.xml", "meta.xml", "settings.xml"}) {
    // The log is rewritten for each member, so it has to be read before the next pass. The -i flag
    // turns off jing's ID and IDREF checks.
    const int status =
        std::system(("jing -i " + ShellQuoted(schemas + "OpenDocument-v1.2-os-schema.rng") + " " +
                     ShellQuoted(unpacked + "/" + member) + " >" + ShellQuoted(log) + " 2>&1")
                        .c_str());
    std::string errors;
    std::istringstream lines(testsupport::ReadFile(log));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.rfind("[warning]", 0) != 0) errors += line + "\n";
    // The messages are compared first so that a failure shows them. The status is checked as well,
    // to catch a run that fails without printing a message.
    EXPECT_EQ(errors, "") << member;
    EXPECT_EQ(status, 0) << member;
  }
}

TEST_F(SheetFeatureReaders, LibreOfficeSeesEveryFreezeAndSplit) {
  const Items& items = Office();
  // LibreOffice opens SpreadsheetML without its view settings; its stylesheet keeps them.
  for (const std::string file : {"features.xlsx|", "features.ods|", "features.xml~|"}) {
    // Names the file in a failure, since the same expectations run for several files.
    SCOPED_TRACE(file);
    // Columns come before rows here too, so "0,3" is three frozen rows and "2,0" two frozen
    // columns.
    EXPECT_EQ(Value(items, file + "FrozenB2!panes"), "frozen 1,1");
    EXPECT_EQ(Value(items, file + "FrozenRow!panes"), "frozen 0,3");
    EXPECT_EQ(Value(items, file + "FrozenColumns!panes"), "frozen 2,0");
    EXPECT_EQ(Value(items, file + "Scrolled!panes"), "frozen 2,1");
  }
  // 150 and 75 points at 96 pixels to the inch; .xlsx places the split in the column grid.
  EXPECT_EQ(Value(items, "features.ods|Split!panes"), "split 200,100");
  EXPECT_EQ(Value(items, "features.xml~|Split!panes"), "split 200,100");
  EXPECT_EQ(Value(items, "features.xlsx|Split!panes").rfind("split ", 0), 0u);
}

TEST_F(SheetFeatureReaders, OpenpyxlReadsThePanesWithoutWarnings) {
  const Items& items = Openpyxl();
  const std::string file = "features.xlsx|";
  // The script prints this key for a warning, so its absence is the passing result.
  EXPECT_EQ(Value(items, file + "!warning"), "<missing>");
  // Openpyxl names the first cell that stays free: one column and one row frozen give B2, three
  // rows A4, two columns C1.
  EXPECT_EQ(Value(items, file + "FrozenB2!freeze_panes"), "B2");
  EXPECT_EQ(Value(items, file + "FrozenRow!freeze_panes"), "A4");
  EXPECT_EQ(Value(items, file + "FrozenColumns!freeze_panes"), "C1");
  EXPECT_EQ(Value(items, file + "FrozenRow!panes"), "frozen 0,3 top-left A4 active bottomLeft");
  // The split is in twentieths of a point: 150 * 20 = 3000 and 75 * 20 = 1500.
  EXPECT_EQ(Value(items, file + "Split!panes"), "split 3000,1500 top-left None active topRight");
  EXPECT_EQ(Value(items, file + "Scrolled!panes"), "frozen 2,1 top-left C11 active bottomRight");
  EXPECT_EQ(Value(items, file + "Scrolled!selection"), "bottomRight D13");
}

TEST_F(SheetFeatureReaders, LibreOfficeSeesTheAutofiltersOfODSAndXLSX) {
  const Items& items = Office();
  for (const std::string file : {"features.xlsx|", "features.ods|"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Value(items, file + "FrozenB2!autofilter"), "none");
    EXPECT_EQ(Value(items, file + "Filter's buttons!autofilter"), "A1:D50 buttons");
    // No criteria is a valid filter: the buttons are there and nothing is hidden by it.
    EXPECT_EQ(Value(items, file + "Filter's buttons!autofilter.criteria"), "");
    EXPECT_EQ(Value(items, file + "Filter!autofilter"), "A1:D50 buttons");
    // Field, operator (2 equal, 4 greater, 8 top values), values.
    EXPECT_EQ(Value(items, file + "Filter!autofilter.criteria"), "1 2 a; 2 4 10");
  }
  // The .xlsx file keeps the count itself, 5.
  EXPECT_EQ(Value(items, "features.xlsx|Top filter!autofilter.criteria"), "2 8 5");
  // LibreOffice turns a top 5 from ODS into the comparison it amounts to on the data.
  EXPECT_EQ(Value(items, "features.ods|Top filter!autofilter.criteria"), "2 5 45");
  // Its SpreadsheetML stylesheet writes a range address that LibreOffice cannot read.
  EXPECT_EQ(Value(items, "features.xml~|Filter!autofilter"), "none");
}

TEST_F(SheetFeatureReaders, OpenpyxlSheetJSAndGnumericReadTheAutofilters) {
  const Items& openpyxl = Openpyxl();
  EXPECT_EQ(Value(openpyxl, "features.xlsx|Filter!autofilter"), "A1:D50");
  // The comparison comes back as a custom filter, the list as plain values.
  EXPECT_EQ(Value(openpyxl, "features.xlsx|Filter!autofilter.criteria"),
            "1 values a; 2 custom greaterThan 10");
  EXPECT_EQ(Value(openpyxl, "features.xlsx|Top filter!autofilter.criteria"),
            "2 top10 top=True percent=False val=5");
  EXPECT_EQ(Value(openpyxl, "features.xlsx|FrozenB2!autofilter"), "none");
  // SheetJS is run here directly, as no other test needs it. Its keys have no file name in front.
  const Items sheetjs = RunReader("node", "read_sheetjs.js", {folder_->File("features.xlsx")});
  EXPECT_EQ(Value(sheetjs, "Filter!autofilter"), "A1:D50");
  EXPECT_EQ(Value(sheetjs, "Top filter!autofilter"), "A1:D50");
  const Items& gnumeric = Gnumeric();
  for (const std::string file : {"features.xlsx|", "features.ods|", "features.xml|"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(Value(gnumeric, file + "Filter's buttons!autofilter"), "A1:D50");
    EXPECT_EQ(Value(gnumeric, file + "FrozenB2!autofilter"), "none");
  }
  // Gnumeric keeps comparisons and top counts; it has no filter on a list of values, and
  // reads no criteria from SpreadsheetML.
  EXPECT_EQ(Value(gnumeric, "features.xlsx|Filter!autofilter.criteria"), "2 expr gt");
  EXPECT_EQ(Value(gnumeric, "features.ods|Filter!autofilter.criteria"), "2 expr gt");
  EXPECT_EQ(Value(gnumeric, "features.xlsx|Top filter!autofilter.criteria"), "2 bucket 5");
  EXPECT_EQ(Value(gnumeric, "features.xml|Filter!autofilter.criteria"), "");
}

TEST_F(SheetFeatureReaders, LibreOfficeAndOpenpyxlReadTheValidations) {
  const Items& office = Office();
  for (const std::string file : {"features.xlsx|", "features.ods|"}) {
    SCOPED_TRACE(file);
    const std::string sheet = file + "Validations!";
    // B10 is the last row of the range, which shows that the end is included; B11 below must have
    // no validation. A list has no use for an operator, and LibreOffice reports a different one
    // for each format.
    EXPECT_EQ(Value(office, sheet + "B10.validation"),
              std::string(file == "features.ods|" ? "LIST EQUAL" : "LIST BETWEEN") +
                  " \"yes\";\"no\"|0 blank=True list=1 input=True:Pick:yes or no "
                  "error=True:WARNING:Oops:Not listed");
    // An error style that was not set reads back as STOP, and titles that were not set as empty
    // text.
    EXPECT_EQ(Value(office, sheet + "C2.validation"),
              "WHOLE BETWEEN 1|10 blank=False list=1 input=False:: error=True:STOP::");
    // 46053 is the day number of 2026-01-31. The 0 after the bar stands where a second value would
    // be.
    EXPECT_EQ(Value(office, sheet + "D2.validation"),
              "DATE GREATER_EQUAL 46053|0 blank=True list=1 input=False:: error=True:INFO::");
    EXPECT_EQ(Value(office, sheet + "E2.validation"),
              "TEXT_LEN LESS_EQUAL 5|0 blank=True list=1 input=False:: error=True:STOP::");
    // The formula as seen from the first cell, for every cell of the range.
    EXPECT_EQ(Value(office, sheet + "F3.validation"),
              "CUSTOM FORMULA ISEVEN(A2)|0 blank=True list=1 input=False:: error=True:STOP::");
    EXPECT_EQ(Value(office, sheet + "B11.validation"), "<missing>");
  }
  // Through its stylesheet LibreOffice reads SpreadsheetML's text-length validations only.
  EXPECT_EQ(Value(office, "features.xml~|Validations!E2.validation"),
            "TEXT_LEN LESS_EQUAL 5|0 blank=True list=1 input=False:: error=True:STOP::");

  const Items& openpyxl = Openpyxl();
  // Openpyxl's keys name the whole range, where the LibreOffice keys above name one cell.
  const std::string sheet = "features.xlsx|Validations!validation.";
  // The values are stored as one text joined by commas, which is why a value with a comma in it
  // cannot be held.
  EXPECT_EQ(Value(openpyxl, sheet + "B2:B10"),
            "list None \"yes,no\"|None blank=True input=Pick:yes or no "
            "error=warning:Oops:Not listed");
  // The operator shows as None because between is the format's default.
  EXPECT_EQ(Value(openpyxl, sheet + "C2:C10"),
            "whole None 1|10 blank=False input=None:None error=None:None:None");
  EXPECT_EQ(Value(openpyxl, sheet + "D2:D10"),
            "date greaterThanOrEqual 46053|None blank=True input=None:None "
            "error=information:None:None");
  EXPECT_EQ(Value(openpyxl, sheet + "F2:F10"),
            "custom None ISEVEN(A2)|None blank=True input=None:None error=None:None:None");
}

TEST_F(SheetFeatureReaders, GnumericSeesTheFreezesItCanHold) {
  const Items& items = Gnumeric();
  // Gnumeric cannot read an apostrophe doubled in a quoted sheet name, the form .xlsx
  // writes it in: it reports the filter's hidden name and keeps the filter.
  EXPECT_EQ(Value(items, "features.xlsx|!warning"),
            "At A1: ''Filter''s buttons'!$A$1:$D$50' Invalid expression");
  EXPECT_EQ(Value(items, "features.ods|!warning"), "<missing>");
  for (const std::string file : {"features.xlsx|", "features.ods|"}) {
    SCOPED_TRACE(file);
    // The warning above must not be an error: the file still loads with its panes.
    EXPECT_EQ(Value(items, file + "!error"), "<missing>");
    EXPECT_EQ(Value(items, file + "FrozenB2!panes"), "frozen 1,1");
    EXPECT_EQ(Value(items, file + "Scrolled!panes"), "frozen 2,1");
    EXPECT_EQ(Value(items, file + "Split!panes"), "none");  // Gnumeric has no split panes
  }
  // Freezes in one direction are expected from .xlsx here, so they stand outside the loop over
  // both files.
  EXPECT_EQ(Value(items, "features.xlsx|FrozenRow!panes"), "frozen 0,3");
  EXPECT_EQ(Value(items, "features.xlsx|FrozenColumns!panes"), "frozen 2,0");
  // Gnumeric reads an ODS freeze only when rows and columns are both frozen, and no
  // SpreadsheetML panes at all; the rest of the file is read as ever.
  EXPECT_EQ(Value(items, "features.ods|FrozenRow!panes"), "none");
  // Checked before the missing panes, so that "none" cannot come from a file that failed to load.
  EXPECT_EQ(Value(items, "features.xml|!error"), "<missing>");
  EXPECT_EQ(Value(items, "features.xml|FrozenB2!panes"), "none");
}

}  // namespace
}  // namespace kelvane
