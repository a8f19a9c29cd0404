/*
 * Builds two sample workbooks, one per button, and writes each of them in four forms:
 * SpreadsheetML, an unpacked ODS folder, an ODS package and .xlsx. The constructor ties the
 * buttons to their handlers, and each handler works on a workbook of its own that lives only for
 * that click. A handler sizes the sheets and the style table first, fills sheet 0, copies it to
 * sheet 1 and then saves. Each save status goes through CheckSave, which counts failures in the
 * form and lets the next save run. The random generator also belongs to the form, so a second
 * click on the formula button continues the sequence instead of repeating it.
 */
#include "demo/unit1.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kelvane/kelvane.h"

namespace kelvane_demo {

using namespace kelvane;

namespace {

// Every save writes both sheets under their own names, as UTF-8 without a byte-order mark.
const std::vector<int32_t> kSheetIndexes{0, 1};
const std::vector<std::string> kNoSheetNames;
const std::string kCodePageName = "UTF-8";
const std::string kNoBOM;

// Styles 0 to 2, shared by both samples: a bold pale green title, a thin frame and the
// frame with bold centred text.
void SetUpTitleAndFrameStyles(TKStyles& styles) {
  // The caller must have set the style count to at least 3 before this runs; both handlers do so.
  TKStyle& title = styles.Items(0);
  title.Font().SetSize(20);
  title.Font().SetStyle(TFontStyles{fsBold});
  title.Font().SetName("Tahoma");
  title.SetBGColor(0xCCFFCC);
  title.SetCellPattern(KPSolid);
  title.Alignment().SetHorizontal(KHCenter);
  title.Alignment().SetVertical(KVCenter);
  title.Alignment().SetWrapText(true);

  TKStyle& frame = styles.Items(1);
  TKBorder& border = frame.Border();
  // Edge 0 is completed first because the loop copies it to edges 1 to 3; a later change to edge 0
  // would not reach them. Edges 4 and 5 are left as they were.
  border.Edge(0)->SetWeight(1);
  border.Edge(0)->SetLineStyle(KLContinuous);
  for (int32_t edge = 1; edge <= 3; ++edge)
    border.Edge(edge)->Assign(border.Edge(0));

  TKStyle& header = styles.Items(2);
  // The copy comes before the font and alignment settings, which it would otherwise overwrite.
  header.Assign(&frame);
  header.Font().SetStyle(TFontStyles{fsBold});
  header.Alignment().SetHorizontal(KHCenter);
}

}  // namespace

TForm1::TForm1() {
  // The form description.
  SetName("Form1");
  SetBounds(467, 252, 320, 240);
  SetCaption("Form1");
  // This lambda and the two click lambdas capture the form's address, so they are valid only while
  // the form lives at that address.
  SetOnCreate([this](TComponent* sender) { FormCreate(sender); });

  btnCreate.SetName("btnCreate");
  btnCreate.SetBounds(96, 120, 75, 25);
  btnCreate.SetCaption("btnCreate");
  btnCreate.SetOnClick([this](TComponent* sender) { btnCreateClick(sender); });

  btnFormula.SetName("btnFormula");
  btnFormula.SetBounds(104, 160, 75, 25);
  btnFormula.SetCaption("btnFormula");
  btnFormula.SetOnClick([this](TComponent* sender) { btnFormulaClick(sender); });
}

void TForm1::FormCreate(TComponent* /*sender*/) {}

// Status 0 means success. Any other value raises the count that main turns into the exit status,
// and since nothing is returned or thrown, the handler carries on with its next save.
void TForm1::CheckSave(const char* target, int status) {
  if (status == 0) return;
  ++failedSaves_;
  std::fprintf(stderr, "kelvane-demo: saving \"%s\" failed with status %d\n", target, status);
  std::fflush(stderr);
}

// The generator yields unsigned 32-bit values, so the remainder is never negative and the cast
// cannot overflow. Each call advances the state, so adding or dropping a call changes all numbers
// drawn after it.
int32_t TForm1::Random100() {
  return static_cast<int32_t>(random_() % 100);
}

void TForm1::btnCreateClick(TComponent* /*sender*/) {
  TKelvane workbook;
  const std::string crlf = "\r\n";
  const TTextConverter textConverter;

  workbook.Sheets().SetCount(2);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Тестовая таблица");

  TKStyles& styles = workbook.Styles();
  // Styles 0 to 2 are the shared ones, 3 to 5 differ in font, 6 is the thick coloured frame and 7
  // to 12 show one alignment each. The cells below refer to them by these numbers.
  styles.SetCount(13);
  SetUpTitleAndFrameStyles(styles);
  styles.Items(3).Font().SetSize(16);
  styles.Items(3).Font().SetName("Arial Black");
  styles.Items(4).Font().SetSize(18);
  styles.Items(4).Font().SetName("Arial");
  styles.Items(5).Font().SetSize(14);
  styles.Items(5).Font().SetName("Arial Black");

  TKStyle& thick = styles.Items(6);
  thick.Assign(&styles.Items(1));
  for (int32_t edge = 1; edge <= 4; ++edge)
    thick.Border().Edge(edge)->SetWeight(3);
  thick.Border().Edge(5)->SetWeight(2);
  // Colours are written as 0x00BBGGRR, so 0xFF is red, 0x8000 a medium green and 0xFFFF yellow.
  thick.Border().Edge(0)->SetColor(0xFF);
  thick.Border().Edge(5)->SetLineStyle(KLContinuous);
  thick.Border().Edge(5)->SetColor(0x8000);
  thick.SetBGColor(0xFFFF);
  thick.SetCellPattern(KPSolid);
  thick.Font().SetColor(0xFF);

  // Each of the six starts as the thin frame and then gets a single alignment: 7 to 9 horizontal,
  // 10 to 12 vertical. The alignment table further down computes its style numbers from this
  // order.
  for (int32_t i = 7; i <= 12; ++i)
    styles.Items(i).Assign(&styles.Items(1));
  styles.Items(7).Alignment().SetHorizontal(KHLeft);
  styles.Items(8).Alignment().SetHorizontal(KHCenter);
  styles.Items(9).Alignment().SetHorizontal(KHRight);
  styles.Items(10).Alignment().SetVertical(KVTop);
  styles.Items(11).Alignment().SetVertical(KVCenter);
  styles.Items(12).Alignment().SetVertical(KVBottom);

  // Sized before any cell is touched. Cells are addressed as column, then row, both from 0; the
  // ones used below reach column 12 and row 20.
  sheet.SetRowCount(50);
  sheet.SetColumnCount(20);

  TKCell* cell = sheet.Cell(0, 0);
  cell->SetCellStyle(3);
  cell->SetData("Пример использования kelvane");

  cell = sheet.Cell(0, 2);
  cell->SetCellStyle(4);
  cell->SetData(std::string("Домашняя страница: ") + kHomePageURL);
  cell->SetHRef(kHomePageURL);
  cell->SetHRefScreenTip("Клацните по ссылке" + crlf + "(текст всплывающей подсказки к ссылке)");
  // The corners are left, top, right, bottom and inclusive: this joins columns 0 to 10 of row 2,
  // and the text sits in the top left cell.
  sheet.MergeCells().AddRectXY(0, 2, 10, 2);

  cell = sheet.Cell(0, 3);
  cell->SetCellStyle(5);
  cell->SetData("Есть примечание!");
  cell->SetComment("Текст примечания 1");
  cell->SetCommentAuthor("Кто-то 1 оставил примечание");
  cell->SetShowComment(true);

  cell = sheet.Cell(10, 3);
  cell->SetCellStyle(5);
  cell->SetData("Тоже примечание!");
  cell->SetComment("Текст примечания 2");
  cell->SetCommentAuthor("Кто-то 2 оставил примечание");
  cell->SetShowComment(true);
  cell->SetAlwaysShowComment(true);

  // 160 points first, then 40 mm: the column ends at 113.38 points.
  sheet.SetColumnWidths(10, 160);
  sheet.Columns(10)->SetWidthMM(40);

  cell = sheet.Cell(2, 1);
  cell->SetCellStyle(0);
  cell->SetData("Какой-то заголовок");
  sheet.MergeCells().AddRectXY(2, 1, 12, 1);

  cell = sheet.Cell(0, 6);
  cell->SetData("Объединённая" + crlf + "ячейка!");
  cell->SetCellStyle(0);
  // Covers columns 0 to 3 and rows 6 to 14, a block of 4 by 9 cells.
  sheet.MergeCells().AddRectXY(0, 6, 3, 14);

  sheet.Cell(9, 6)->SetData("№ стиля");
  sheet.Cell(9, 6)->SetCellStyle(2);
  sheet.Cell(10, 6)->SetData("Пример стиля");
  sheet.Cell(10, 6)->SetCellStyle(2);

  for (int32_t i = 0; i <= 6; ++i) {
    // Every second row is used, so an empty row separates the samples and their frames do not
    // touch. For i = 3 the row is 14, the label starts with 3 and the cell beside it takes style
    // 3.
    const int32_t row = 8 + 2 * i;
    sheet.Cell(9, row)->SetData(std::to_string(i) + "-ой");
    sheet.Cell(10, row)->SetData("текст");
    sheet.Cell(10, row)->SetCellStyle(i);
  }

  sheet.Columns(5)->SetWidthMM(30);
  sheet.Columns(6)->SetWidthMM(30);

  sheet.Cell(5, 5)->SetData("Выравнивание");
  sheet.MergeCells().AddRectXY(5, 5, 6, 5);

  sheet.Cell(5, 6)->SetData("Горизонталь");
  sheet.Cell(5, 6)->SetCellStyle(2);
  sheet.Cell(6, 6)->SetData("Вертикаль");
  sheet.Cell(6, 6)->SetCellStyle(2);

  for (int32_t column = 5; column <= 6; ++column) {
    for (int32_t row = 7; row <= 9; ++row)
      sheet.Cell(column, row)->SetData("text");
  }
  for (int32_t row = 7; row <= 9; ++row) {
    // The row number doubles as the style number: row 7 takes style 7 (left) here and style 10
    // (top) in the next column, row 9 takes 9 (right) and 12 (bottom). Moving the table to other
    // rows would select other styles.
    sheet.Cell(5, row)->SetCellStyle(row);
    sheet.Cell(6, row)->SetCellStyle(row + 3);
    // The extra height makes the difference between top, centre and bottom visible.
    sheet.Rows(row)->SetHeightMM(14);
  }

  TKSheet& copy = *workbook.Sheets().Sheet(1);
  // Copied only once sheet 0 is complete, since later changes to it would not show up here. The
  // name is set afterwards so that the two sheets end up with different ones.
  copy.Assign(&sheet);
  copy.SetName("Тестовая таблица (копия)");

  CheckSave("save_test.xml",
            SaveSpreadsheetMLToFile(workbook, "save_test.xml", kSheetIndexes, kNoSheetNames,
                                    textConverter, kCodePageName, kNoBOM));
  ForceDirectories(kODSFolder);
  CheckSave(kODSFolder, SaveODSToFolder(workbook, kODSFolder, kSheetIndexes, kNoSheetNames,
                                        textConverter, kCodePageName, kNoBOM));
  CheckSave("save_test.ods", SaveODSToFile(workbook, "save_test.ods", kSheetIndexes, kNoSheetNames,
                                           textConverter, kCodePageName, kNoBOM));
  CheckSave("save_test.xlsx", SaveXLSXToFile(workbook, "save_test.xlsx", kSheetIndexes,
                                             kNoSheetNames, textConverter, kCodePageName, kNoBOM));
}

// Row 0 holds the title, row 1 the headings, rows 2 to 11 the data and row 12 the totals; column 4
// is the formula column. The sheet is copied between entering the numbers and entering the
// formulas, and the computed results are then written to both sheets.
void TForm1::btnFormulaClick(TComponent* /*sender*/) {
  TKelvane workbook;
  const TTextConverter textConverter;

  workbook.Sheets().SetCount(2);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Формулы (ODF)");

  workbook.Styles().SetCount(3);
  SetUpTitleAndFrameStyles(workbook.Styles());

  sheet.SetRowCount(50);
  sheet.SetColumnCount(20);

  sheet.Cell(0, 0)->SetCellStyle(0);
  sheet.Cell(0, 0)->SetData("Пример использования формул в kelvane");
  sheet.MergeCells().AddRectXY(0, 0, 10, 0);

  for (int32_t column = 0; column <= 4; ++column) {
    sheet.Cell(column, 1)->SetCellStyle(2);
    sheet.Cell(column, 12)->SetCellStyle(2);
  }

  sheet.Cell(0, 1)->SetData("№");
  for (int32_t column = 1; column <= 3; ++column) {
    sheet.Cell(column, 1)->SetData("Value " + std::to_string(column));
  }
  sheet.Cell(4, 1)->SetData("Formula");
  sheet.Cell(0, 12)->SetData("Total");

  // Indexed by the grid's own coordinates, so rows 0 and 1 and column 0 stay unused and no offset
  // is needed; the last data row, 11, sets the size of 12.
  std::array<std::array<int32_t, 5>, 12> numbers{};  // [row][column] of the grid
  for (int32_t row = 2; row <= 11; ++row) {
    sheet.Cell(0, row)->SetData(std::to_string(row));
    sheet.Cell(0, row)->SetCellStyle(1);
    for (int32_t column = 1; column <= 4; ++column) {
      TKCell* cell = sheet.Cell(column, row);
      // Column 4 draws a number too, although the formula's result replaces its text later;
      // without that draw the following rows would get different numbers.
      numbers[row][column] = Random100();
      cell->SetData(std::to_string(numbers[row][column]));
      cell->SetCellStyle(1);
      cell->SetCellType(KLNumber);
    }
  }

  TKSheet& copy = *workbook.Sheets().Sheet(1);
  // Taken before any formula is set, because each sheet gets its formulas in its own notation,
  // while texts, styles and cell types are the same in both.
  copy.Assign(&sheet);
  copy.SetName("Формулы (Excel XML)");

  // Sheet 0 in A1 notation, sheet 1 in R1C1 notation; the cells keep their numbers.
  for (int32_t row = 2; row <= 11; ++row) {
    // A1 notation counts rows from 1, so grid row 2 gives "=B3*C3 - D3".
    const std::string n = std::to_string(row + 1);
    sheet.Cell(4, row)->SetFormula("=B" + n + "*C" + n + " - D" + n);
  }
  for (int32_t column = 1; column <= 4; ++column) {
    const std::string letters = ColumnLetters(column, true);
    // Data rows 2 to 11 are rows 3 to 12 in A1 notation; column 1 gets "=SUM(B3:B12)".
    sheet.Cell(column, 12)->SetFormula("=SUM(" + letters + "3:" + letters + "12)");
  }
  // The offsets are relative to the formula's own cell: from column E, -3, -2 and -1 lead to B, C
  // and D, so one text serves every row.
  for (int32_t row = 2; row <= 11; ++row)
    copy.Cell(4, row)->SetFormula("=RC[-3] * RC[-2] - RC[-1]");
  for (int32_t column = 1; column <= 4; ++column) {
    // Rows here are absolute and count from 1, and C without a number means the formula's own
    // column. The range takes in the heading in row 2, whose text adds nothing to a SUM.
    copy.Cell(column, 12)->SetFormula("=SUM(R2C:R12C)");
  }

  // Each formula cell holds the result of its formula, E = B * C - D and the column sums,
  // for the readers that show the stored result instead of computing it.
  std::array<int64_t, 5> totals{};
  for (int32_t row = 2; row <= 11; ++row) {
    // Mirrors the formula with the stored numbers: 7, 8 and 5 give 51. Inputs of 0 to 99 keep the
    // result between -99 and 9801.
    const int64_t result = int64_t{numbers[row][1]} * numbers[row][2] - numbers[row][3];
    for (TKSheet* target : {&sheet, &copy})
      target->Cell(4, row)->SetData(std::to_string(result));
    for (int32_t column = 1; column <= 3; ++column)
      totals[column] += numbers[row][column];
    // The total of column 4 adds up the results, not the random numbers kept in numbers[row][4].
    totals[4] += result;
  }
  for (int32_t column = 1; column <= 4; ++column) {
    for (TKSheet* target : {&sheet, &copy}) {
      target->Cell(column, 12)->SetData(std::to_string(totals[column]));
      // The data cells became numbers when they were filled, before the copy; the total cells have
      // had no type set until now, so it is set on both sheets.
      target->Cell(column, 12)->SetCellType(KLNumber);
    }
  }

  CheckSave("excelxml_formula.xml",
            SaveSpreadsheetMLToFile(workbook, "excelxml_formula.xml", kSheetIndexes, kNoSheetNames,
                                    textConverter, kCodePageName, kNoBOM));
  // Both samples unpack into this same folder, so after a batch run, where this handler comes
  // second, its parts are the ones written last.
  ForceDirectories(kODSFolder);
  CheckSave(kODSFolder, SaveODSToFolder(workbook, kODSFolder, kSheetIndexes, kNoSheetNames,
                                        textConverter, kCodePageName, kNoBOM));
  CheckSave("ods_formula.ods", SaveODSToFile(workbook, "ods_formula.ods", kSheetIndexes,
                                             kNoSheetNames, textConverter, kCodePageName, kNoBOM));
  CheckSave("excelxml_formula.xlsx",
            SaveXLSXToFile(workbook, "excelxml_formula.xlsx", kSheetIndexes, kNoSheetNames,
                           textConverter, kCodePageName, kNoBOM));
}

}  // namespace kelvane_demo
