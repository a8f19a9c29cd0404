// Number formats as data styles, date cells, and marked-up text as spans of text styles.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kelvane/ods/detail/odsformats.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using odstest::ContentOf;
using odstest::StylesOf;

// Without line breaks and indentation.
std::string Flat(const std::string& xml) {
  // Drops each CR LF pair together with the run of spaces after it, so "<a>\r\n  <b/>" becomes
  // "<a><b/>". A lone line feed, or spaces not preceded by a break, are kept, so expected strings
  // can still check spaces inside text.
  std::string out;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    // At the last character compare sees one character instead of two and reports a difference, so
    // the lookahead never reads past the end.
    if (xml.compare(i, 2, "\r\n") == 0) {
      i += 2;
      while (i < xml.size() && xml[i] == ' ')
        ++i;
      // The inner loop stops on the first character to keep; stepping back lets the outer loop's
      // increment land on it rather than skip it.
      --i;
    } else {
      out.push_back(xml[i]);
    }
  }
  return out;
}

// What WriteODSDataStyle writes for code under the name N1; "none" when it writes nothing.
std::string DataStyleOf(const std::string& code) {
  TMemoryStream stream;
  bool written = false;
  {
    // The inner scope ends the writer's life before the stream is read, so nothing it still holds
    // can be missing from the bytes compared below.
    TKsspXMLWriter writer;
    writer.SetTabLength(1);
    writer.StartToStream(&stream);
    written = WriteODSDataStyle(writer, "N1", code);
    writer.Finish();
  }
  const std::string xml = Flat(std::string(stream.Bytes()));
  // The return value and the output must agree: a refusal that leaves half a style behind fails
  // here, and so does a success that wrote nothing. Without this check, the "none" returned below
  // would hide partial output.
  EXPECT_EQ(written, !xml.empty()) << code;
  return written ? xml : "none";
}

// The element whose start tag begins with open, up to its end tag, flattened.
std::string ElementOf(const std::string& xml, const std::string& open, const std::string& close) {
  // Flattening here lets callers pass raw or already flattened XML; a second pass over text
  // without CR LF changes nothing.
  const std::string flat = Flat(xml);
  const std::size_t begin = flat.find(open);
  if (begin == std::string::npos) return "";
  // The search takes the first end tag after the start, so this suits elements that don't nest in
  // their own kind. A self-closing element would run on to the end tag of a later one.
  const std::size_t end = flat.find(close, begin);
  // With the start at 10 and a 14-character end tag at 30 the length is 30 + 14 - 10 = 34. If the
  // end tag is missing, npos as the length returns the rest of the text, which then shows up in
  // the failure message.
  return flat.substr(begin, end == std::string::npos ? end : end + close.size() - begin);
}

// Shared by the expected values whose root is a plain number style; percentage, currency, text,
// date and time styles spell out their own start tag.
const std::string kNumberOpen = "<number:number-style style:name=\"N1\">";

// Codes with a single section. The expected strings are compared whole, so attribute order and the
// absence of extra attributes are checked too.
TEST(ODSDataStyle, FormatCodesBecomeDataStyles) {
  // The comma between digits turns on grouping, while the one at the end scales by 1000: under
  // "#,##0.0," the value 1234567 shows as 1,234.6. "# ?/?" has an integer part with zero required
  // digits, but "?/16" has none, so that attribute is absent and the denominator is fixed at 16.
  // General followed by quoted text needs a style of its own, with no decimal-places attribute,
  // although General alone writes nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"0.00", kNumberOpen +
                   "<number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/>"
                   "</number:number-style>"},
      {"#,##0", kNumberOpen +
                    "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\""
                    " number:grouping=\"true\"/></number:number-style>"},
      {"#,##0.0,",
       kNumberOpen +
           "<number:number number:decimal-places=\"1\" number:min-integer-digits=\"1\""
           " number:grouping=\"true\" number:display-factor=\"1000\"/></number:number-style>"},
      {"0.0%",
       "<number:percentage-style style:name=\"N1\"><number:number number:decimal-places=\"1\""
       " number:min-integer-digits=\"1\"/><number:text>%</number:text>"
       "</number:percentage-style>"},
      {"0.00E+00",
       kNumberOpen +
           "<number:scientific-number number:decimal-places=\"2\" number:min-integer-digits=\"1\""
           " number:min-exponent-digits=\"2\"/></number:number-style>"},
      {"# ?/?",
       kNumberOpen +
           "<number:fraction number:min-integer-digits=\"0\" number:min-numerator-digits=\"1\""
           " number:min-denominator-digits=\"1\"/></number:number-style>"},
      {"?/16",
       kNumberOpen +
           "<number:fraction number:min-numerator-digits=\"1\" number:min-denominator-digits=\"2\""
           " number:denominator-value=\"16\"/></number:number-style>"},
      {"\"Total: \"0\" <kg> & co\"",
       kNumberOpen +
           "<number:text>Total: </number:text><number:number number:decimal-places=\"0\""
           " number:min-integer-digits=\"1\"/><number:text> &lt;kg&gt; &amp; co</number:text>"
           "</number:number-style>"},
      {"[$\xE2\x82\xAC-407] #,##0.00",
       "<number:currency-style style:name=\"N1\"><number:currency-symbol>\xE2\x82\xAC"
       "</number:currency-symbol><number:text> </number:text><number:number"
       " number:decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
       "</number:currency-style>"},
      {"@", "<number:text-style style:name=\"N1\"><number:text-content/></number:text-style>"},
      {"General\" pcs\"",
       kNumberOpen +
           "<number:number number:min-integer-digits=\"1\"/><number:text> pcs</number:text>"
           "</number:number-style>"},
      {"[Blue]0",
       kNumberOpen +
           "<style:text-properties fo:color=\"#0000FF\"/><number:number"
           " number:decimal-places=\"0\" number:min-integer-digits=\"1\"/></number:number-style>"},
  };
  // The code is added to the message because the rows share one assertion, and the two XML strings
  // alone would not say which row failed.
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(DataStyleOf(code), expected) << code;
}

// Sections become volatile styles that the main style applies by condition; the last
// numeric section (or the text section) is the main style.
TEST(ODSDataStyle, SectionsBecomeConditionalMaps) {
  // What a plain "0" section becomes, reused wherever a section or its number part is just that.
  const std::string integer =
      "<number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\"/>";
  // The default conditions depend on the number of sections. With two, the first takes value()>=0
  // and the negatives fall to the main style, whose minus sign is literal text. With three, the
  // first two take >0 and <0, and zero is left for the main style. When a text section is the main
  // style, zero needs a map as well, and an empty section still gets an empty style so that zero
  // shows nothing. Bracketed conditions replace the defaults: 2500 shows "many", -2 shows "few"
  // and 5 shows "5".
  const std::pair<std::string, std::string> cases[] = {
      {"0;[Red]-0",
       "<number:number-style style:name=\"N1P0\" style:volatile=\"true\">" + integer +
           "</number:number-style>" + kNumberOpen +
           "<style:text-properties fo:color=\"#FF0000\"/><number:text>-</number:text>" + integer +
           "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N1P0\"/>"
           "</number:number-style>"},
      {"0;(0);\"zero\"",
       "<number:number-style style:name=\"N1P0\" style:volatile=\"true\">" + integer +
           "</number:number-style><number:number-style style:name=\"N1P1\""
           " style:volatile=\"true\"><number:text>(</number:text>" +
           integer + "<number:text>)</number:text></number:number-style>" + kNumberOpen +
           "<number:text>zero</number:text>"
           "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"N1P0\"/>"
           "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"N1P1\"/>"
           "</number:number-style>"},
      {"0;0;;@", "<number:number-style style:name=\"N1P0\" style:volatile=\"true\">" + integer +
                     "</number:number-style><number:number-style style:name=\"N1P1\""
                     " style:volatile=\"true\">" +
                     integer +
                     "</number:number-style><number:number-style style:name=\"N1P2\""
                     " style:volatile=\"true\"></number:number-style>"
                     "<number:text-style style:name=\"N1\"><number:text-content/>"
                     "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"N1P0\"/>"
                     "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"N1P1\"/>"
                     "<style:map style:condition=\"value()=0\" style:apply-style-name=\"N1P2\"/>"
                     "</number:text-style>"},
      // One numeric section covers every number: the text section is left out.
      {"0.0;@", kNumberOpen +
                    "<number:number number:decimal-places=\"1\" number:min-integer-digits=\"1\"/>"
                    "</number:number-style>"},
      {"[>=1000]\"many\";[<=-1.5]\"few\";0",
       "<number:number-style style:name=\"N1P0\" style:volatile=\"true\"><number:text>many"
       "</number:text></number:number-style><number:number-style style:name=\"N1P1\""
       " style:volatile=\"true\"><number:text>few</number:text></number:number-style>" +
           kNumberOpen + integer +
           "<style:map style:condition=\"value()&gt;=1000\" style:apply-style-name=\"N1P0\"/>"
           "<style:map style:condition=\"value()&lt;=-1.5\" style:apply-style-name=\"N1P1\"/>"
           "</number:number-style>"},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(DataStyleOf(code), expected) << code;
}

// The root element depends on the parts found: a code with a day, month or year gives a date style
// even when it also has a time, and one with time parts alone gives a time style.
TEST(ODSDataStyle, DateAndTimeCodesBecomeDateAndTimeStyles) {
  // The letter m is read by its neighbours: after hours or before seconds it means minutes,
  // otherwise the month, and "d-mmm h:mm" has both. Doubled letters give the long form; "mmm" is
  // textual and "mmmm" textual and long. The brackets in "[h]:mm" turn truncation off, so 30 hours
  // show as 30:00 rather than 6:00.
  const std::pair<std::string, std::string> cases[] = {
      {"yyyy-mm-dd",
       "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/>"
       "<number:text>-</number:text><number:month number:style=\"long\"/>"
       "<number:text>-</number:text><number:day number:style=\"long\"/></number:date-style>"},
      {"dddd, d mmmm yy",
       "<number:date-style style:name=\"N1\"><number:day-of-week number:style=\"long\"/>"
       "<number:text>, </number:text><number:day/><number:text> </number:text><number:month"
       " number:style=\"long\" number:textual=\"true\"/><number:text> </number:text>"
       "<number:year/></number:date-style>"},
      {"d-mmm h:mm",
       "<number:date-style style:name=\"N1\"><number:day/><number:text>-</number:text>"
       "<number:month number:textual=\"true\"/><number:text> </number:text><number:hours/>"
       "<number:text>:</number:text><number:minutes number:style=\"long\"/>"
       "</number:date-style>"},
      {"hh:mm:ss",
       "<number:time-style style:name=\"N1\"><number:hours number:style=\"long\"/>"
       "<number:text>:</number:text><number:minutes number:style=\"long\"/>"
       "<number:text>:</number:text><number:seconds number:style=\"long\"/>"
       "</number:time-style>"},
      {"[h]:mm",
       "<number:time-style style:name=\"N1\" number:truncate-on-overflow=\"false\">"
       "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
       "</number:time-style>"},
      {"h:mm AM/PM",
       "<number:time-style style:name=\"N1\"><number:hours/><number:text>:</number:text>"
       "<number:minutes number:style=\"long\"/><number:text> </number:text><number:am-pm/>"
       "</number:time-style>"},
      {"mm:ss.00",
       "<number:time-style style:name=\"N1\"><number:minutes number:style=\"long\"/>"
       "<number:text>:</number:text><number:seconds number:style=\"long\""
       " number:decimal-places=\"2\"/></number:time-style>"},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(DataStyleOf(code), expected) << code;
}

// The default format and codes that cannot be rendered faithfully write nothing: the cell
// keeps the default format rather than get a wrong or invalid one.
TEST(ODSDataStyle, GeneralAndUntranslatableCodesWriteNothing) {
  // The first two are the default format. The others hold a bare letter, digits split in two by
  // text, a bracketed modifier, a quote that is never closed, and plain words. DataStyleOf also
  // checks that none of them leaves partial output.
  for (const std::string code : {"", "General", "x0", "0 \"a\" 0", "[DBNum1]0", "\"open", "Yes/No"})
    EXPECT_EQ(DataStyleOf(code), "none") << code;
}

// Gives the workbook a single one-row sheet and returns the same object, not a copy. Callers
// address cells from column 0 to columns - 1 in row 0.
TKelvane& OneSheet(TKelvane& workbook, int32_t columns) {
  workbook.Sheets().SetCount(1);
  workbook.Sheets().Sheet(0)->SetColumnCount(columns);
  workbook.Sheets().Sheet(0)->SetRowCount(1);
  return workbook;
}

// Cell style i is written as "ce" plus i, while data styles are numbered by distinct translatable
// code. The four formats here therefore need just N1 and N2.
TEST(ODSDataStyle, CellStylesNameTheirDataStyles) {
  TKelvane workbook;
  OneSheet(workbook, 1);
  workbook.Styles().SetCount(4);
  workbook.Styles().Items(0).SetNumberFormat("0.00");
  workbook.Styles().Items(1).SetNumberFormat("x0");  // untranslatable
  workbook.Styles().Items(2).SetNumberFormat("0.00");
  workbook.Styles().Items(3).SetNumberFormat("yyyy-mm-dd");
  const std::string content = Flat(ContentOf(workbook));
  EXPECT_NE(content.find("<style:style style:name=\"ce0\" style:family=\"table-cell\""
                         " style:data-style-name=\"N1\">"),
            std::string::npos);
  // The ">" directly after the family shows that no data style is named. With no default format
  // set, a code that can't be translated simply leaves the attribute out.
  EXPECT_NE(content.find("<style:style style:name=\"ce1\" style:family=\"table-cell\">"),
            std::string::npos);
  // Equal codes share one data style.
  EXPECT_NE(content.find("<style:style style:name=\"ce2\" style:family=\"table-cell\""
                         " style:data-style-name=\"N1\">"),
            std::string::npos);
  // The date format gets N2, not N3: neither the refused "x0" nor the repeated "0.00" used up a
  // number.
  EXPECT_NE(content.find("<style:style style:name=\"ce3\" style:family=\"table-cell\""
                         " style:data-style-name=\"N2\">"),
            std::string::npos);
  EXPECT_NE(content.find("<number:date-style style:name=\"N2\">"), std::string::npos);
  EXPECT_EQ(content.find("style:name=\"N3\""), std::string::npos);
  // The data styles come before the cell styles that name them.
  EXPECT_LT(content.find("style:name=\"N1\""), content.find("style:name=\"ce0\""));
}

// The default style's format goes to styles.xml under the name N0, apart from the numbers in
// content.xml, which start at N1.
TEST(ODSDataStyle, DefaultStyleFormatIsInStylesXml) {
  TKelvane workbook;
  OneSheet(workbook, 1);
  // The baseline: with no format set, styles.xml mentions no data style at all, so the matches
  // below come from the format set on the next line.
  EXPECT_EQ(StylesOf(workbook).find("data-style"), std::string::npos);
  workbook.Styles().DefaultStyle().SetNumberFormat("#,##0.00");
  const std::string styles = Flat(StylesOf(workbook));
  // The data style has to be the first child of office:styles, ahead of the Default cell style
  // that refers to it.
  EXPECT_NE(styles.find("<office:styles><number:number-style style:name=\"N0\">"),
            std::string::npos)
      << styles;
  EXPECT_NE(styles.find("<style:style style:name=\"Default\" style:family=\"table-cell\""
                        " style:data-style-name=\"N0\">"),
            std::string::npos)
      << styles;
  // Cell styles without a format of their own show the general format, not the default
  // style's, which readers would take for theirs.
  workbook.Styles().SetCount(3);  // new styles copy the default style
  // The three cases are an explicit General, a code that can't be translated and a format of its
  // own. The first two must name Ngeneral, because leaving the name out would now let the default
  // "#,##0.00" show through.
  workbook.Styles().Items(0).SetNumberFormat("General");
  workbook.Styles().Items(1).SetNumberFormat("0.0 B");
  workbook.Styles().Items(2).SetNumberFormat("0%");
  const std::string content = Flat(ContentOf(workbook));
  EXPECT_NE(content.find("<number:number-style style:name=\"Ngeneral\"><number:number"
                         " number:min-integer-digits=\"1\"/></number:number-style>"),
            std::string::npos)
      << content;
  // The fragments start inside the style:name attribute. The percentage format still gets N1, so
  // Ngeneral takes no number from the sequence.
  for (const char* style : {"ce0\" style:family=\"table-cell\" style:data-style-name=\"Ngeneral\"",
                            "ce1\" style:family=\"table-cell\" style:data-style-name=\"Ngeneral\"",
                            "ce2\" style:family=\"table-cell\" style:data-style-name=\"N1\""})
    EXPECT_NE(content.find(style), std::string::npos) << style;
}

// A one-row sheet of the given cells, with the content.xml it gives.
std::string ContentOfCells(const std::vector<std::function<void(TKelvane&, TKCell&)>>& cells,
                           int32_t styleCount = 0) {
  // Each function fills one cell, its position in the list being the column. The workbook is
  // passed along so that a function can set up the styles its cell uses.
  TKelvane workbook;
  OneSheet(workbook, static_cast<int32_t>(cells.size()));
  // The styles must exist before the functions run, since these reach for Items(0) and Items(1)
  // directly.
  workbook.Styles().SetCount(styleCount);
  for (std::size_t c = 0; c < cells.size(); ++c)
    cells[c](workbook, *workbook.Sheets().Sheet(0)->Cell(static_cast<int32_t>(c), 0));
  return Flat(ContentOf(workbook));
}

// A date cell needs a style that shows dates. Its own is kept if it does; otherwise a derived
// style takes its place, chosen by whether the data has a time and which cell style, if any, it
// starts from.
TEST(ODSDateCells, DateCellsShowADateWhateverTheirStyle) {
  const std::string content = ContentOfCells(
      {
          [](TKelvane& w, TKCell& cell) {  // the style shows a date: used as it is
            w.Styles().Items(0).SetNumberFormat("d.m.yyyy");
            cell.SetCellStyle(0);
            cell.SetCellType(KLDateTime);
            cell.SetData("2026-12-21T08:30:00");
          },
          [](TKelvane& w, TKCell& cell) {  // a number format: a copy that shows the date
            // Bold is set beside the number format so that the copy can be told from a fresh date
            // style: the format must be replaced and the weight kept.
            w.Styles().Items(1).SetNumberFormat("0.00");
            w.Styles().Items(1).Font().SetStyle(TFontStyles{fsBold});
            cell.SetCellStyle(1);
            cell.SetCellType(KLDateTime);
            cell.SetData("2026-12-21 08:30");
          },
          [](TKelvane&, TKCell& cell) {  // no style: the default style's copy
            cell.SetCellType(KLDateTime);
            cell.SetData("1899-12-30");
          },
          [](TKelvane&, TKCell& cell) {  // a second date-only cell shares that copy
            cell.SetCellType(KLDateTime);
            cell.SetData("2000-02-29");
          },
      },
      2);
  EXPECT_NE(content.find("<table:table-cell table:style-name=\"ce0\" table:protected=\"true\""
                         " office:date-value=\"2026-12-21T08:30:00\" office:value-type=\"date\">"),
            std::string::npos);
  // The derived name ends in the index of the cell style copied, here 1. The value is normalised
  // too: the space becomes T and the missing seconds become 00.
  EXPECT_NE(content.find("<table:table-cell table:style-name=\"cdatetime1\""
                         " table:protected=\"true\" office:date-value=\"2026-12-21T08:30:00\""
                         " office:value-type=\"date\">"),
            std::string::npos);
  EXPECT_NE(content.find("table:style-name=\"cdate\" table:protected=\"true\""
                         " office:date-value=\"1899-12-30\""),
            std::string::npos);
  EXPECT_NE(content.find("table:style-name=\"cdate\" table:protected=\"true\""
                         " office:date-value=\"2000-02-29\""),
            std::string::npos);
  // The copy keeps the cell style's properties and shows date and time.
  const std::string copy =
      ElementOf(content, "<style:style style:name=\"cdatetime1\"", "</style:style>");
  EXPECT_NE(copy.find("style:data-style-name=\"Ndatetime\""), std::string::npos) << copy;
  EXPECT_NE(copy.find("fo:font-weight=\"bold\""), std::string::npos) << copy;
  // The self-closing tag shows that the copy for cells without a style sets no properties of its
  // own: it inherits from Default and adds the date format.
  EXPECT_NE(content.find("<style:style style:name=\"cdate\" style:family=\"table-cell\""
                         " style:parent-style-name=\"Default\" style:data-style-name=\"Ndate\"/>"),
            std::string::npos);
  EXPECT_NE(content.find("<number:date-style style:name=\"Ndatetime\">"), std::string::npos);
}

// Dates are checked against the calendar and not just for their shape, because a refused value
// must not end up as an office:date-value.
TEST(ODSDateCells, OnlyRealDatesBecomeDateValues) {
  // Missing seconds are filled in and a fraction is kept as written. 2024 is a leap year, but 1900
  // is not, being divisible by 100 and not by 400. Hour 24, minute 60, a zone suffix, a dot
  // without digits, year 0, single-digit months and a bare serial number are refused.
  const std::pair<std::string, std::string> cases[] = {
      {"2026-01-02", "2026-01-02"},
      {"2026-01-02T03:04", "2026-01-02T03:04:00"},
      {"2026-01-02 03:04:05", "2026-01-02T03:04:05"},
      {"2026-01-02T03:04:05.250", "2026-01-02T03:04:05.250"},
      {"2024-02-29", "2024-02-29"},
      {"", "no date"},
      {"2026-1-2", "no date"},
      {"2026-13-01", "no date"},
      {"2026-04-31", "no date"},
      {"1900-02-29", "no date"},
      {"2026-01-02T24:00", "no date"},
      {"2026-01-02T10:60", "no date"},
      {"2026-01-02T10:00:00Z", "no date"},
      {"2026-01-02T10:00:00.", "no date"},
      {"2026-01-02x", "no date"},
      {"0000-01-01", "no date"},
      {"45000", "no date"},
  };
  for (const auto& [data, expected] : cases) {
    std::string value;
    bool hasTime = false;
    // The call is the condition of the conditional expression, so it has finished filling value
    // before value is read. On refusal the output is ignored, and the test makes no demand on what
    // is left in it.
    EXPECT_EQ(ODSDateValue(data, value, hasTime) ? value : "no date", expected) << data;
    if (expected != "no date") {
      // A date alone takes exactly 10 characters, so longer accepted data must have a time:
      // "2026-01-02T03:04" has 16.
      EXPECT_EQ(hasTime, data.size() > 10) << data;
    }
  }
}

// Each text style named has the property given beside it, and the name unused is no style.
template <std::size_t N>
void ExpectTextStyles(const std::string& content,
                      const std::pair<std::string, std::string> (&styles)[N],
                      const std::string& unused) {
  // A missing style fails as well: ElementOf then returns an empty string, in which the property
  // can't be found.
  for (const auto& [name, property] : styles) {
    const std::string style =
        ElementOf(content, "<style:style style:name=\"" + name + "\" style:family=\"text\">",
                  "</style:style>");
    EXPECT_NE(style.find(property), std::string::npos) << name << ": " << style;
  }
  // Callers pass the next free number, so a style created twice for the same properties would be
  // caught here.
  EXPECT_EQ(content.find("style:name=\"" + unused + "\""), std::string::npos);
}

// Styles are shared across the whole content by their properties, so numbers grow only when a new
// combination appears.
TEST(ODSRichText, MarkupBecomesSpansOfTextStyles) {
  const std::string content = ContentOfCells({
      [](TKelvane&, TKCell& cell) { cell.SetData("<B>bold</B> and <I>italic</I>"); },
      [](TKelvane&, TKCell& cell) {
        // Two attributes on one tag make a single style, T3, and the line feed between the words
        // splits the run without creating another.
        cell.SetData("<Font html:Color=\"#FF0000\" html:Face=\"Courier New\">red\nnext</Font>");
      },
      [](TKelvane&, TKCell& cell) {  // the same properties reuse the first cell's style
        cell.SetData("x<B>y</B>");
        cell.SetShowComment(true);
        cell.SetComment("<U>under</U><Sup>2</Sup>");
      },
  });
  EXPECT_NE(content.find("<text:p><text:span text:style-name=\"T1\">bold</text:span> and "
                         "<text:span text:style-name=\"T2\">italic</text:span></text:p>"),
            std::string::npos)
      << content;
  // A line feed inside a run ends the paragraph; the next one goes on with the run's style.
  EXPECT_NE(content.find("<text:p><text:span text:style-name=\"T3\">red</text:span></text:p>"
                         "<text:p><text:span text:style-name=\"T3\">next</text:span></text:p>"),
            std::string::npos)
      << content;
  // The annotation is written ahead of the cell's own paragraph. Its underline and superscript are
  // new and become T4 and T5, while the bold in the text goes back to T1.
  EXPECT_NE(content.find("<office:annotation><text:p><text:span text:style-name=\"T4\">under"
                         "</text:span><text:span text:style-name=\"T5\">2</text:span></text:p>"
                         "</office:annotation><text:p>x<text:span text:style-name=\"T1\">y"
                         "</text:span></text:p>"),
            std::string::npos)
      << content;
  // Each pair holds one property, so T3 is listed twice to check both its font and its colour.
  const std::pair<std::string, std::string> styles[] = {
      {"T1", "fo:font-weight=\"bold\""},
      {"T2", "fo:font-style=\"italic\""},
      {"T3", "fo:font-family=\"Courier New\""},
      {"T3", "fo:color=\"#FF0000\""},
      {"T4", "style:text-underline-style=\"solid\""},
      {"T5", "style:text-position=\"super 58%\""},
  };
  ExpectTextStyles(content, styles, "T6");
}

// Text styles are numbered in the order the columns are walked, top to bottom, whether the
// sheet has a few marked-up cells or more than are listed while its rows are read.
TEST(ODSRichText, TextStylesNumberedColumnByColumn) {
  // With 70'000 rows there are as many marked-up cells: 69'998 from the loop and the two set
  // before it. Both sizes must give the same four styles.
  for (const int32_t rows : {3, 70'000}) {
    SCOPED_TRACE(rows);
    TKelvane workbook;
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetColumnCount(2);
    sheet.SetRowCount(rows);
    // This cell comes first when reading by rows, yet column 0 is finished before column 1, so its
    // bold must be numbered last, as T4.
    sheet.Cell(1, 0)->SetData("<B>b</B>");  // first in its row, last by column
    sheet.Cell(0, 1)->SetData("<I>i</I>");
    // Even rows go to column 0 and odd rows to column 1. The underline is first met in column 0,
    // row 2, and later cells in either column reuse its style.
    for (int32_t r = 2; r < rows; ++r)
      sheet.Cell(r % 2, r)->SetData("<U>u</U>");
    // Row 2 exists at both sizes. Its text takes T2 and its comment T3, so a cell's text is
    // numbered before its comment even though the annotation is written first.
    sheet.Cell(0, 2)->SetShowComment(true);
    sheet.Cell(0, 2)->SetComment("<S>s</S>");
    const std::string content = ContentOf(workbook);
    const std::pair<std::string, std::string> styles[] = {
        {"T1", "fo:font-style=\"italic\""},
        {"T2", "style:text-underline-style=\"solid\""},
        {"T3", "style:text-line-through-style=\"solid\""},
        {"T4", "fo:font-weight=\"bold\""},
    };
    ExpectTextStyles(content, styles, "T5");
  }
}

// Texts read as the markup-aware escaping reads them, so both formats show the same.
TEST(ODSRichText, TextShowsWhatTheSpreadsheetMLFileShows) {
  // Entities are decoded and then escaped once, so "&amp;" does not turn into "&amp;amp;", and a
  // bare "&" is accepted as text. A lone "<br/>" or a mismatched pair stays visible as typed,
  // whereas a properly closed unknown tag such as Q is dropped and its text kept. "&#10;" splits
  // paragraphs just as a real line feed does. Markup around nothing leaves a string cell without a
  // paragraph.
  const std::pair<std::string, std::string> cases[] = {
      {"R&amp;D &lt;x&gt;", "<text:p>R&amp;D &lt;x&gt;</text:p>"},
      {"Tom & Jerry", "<text:p>Tom &amp; Jerry</text:p>"},
      {"1 < 2", "<text:p>1 &lt; 2</text:p>"},
      {"<br/>", "<text:p>&lt;br/&gt;</text:p>"},
      {"<B>x</I>", "<text:p>&lt;B&gt;x&lt;/I&gt;</text:p>"},
      {"<Q>quote</Q>", "<text:p>quote</text:p>"},
      {"a&#10;b", "<text:p>a</text:p><text:p>b</text:p>"},
      {"<B></B>", ""},
  };
  for (const auto& [data, expected] : cases) {
    const std::string content =
        ContentOfCells({[&data](TKelvane&, TKCell& cell) { cell.SetData(data); }});
    const std::string open =
        "<table:table-cell table:protected=\"true\" office:value-type=\"string\">";
    // The whole element is compared, so a stray span, an extra paragraph or an added attribute on
    // the cell fails the case.
    EXPECT_EQ(ElementOf(content, open, "</table:table-cell>"),
              open + expected + "</table:table-cell>")
        << data;
  }
}

// In a linked cell the text goes into the link element as plain text: tags are removed and
// entities are still decoded and escaped once.
TEST(ODSRichText, LinkTextLosesItsTags) {
  const std::string content = ContentOfCells({[](TKelvane&, TKCell& cell) {
    cell.SetData("<B>site</B> &amp; more");
    cell.SetHRef("https://example.org/");
  }});
  EXPECT_NE(content.find(">site &amp; more</text:a>"), std::string::npos) << content;
  // No text style may be written either, since no span in the link would use it.
  EXPECT_EQ(content.find("family=\"text\""), std::string::npos);
}

}  // namespace
}  // namespace kelvane
