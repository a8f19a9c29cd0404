// The formula tokenizer and the translations between A1, R1C1 and OpenFormula.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvane/formula/formula.h"

namespace kelvane {
namespace {

using Notation = TKFormulaNotation;

// Runs formulas through notation detection, the three translations, the tokenizer and the helpers
// that quote sheet names, extract a range address and rename sheets. Most of it is table-driven: a
// row holds an input and the exact text expected, and a loop or a parameterized test compares
// them. A TranslationCase gives one formula together with the cell that holds it, because relative
// references only have a meaning from a cell. Input that cannot be translated is expected back
// unchanged, so these tables also fix what happens on failure.
struct TranslationCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* formula;
  int32_t column;  // the cell that holds the formula, 0-based
  int32_t row;
  // None stands for two situations: a readable formula without references, which is still
  // translated, and text that cannot be read or translated, which comes back as it was. Prefixed
  // marks text that already names its notation, such as of:=, and every translation leaves that
  // alone.
  Notation notation;
  // Written without the leading equals sign, unlike the R1C1 text. When the input comes back
  // unchanged, its equals sign stays too.
  const char* a1;
  const char* r1c1;
  // References stand in brackets with a dot before the cell, and arguments are parted by
  // semicolons. A union turns from a comma into ~, an intersection from a space into !, and a row
  // break in an array constant from a semicolon into |. TRUE becomes the call TRUE().
  const char* openFormula;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside
// TranslationCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const TranslationCase& c, std::ostream* os) {
  *os << c.name;
}

class FormulaTranslation : public testing::TestWithParam<TranslationCase> {};

// The four checks do not stop the test, so one run shows each notation that differs. Every
// translation starts from the original formula and not from the result of another.
TEST_P(FormulaTranslation, IntoEveryNotation) {
  const TranslationCase& c = GetParam();
  EXPECT_EQ(DetectFormulaNotation(c.formula), c.notation);
  EXPECT_EQ(FormulaToA1(c.formula, c.column, c.row), c.a1);
  EXPECT_EQ(FormulaToR1C1(c.formula, c.column, c.row), c.r1c1);
  EXPECT_EQ(FormulaToOpenFormula(c.formula, c.column, c.row), c.openFormula);
}

// The cell decides the offsets. RangeA1 sits at column 1, row 12, which is B13: B3 is ten rows up,
// giving R[-10]C, and B12 one row up, giving R[-1]C. An A1 whole column such as B:B is spelled out
// as rows 1 to 1048576 in R1C1 and OpenFormula. OffTheSheetLeft sits at column 4, where RC[-5]
// would mean column -1, so the text comes back although its notation is still recognized as R1C1.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaTranslation,
    testing::Values(
        TranslationCase{"ProductMinusA1", "=B3*C3 - D3", 4, 2, Notation::A1, "B3*C3 - D3",
                        "=RC[-3]*RC[-2] - RC[-1]", "of:=[.B3]*[.C3] - [.D3]"},
        TranslationCase{"ProductMinusR1C1", "=RC[-3] * RC[-2] - RC[-1]", 4, 2, Notation::R1C1,
                        "B3 * C3 - D3", "=RC[-3] * RC[-2] - RC[-1]", "of:=[.B3] * [.C3] - [.D3]"},
        TranslationCase{"RangeA1", "=SUM(B3:B12)", 1, 12, Notation::A1, "SUM(B3:B12)",
                        "=SUM(R[-10]C:R[-1]C)", "of:=SUM([.B3:.B12])"},
        TranslationCase{"RangeAbsoluteRowsR1C1", "=SUM(R2C:R12C)", 3, 12, Notation::R1C1,
                        "SUM(D$2:D$12)", "=SUM(R2C:R12C)", "of:=SUM([.D$2:.D$12])"},
        TranslationCase{"AbsoluteAndMixed", "=$A$1+A$1+$A1", 2, 3, Notation::A1, "$A$1+A$1+$A1",
                        "=R1C1+R1C[-2]+R[-3]C1", "of:=[.$A$1]+[.A$1]+[.$A1]"},
        TranslationCase{"AbsoluteR1C1", "=R1C1+R[2]C[-1]", 1, 0, Notation::R1C1, "$A$1+A3",
                        "=R1C1+R[2]C[-1]", "of:=[.$A$1]+[.A3]"},
        TranslationCase{"WholeColumnsAndRowsA1", "=SUM(B:B)+SUM($2:$3)", 3, 4, Notation::A1,
                        "SUM(B:B)+SUM($2:$3)", "=SUM(R1C[-2]:R1048576C[-2])+SUM(R2C1:R3C16384)",
                        "of:=SUM([.B$1:.B$1048576])+SUM([.$A$2:.$XFD$3])"},
        TranslationCase{"WholeRowAndColumnR1C1", "=SUM(R[-1])+SUM(C2:C[1])", 0, 4, Notation::R1C1,
                        "SUM(4:4)+SUM($B:B)", "=SUM(R[-1])+SUM(C2:C[1])",
                        "of:=SUM([.$A4:.$XFD4])+SUM([.$B$1:.B$1048576])"},
        TranslationCase{"SheetQualified", "=SUM('My sheet'!A1:B2,Other!C3,'It''s'!$D$4)", 0, 0,
                        Notation::A1, "SUM('My sheet'!A1:B2,Other!C3,'It''s'!$D$4)",
                        "=SUM('My sheet'!RC:R[1]C[1],Other!R[2]C[2],'It''s'!R4C4)",
                        "of:=SUM([$'My sheet'.A1:.B2];[$Other.C3];[$'It''s'.$D$4])"},
        TranslationCase{"SheetQualifiedR1C1", "='Q1 & Q2'!R1C[1]*'Лист'!RC", 0, 1, Notation::R1C1,
                        "'Q1 & Q2'!B$1*'Лист'!A2", "='Q1 & Q2'!R1C[1]*'Лист'!RC",
                        "of:=[$'Q1 & Q2'.B$1]*[$'Лист'.A2]"},
        TranslationCase{"NestedFunctions", "=IF(AND(A1>0,B1<>\"\"),ROUND(A1/B1,2),-1)", 2, 0,
                        Notation::A1, "IF(AND(A1>0,B1<>\"\"),ROUND(A1/B1,2),-1)",
                        "=IF(AND(RC[-2]>0,RC[-1]<>\"\"),ROUND(RC[-2]/RC[-1],2),-1)",
                        "of:=IF(AND([.A1]>0;[.B1]<>\"\");ROUND([.A1]/[.B1];2);-1)"},
        TranslationCase{"StringsThatLookLikeReferences", "=\"B3 and \"\"RC[-1]\"\", \"&A1", 1, 0,
                        Notation::A1, "\"B3 and \"\"RC[-1]\"\", \"&A1",
                        "=\"B3 and \"\"RC[-1]\"\", \"&RC[-1]",
                        "of:=\"B3 and \"\"RC[-1]\"\", \"&[.A1]"},
        TranslationCase{"UnaryMinusAndPercent", "=-A1*50%+--B2^2", 0, 2, Notation::A1,
                        "-A1*50%+--B2^2", "=-R[-2]C*50%+--R[-1]C[1]^2", "of:=-[.A1]*50%+--[.B2]^2"},
        TranslationCase{"ErrorLiterals", "=IF(ISERROR(A1),#N/A,#DIV/0!)", 1, 0, Notation::A1,
                        "IF(ISERROR(A1),#N/A,#DIV/0!)", "=IF(ISERROR(RC[-1]),#N/A,#DIV/0!)",
                        "of:=IF(ISERROR([.A1]);#N/A;#DIV/0!)"},
        TranslationCase{"NoReferences", "=ROUND(2.5,0)+PI()*1e-3", 0, 0, Notation::None,
                        "ROUND(2.5,0)+PI()*1e-3", "=ROUND(2.5,0)+PI()*1e-3",
                        "of:=ROUND(2.5;0)+PI()*1e-3"},
        TranslationCase{"Booleans", "=IF(TRUE,1,false)", 0, 0, Notation::None, "IF(TRUE,1,false)",
                        "=IF(TRUE,1,false)", "of:=IF(TRUE();1;false())"},
        TranslationCase{"UnionAndIntersection", "=SUM((A1,B2))+SUM(A1:B2 B1:C3)", 0, 0,
                        Notation::A1, "SUM((A1,B2))+SUM(A1:B2 B1:C3)",
                        "=SUM((RC,R[1]C[1]))+SUM(RC:R[1]C[1] RC[1]:R[2]C[2])",
                        "of:=SUM(([.A1]~[.B2]))+SUM([.A1:.B2]![.B1:.C3])"},
        TranslationCase{"ArrayConstant", "=SUM({1,2;3,4})*A1", 1, 0, Notation::A1,
                        "SUM({1,2;3,4})*A1", "=SUM({1,2;3,4})*RC[-1]", "of:=SUM({1;2|3;4})*[.A1]"},
        TranslationCase{"NamesThatResembleReferences", "=LOG10(a1)+B3x+Tax_2024+XFE1", 0, 1,
                        Notation::A1, "LOG10(a1)+B3x+Tax_2024+XFE1",
                        "=LOG10(R[-1]C)+B3x+Tax_2024+XFE1", "of:=LOG10([.A1])+B3x+Tax_2024+XFE1"},
        TranslationCase{"LastCellOfTheSheet", "=XFD1048576", 0, 0, Notation::A1, "XFD1048576",
                        "=R[1048575]C[16383]", "of:=[.XFD1048576]"},
        TranslationCase{"LineBreaksKept", "=A1\r\n+\tB1", 2, 0, Notation::A1, "A1\r\n+\tB1",
                        "=RC[-2]\r\n+\tRC[-1]", "of:=[.A1]\r\n+\t[.B1]"},
        // References of both shapes: C3 and R2 are A1 cells; RC1 is R1C1 unless another
        // reference is A1 only.
        TranslationCase{"ColumnsCAndRAreA1", "=SUM(C3:C12)+R2", 2, 12, Notation::A1,
                        "SUM(C3:C12)+R2", "=SUM(R[-10]C:R[-1]C)+R[-11]C[15]",
                        "of:=SUM([.C3:.C12])+[.R2]"},
        TranslationCase{"CellOfBothShapesIsR1C1", "=RC1*5", 3, 3, Notation::R1C1, "$A4*5", "=RC1*5",
                        "of:=[.$A4]*5"},
        TranslationCase{"CellOfBothShapesBesideA1", "=RC1+C3", 3, 3, Notation::A1, "RC1+C3",
                        "=R[-3]C[467]+R[-1]C[-1]", "of:=[.RC1]+[.C3]"},
        TranslationCase{"AmbiguousInR1C1", "=RC1+R[1]C", 3, 3, Notation::R1C1, "$A4+D5",
                        "=RC1+R[1]C", "of:=[.$A4]+[.D5]"},
        TranslationCase{"Prefixed", "of:=[.B3]*2", 0, 0, Notation::Prefixed, "of:=[.B3]*2",
                        "of:=[.B3]*2", "of:=[.B3]*2"},
        TranslationCase{"PrefixedOther", "msoxl:=B3*2", 0, 0, Notation::Prefixed, "msoxl:=B3*2",
                        "msoxl:=B3*2", "msoxl:=B3*2"},
        // Text that cannot be read or translated comes back unchanged.
        TranslationCase{"MixedNotations", "=B3+RC[-1]", 2, 2, Notation::None, "=B3+RC[-1]",
                        "=B3+RC[-1]", "=B3+RC[-1]"},
        TranslationCase{"MixedNamesAndR1C1", "=B3+R2C3", 2, 2, Notation::None, "=B3+R2C3",
                        "=B3+R2C3", "=B3+R2C3"},
        TranslationCase{"UnclosedString", "=\"abc&A1", 0, 0, Notation::None, "=\"abc&A1",
                        "=\"abc&A1", "=\"abc&A1"},
        TranslationCase{"UnknownErrorLiteral", "=A1+#BAD!", 0, 0, Notation::None, "=A1+#BAD!",
                        "=A1+#BAD!", "=A1+#BAD!"},
        TranslationCase{"StructuredReference", "=SUM(Table1[Col])", 0, 0, Notation::None,
                        "=SUM(Table1[Col])", "=SUM(Table1[Col])", "=SUM(Table1[Col])"},
        TranslationCase{"OtherWorkbook", "=[Book.xls]Sheet1!A1", 0, 0, Notation::None,
                        "=[Book.xls]Sheet1!A1", "=[Book.xls]Sheet1!A1", "=[Book.xls]Sheet1!A1"},
        TranslationCase{"UnknownCharacter", "=A1 @ B1", 0, 0, Notation::None, "=A1 @ B1",
                        "=A1 @ B1", "=A1 @ B1"},
        TranslationCase{"ThreePartRange", "=SUM(A1:B2:C3)", 0, 0, Notation::None, "=SUM(A1:B2:C3)",
                        "=SUM(A1:B2:C3)", "=SUM(A1:B2:C3)"},
        TranslationCase{"OffTheSheetLeft", "=RC[-5]", 4, 0, Notation::R1C1, "=RC[-5]", "=RC[-5]",
                        "=RC[-5]"},
        TranslationCase{"OffTheSheetTop", "=R[-1]C", 0, 0, Notation::R1C1, "=R[-1]C", "=R[-1]C",
                        "=R[-1]C"},
        TranslationCase{"OpenFormulaWithoutPrefix", "=[.A1]*2", 0, 0, Notation::None, "=[.A1]*2",
                        "=[.A1]*2", "=[.A1]*2"},
        TranslationCase{"NoEqualsSign", "SUM(A1:A3)", 0, 0, Notation::None, "SUM(A1:A3)",
                        "SUM(A1:A3)", "SUM(A1:A3)"},
        TranslationCase{"OnlyEqualsSign", "= ", 0, 0, Notation::None, "= ", "= ", "= "},
        TranslationCase{"Empty", "", 0, 0, Notation::None, "", "", ""}),
    [](const testing::TestParamInfo<TranslationCase>& info) { return info.param.name; });

// A formula written in one notation and read back from the other gives the text again.
TEST(FormulaRoundTrip, ThroughTheOtherNotationGivesTheTextAgain) {
  // The formulas mix relative, absolute, sheet-qualified and intersecting references, and commas,
  // spaces and quotes have to survive both directions.
  for (const char* formula : {"=SUM(B3:B12)*$C$1", "=A1:B2 B1:C3", "=Sheet2!C3:C9+'A b'!$A$4",
                              "=IF(B1>=0,B1,-B1)&\"x\""}) {
    // Both directions must use the same cell, here F21. From there B3 becomes R[-18]C[-4], since 2
    // - 20 = -18 and 1 - 5 = -4, and the way back adds the same position again.
    const std::string r1c1 = FormulaToR1C1(formula, 5, 20);
    // FormulaToA1 drops the equals sign, so it is put back before comparing.
    EXPECT_EQ("=" + FormulaToA1(r1c1, 5, 20), formula) << r1c1;
  }
}

// Turns a token list into one line of text, each token as its kind followed by its source text in
// brackets, so that a whole split can be compared as a string. A failed read gives "unreadable",
// whatever tokens were gathered before the failure.
std::string Kinds(std::string_view expression, Notation notation) {
  std::vector<TKFormulaToken> tokens;
  if (!TokenizeFormula(expression, notation, tokens)) return "unreadable";
  std::string out;
  for (const TKFormulaToken& token : tokens) {
    // Indexed by the numeric value of the token kind, so the order must follow that enumeration. A
    // kind inserted in the middle would shift the labels after it, and one added at the end would
    // read past the array unless it gets a name here.
    static const char* const names[] = {"space", "number",     "string",     "error", "ref",
                                        "name",  "function",   "op",         "open",  "close",
                                        "sep",   "array-open", "array-close"};
    out += std::string(names[static_cast<int>(token.kind)]) + "[" + std::string(token.text) + "]";
  }
  return out;
}

// Expressions are passed without their equals sign. Blanks are kept as tokens, so the trailing
// space after SUM(B3:B12) appears, and a sign inside an exponent belongs to the number: 1.5e+3 is
// one token. A range with its sheet name is a single ref token too.
TEST(FormulaTokenizer, SplitsIntoTokensAsWritten) {
  struct Case {
    const char* expression;
    Notation notation;
    const char* kinds;
  };
  // The same text can split differently by notation, so the notation is part of each case. Where a
  // character or a letter after a number does not fit, the whole expression is refused rather than
  // split in part.
  for (const Case& c : {
           Case{"SUM(B3:B12) ", Notation::A1, "function[SUM]open[(]ref[B3:B12]close[)]space[ ]"},
           Case{"1.5e+3<>.5%", Notation::A1, "number[1.5e+3]op[<>]number[.5]op[%]"},
           Case{"\"a\"\"b\"&#NAME?", Notation::A1, "string[\"a\"\"b\"]op[&]error[#NAME?]"},
           Case{"'x''y'!A1<=Tab!B:C", Notation::A1, "ref['x''y'!A1]op[<=]ref[Tab!B:C]"},
           Case{"{1,2;3}", Notation::A1,
                "array-open[{]number[1]sep[,]number[2]sep[;]number[3]array-close[}]"},
           Case{"ROUND(RC[-1],R2C:R[+3]C)", Notation::R1C1,
                "function[ROUND]open[(]ref[RC[-1]]sep[,]ref[R2C:R[+3]C]close[)]"},
           // A1 reads an R1C1 reference as a name, R1C1 reads B3 as one.
           Case{"R2C3+B3", Notation::A1, "name[R2C3]op[+]ref[B3]"},
           Case{"R2C3+B3", Notation::R1C1, "ref[R2C3]op[+]name[B3]"},
           Case{"RC[-1]", Notation::A1, "unreadable"},
           Case{"1+2A", Notation::A1, "unreadable"},
           Case{"A1 ! B1", Notation::A1, "unreadable"},
       })
    EXPECT_EQ(Kinds(c.expression, c.notation), c.kinds) << c.expression;
}

// Looks inside the ref tokens, which the kind listing above shows only as text. The same row and
// column fields mean a position or an offset, depending on the notation and on whether the part is
// absolute.
TEST(FormulaTokenizer, ReferencePartsInBothNotations) {
  std::vector<TKFormulaToken> tokens;
  // Each end of the range carries its own absolute flags: $C7 fixes only the column and D$9 only
  // the row.
  ASSERT_TRUE(TokenizeFormula("$C7:D$9", Notation::A1, tokens));
  // A fatal check, because tokens[0] is read next.
  ASSERT_EQ(tokens.size(), 1u);
  const TKFormulaToken& a1 = tokens[0];
  EXPECT_TRUE(a1.range);
  EXPECT_FALSE(a1.hasSheet);
  EXPECT_TRUE(a1.first.columnAbsolute && !a1.first.rowAbsolute);
  // Positions are 0-based, so column C is 2 and row 7 is 6. In A1 notation a relative part also
  // holds its position, as the column of D$9 does with 3, and not a distance from some cell.
  EXPECT_EQ(a1.first.column, 2);
  EXPECT_EQ(a1.first.row, 6);
  EXPECT_TRUE(!a1.last.columnAbsolute && a1.last.rowAbsolute);
  EXPECT_EQ(a1.last.column, 3);
  EXPECT_EQ(a1.last.row, 8);

  // Clearing ends the life of the token that a1 refers to, so a1 must not be used from here on.
  tokens.clear();
  ASSERT_TRUE(TokenizeFormula("'My ''x'''!R[-2]C4", Notation::R1C1, tokens));
  ASSERT_EQ(tokens.size(), 1u);
  const TKFormulaToken& r1c1 = tokens[0];
  EXPECT_TRUE(r1c1.hasSheet);
  // The sheet name is decoded, with outer quotes removed and doubled ones made single, while the
  // prefix keeps the spelling of the formula, including the exclamation mark.
  EXPECT_EQ(r1c1.sheet, "My 'x'");
  EXPECT_EQ(r1c1.sheetPrefix, "'My ''x'''!");
  EXPECT_FALSE(r1c1.range);
  EXPECT_TRUE(r1c1.first.hasRow && !r1c1.first.rowAbsolute);
  // A relative R1C1 part holds the signed offset from its brackets, unlike a relative A1 part.
  EXPECT_EQ(r1c1.first.row, -2);
  EXPECT_TRUE(r1c1.first.hasColumn && r1c1.first.columnAbsolute);
  // An absolute R1C1 part is a 0-based position, so C4 gives 3.
  EXPECT_EQ(r1c1.first.column, 3);
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// A name stays bare when it is made of ASCII letters, digits and underscores and does not begin
// with a digit. A space, a hyphen, an apostrophe, a leading digit or a letter outside ASCII brings
// quotes, and an apostrophe inside is doubled.
TEST(FormulaSheetNames, PlainNamesStayAndOthersAreQuoted) {
  const struct {
    const char* name;
    const char* quoted;
  } cases[] = {{"Data", "Data"},        {"_x1", "_x1"},     {"My sheet", "'My sheet'"},
               {"Bob's", "'Bob''s'"},   {"2024", "'2024'"}, {"a-b", "'a-b'"},
               {"Ünïcode", "'Ünïcode'"}};
  for (const auto& c : cases)
    EXPECT_EQ(QuotedSheetName(c.name), c.quoted) << c.name;
}

// The address has no of:= prefix and no brackets, and a sheet name gets a dollar sign in front.
// Blanks around the reference do not matter, and R1C1 input is accepted. A whole column is closed
// to rows 1 and 1048576.
TEST(FormulaRangeAddress, OneReferenceGivesItsAddressAnythingElseNothing) {
  const struct {
    const char* formula;
    // Empty means that the formula is not exactly one reference: a number, a calculation, a
    // function call, a name, a union or an already prefixed formula.
    const char* address;
  } cases[] = {
      {"=Data!$A$2:$A$100", "$Data.$A$2:.$A$100"},
      {"='My sheet'!$A$1", "$'My sheet'.$A$1"},
      {"=B3", ".B3"},
      {"= Data!R1C1:R2C2 ", "$Data.$A$1:.$B$2"},
      {"=Data!$B:$B", "$Data.$B$1:.$B$1048576"},
      {"=0.2", ""},
      {"=A1+A2", ""},
      {"=SUM(A1:A3)", ""},
      {"=Rate", ""},
      {"=A1,B2", ""},
      {"of:=[.A1]", ""},
  };
  // No cell is passed in, so a relative A1 reference such as B3 simply keeps its own address.
  for (const auto& c : cases)
    EXPECT_EQ(OpenFormulaRangeAddress(c.formula), c.address) << c.formula;
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// Sheet names match without regard to case, so old, Old and OLD all hit one entry. Only the sheet
// prefix is replaced; the reference, its notation and the blanks around it stay as written.
TEST(RenameFormulaSheets, ReferencesFollowTheirSheetAndNothingElseChanges) {
  // The keys are built with SheetRenameKey, while the new names are given plain and unquoted.
  // Quotes are decided afresh for the new name: 'a:b' becomes a bare a_b, and a bare Old becomes
  // 'New name'.
  const TKSheetRenames renames = {{SheetRenameKey("a:b"), "a_b"},
                                  {SheetRenameKey("Old"), "New name"},
                                  {SheetRenameKey("R1"), "Plain"}};
  struct Case {
    const char* formula;
    const char* renamed;
  };
  const Case cases[] = {
      {"='a:b'!A1*2", "=a_b!A1*2"},
      {"=SUM(old!A1:B2, 'Old'!$C$3)", "=SUM('New name'!A1:B2, 'New name'!$C$3)"},
      {"=OLD!R1C1+OLD!R[1]C", "='New name'!R1C1+'New name'!R[1]C"},
      {"=Other!A1+A1", "=Other!A1+A1"},                   // another sheet, no sheet
      {"=\"Old!A1\"&'R1'!B:B", "=\"Old!A1\"&Plain!B:B"},  // text stays text
      {"of:=[$Old.A1]", "of:=[$Old.A1]"},                 // already in a format's notation
      {"=Old!A1&\"open", "=Old!A1&\"open"},               // unreadable: an open string
      {"Old!A1", "Old!A1"},                               // no formula
  };
  for (const Case& c : cases)
    EXPECT_EQ(RenameFormulaSheets(c.formula, renames), c.renamed) << c.formula;
  // With nothing to rename, the formula comes back as it is.
  EXPECT_EQ(RenameFormulaSheets("=Old!A1", {}), "=Old!A1");
}

}  // namespace
}  // namespace kelvane
