/*
 * Checks how the converter's command line is turned into options, and which output format a file
 * name selects. Most tests pass a list of arguments through Parse to ParseCommandLine and compare
 * the fields of the result. Bad input is expected as a UsageError, in most places with its exact
 * message, so changing a message's wording means changing these tests too. No files are touched:
 * the names are only text here.
 */
#include "tools/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::convert {
namespace {

// Taking a vector by value lets the tests write the arguments as a braced list.
CommandLine Parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

TEST(ConvertCommandLine, ReadsOptionsAndOperands) {
  // Options may stand between operands, and the last operand is the output. A lone "-" is an
  // operand, not an option, while "First" and "Second" belong to the sheet name options before
  // them.
  const CommandLine line = Parse(
      {"--header", "-n", "First", "--text", "a.csv", "-q", "-", "--sheet-name=Second", "out.ods"});
  EXPECT_EQ(line.action, Action::kConvert);
  const Options& o = line.options;
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.csv", "-"}));
  EXPECT_EQ(o.output, "out.ods");
  EXPECT_EQ(o.sheetNames, (std::vector<std::string>{"First", "Second"}));
  EXPECT_TRUE(o.header);
  EXPECT_TRUE(o.textOnly);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.delimiter, ',');
}

TEST(ConvertCommandLine, FreezeTakesACellAndAutofilterAFlag) {
  const CommandLine line = Parse({"--freeze", "b2", "--autofilter", "a.csv", "out.xlsx"});
  // The pair is column then row, both counted from 0, and letters may be lower case. A2 below
  // gives {0, 1}, which shows the order.
  EXPECT_EQ(line.options.freeze, (std::pair<int32_t, int32_t>{1, 1}));
  EXPECT_TRUE(line.options.autofilter);
  const CommandLine none = Parse({"a.csv", "out.xlsx"});
  EXPECT_FALSE(none.options.freeze.has_value());
  EXPECT_FALSE(none.options.autofilter);
  EXPECT_EQ(ParseCellName("A2"), (std::pair<int32_t, int32_t>{0, 1}));
  // The last cell allowed: XFD is 24 * 676 + 6 * 26 + 4 = 16384, so index 16383.
  EXPECT_EQ(ParseCellName("XFD1048576"), (std::pair<int32_t, int32_t>{16383, 1048575}));
  EXPECT_EQ(ParseCellName("AA10"), (std::pair<int32_t, int32_t>{26, 9}));
  // XFE1 and A1048577 lie one past the last column and row. The two long names stand for numbers
  // beyond 32 bits, which must be refused and not wrap round into the valid range.
  for (const std::string_view bad : {"", "A", "2", "A0", "A02", "XFE1", "A1048577", "A2B", "$A$2",
                                     "A-1", "ZZZZZZZZZZZZ1", "A99999999999999"}) {
    try {
      ParseCellName(bad);
      // Reached only if nothing was thrown; without it a bad name that is accepted would pass
      // unnoticed.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const UsageError& error) {
      EXPECT_EQ(
          std::string_view(error.what()),
          "--freeze takes a cell from A1 to XFD1048576 such as A2, not '" + std::string(bad) + "'");
    }
  }
}

TEST(ConvertCommandLine, DelimiterForms) {
  struct Case {
    std::vector<std::string_view> option;
    char delimiter;
  };
  // "\\t" is a backslash and the letter t, which stands for a tab, while "\t" is the tab itself.
  // In "-qd;" the rest of the bundle after d is the value; in "-qd" the value is the next
  // argument.
  const Case cases[] = {
      {{"-d", ";"}, ';'},       {{"--delimiter", "|"}, '|'},
      {{"--delimiter=:"}, ':'}, {{"--delimiter", "\\t"}, '\t'},
      {{"-d", "\t"}, '\t'},     {{"-d;"}, ';'},
      {{"-dx"}, 'x'},           {{"--delimiter=;"}, ';'},
      {{"-qd;"}, ';'},          {{"-qd", "|"}, '|'},
      {{"--delim", ";"}, ';'},  {{"--delimiter", "-"}, '-'},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> args = c.option;
    args.insert(args.end(), {"in.csv", "out.xml"});
    EXPECT_EQ(Parse(args).options.delimiter, c.delimiter) << c.option.back();
  }
}

TEST(ConvertCommandLine, BundledFlagsAndAbbreviations) {
  // In "-qnFirst" q is a flag and n takes the rest as its value. "--head" and "--te" work because
  // each begins just one long option; "--he" fits both --header and --help and is refused in
  // UsageErrors.
  const CommandLine line = Parse({"a.csv", "-qnFirst", "--head", "--te", "out.ods"});
  EXPECT_EQ(line.options.inputs, (std::vector<std::string>{"a.csv"}));
  EXPECT_EQ(line.options.output, "out.ods");
  EXPECT_EQ(line.options.sheetNames, (std::vector<std::string>{"First"}));
  EXPECT_TRUE(line.options.quiet);
  EXPECT_TRUE(line.options.header);
  EXPECT_TRUE(line.options.textOnly);
  // A value that looks like an option is still the value.
  EXPECT_EQ(Parse({"-n", "-x", "a.csv", "out.ods"}).options.sheetNames,
            (std::vector<std::string>{"-x"}));
}

TEST(ConvertCommandLine, DoubleDashEndsOptions) {
  // After "--" even "-x" is an operand, so the last of the three is the output and the other two
  // are inputs.
  const CommandLine line = Parse({"--", "--odd.csv", "-x", "out.ods"});
  EXPECT_EQ(line.options.inputs, (std::vector<std::string>{"--odd.csv", "-x"}));
}

TEST(ConvertCommandLine, ColumnTypesAndTheirOverrides) {
  EXPECT_TRUE(Parse({"a.csv", "out.ods"}).options.columnTypes);
  EXPECT_FALSE(Parse({"--no-types", "a.csv", "out.ods"}).options.columnTypes);
  // Columns count from 1 on the command line and from 0 in the vector. Column 2 has no override
  // and is filled with kAutomatic, and the later "3=number" replaces "3=text".
  const Options options =
      Parse({"--type", "3=text", "--type=1=date", "--type", "3=number", "a.csv", "out.ods"})
          .options;
  EXPECT_EQ(
      options.columnTypeOverrides,
      (std::vector<ColumnType>{ColumnType::kDate, ColumnType::kAutomatic, ColumnType::kNumber}));
  // 16385 is one past the last column, and "3=Text" fails because type names are case-sensitive.
  for (const char* bad :
       {"3", "0=text", "x=text", "3=", "3=texts", "=text", "-1=text", "16385=text", "3=Text"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Parse({"--type", bad, "a.csv", "out.ods"}), UsageError);
  }
}

TEST(ConvertCommandLine, HelpAndVersionNeedNoOperands) {
  EXPECT_EQ(Parse({"--help"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"-h", "a.csv"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, Action::kVersion);
  // Help wins even when --version comes first.
  EXPECT_EQ(Parse({"--version", "--help"}).action, Action::kHelp);
}

TEST(ConvertCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view message;
  };
  // An unknown letter in a bundle is reported by itself, so "-qx" and "-xq" both name '-x'.
  // "--bogus=1" is reported without its value.
  const Case cases[] = {
      {{}, "needs at least one INPUT and an OUTPUT"},
      {{"out.ods"}, "needs at least one INPUT and an OUTPUT"},
      {{"--bogus", "a.csv", "out.ods"}, "unknown option '--bogus'"},
      {{"--bogus=1", "a.csv", "out.ods"}, "unknown option '--bogus'"},
      {{"-x", "a.csv", "out.ods"}, "unknown option '-x'"},
      {{"a.csv", "out.ods", "-d"}, "option '-d' needs a value"},
      {{"--header=yes", "a.csv", "out.ods"}, "option '--header' takes no value"},
      {{"--delimiter=", "a.csv", "out.ods"}, "the delimiter must be one byte (or \\t), not ''"},
      {{"-d", "ab", "a.csv", "out.ods"}, "the delimiter must be one byte (or \\t), not 'ab'"},
      {{"-d", "\"", "a.csv", "out.ods"}, "the delimiter cannot be a double quote or a line break"},
      {{"-d", "\n", "a.csv", "out.ods"}, "the delimiter cannot be a double quote or a line break"},
      {{"-d", "\r", "a.csv", "out.ods"}, "the delimiter cannot be a double quote or a line break"},
      {{"-", "-", "out.ods"}, "standard input ('-') can be read only once"},
      {{"-n", "A", "-n", "B", "a.csv", "out.ods"}, "more sheet names (2) than inputs (1)"},
      {{"-qx", "a.csv", "out.ods"}, "unknown option '-x'"},
      {{"--header", "-xq", "a.csv", "out.ods"}, "unknown option '-x'"},
      {{"a.csv", "out.ods", "-qd"}, "option '-d' needs a value"},
      {{"a.csv", "out.ods", "--delimiter"}, "option '--delimiter' needs a value"},
      {{"--quiet=1", "a.csv", "out.ods"}, "option '--quiet' takes no value"},
      {{"--he", "a.csv", "out.ods"}, "option '--he' is ambiguous"},
      {{"-d;;", "a.csv", "out.ods"}, "the delimiter must be one byte (or \\t), not ';;'"},
      {{"a.csv", "out.ods", "--freeze"}, "option '--freeze' needs a value"},
      {{"--freeze=B", "a.csv", "out.ods"},
       "--freeze takes a cell from A1 to XFD1048576 such as A2, not 'B'"},
      {{"--autofilter=1", "a.csv", "out.ods"}, "option '--autofilter' takes no value"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.args);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string_view(error.what()), c.message);
    }
  }
}

TEST(ConvertOutputKind, FollowsTheEnding) {
  struct Case {
    std::string_view output;
    std::optional<OutputKind> kind;
  };
  // The ending is compared without regard to case. A slash at the end means a folder, even after
  // "b.ods". A name that is nothing but an ending, such as ".ods" or "dir/.xml", has no kind, and
  // only the last ending counts.
  const Case cases[] = {
      {"a.xml", OutputKind::kSpreadsheetML},
      {"dir/A.XML", OutputKind::kSpreadsheetML},
      {"b.ods", OutputKind::kOdsPackage},
      {"B.Ods", OutputKind::kOdsPackage},
      {"c.xlsx", OutputKind::kXlsxPackage},
      {"dir/C.XLSX", OutputKind::kXlsxPackage},
      {".xlsx", std::nullopt},
      {"dir/", OutputKind::kOdsFolder},
      {"a/b.ods/", OutputKind::kOdsFolder},
      {"x.txt", std::nullopt},
      {"ods", std::nullopt},
      {".ods", std::nullopt},
      {"dir/.xml", std::nullopt},
      {"report.ods.bak", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutputKindOf(c.output), c.kind) << c.output;
}

}  // namespace
}  // namespace kelvane::convert
