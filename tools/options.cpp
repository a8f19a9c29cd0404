/*
 * Turns the program's arguments into an action and an Options value, and holds the help text.
 * ParseCommandLine gives getopt_long a C-style copy of the arguments; its cases set a field
 * directly or pass the value to ParseDelimiter, AddColumnType or ParseCellName, and the operands
 * left over become the inputs and the output. Bad values leave as UsageError, and options
 * getopt_long itself refuses get their message from ThrowRefused. The scan works through getopt's
 * global variables, so two scans must not run at the same time. The parser does not call
 * OutputKindOf, so it accepts an output with an unknown ending.
 */
#include "tools/options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace kelvane::convert {

namespace {

// In this raw string quotes and backslashes stand as printed. It ends at the first closing
// parenthesis directly followed by a double quote, so the text itself must not hold that pair. The
// exit codes listed have to stay in step with ExitCode.
constexpr std::string_view kHelp = R"(Usage: kelvane-convert [OPTIONS] INPUT.csv... OUTPUT

Writes one spreadsheet with one sheet per INPUT. The format follows OUTPUT:
  NAME.xml    Excel 2003 XML Spreadsheet (SpreadsheetML)
  NAME.ods    OpenDocument spreadsheet, a ZIP package
  NAME.xlsx   Office Open XML spreadsheet (.xlsx), a ZIP package
  FOLDER/     OpenDocument spreadsheet unpacked into FOLDER (created when
              missing)
The extensions are matched in any case. An INPUT of "-" reads standard input.

Options:
  -d, --delimiter C      field delimiter, one byte (default ","); "\t" is TAB
  -n, --sheet-name NAME  name of the next input's sheet (repeatable, in input
                         order); by default a sheet is named after its file
                         without the extension ("stdin" for -); equal names
                         are made unique; []*?:/\ and a leading apostrophe
                         become "_"
      --header           the first row is a header: its fields stay text and
                         are bold, and every column gets a width that fits
                         its longest text
      --freeze CELL      the rows above and columns left of CELL stay in view
                         (A2: the first row, B1: the first column, B2: both)
      --autofilter       filter buttons over each sheet's data, the first row
                         (the header) included
      --autofit          every column gets a width that fits its longest
                         text, also without --header
      --text             every field stays text (no number cells)
      --no-types         decide each field on its own (a number or text)
                         instead of typing each column as a whole
      --type N=TYPE      column N (1 for the first) is of TYPE: text, number,
                         date, datetime, boolean or auto (repeatable; a field
                         that is no TYPE stays text)
      --password-file FILE
                         encrypt OUTPUT (NAME.xlsx or NAME.ods) with the
                         password in FILE: its bytes, UTF-8, one trailing line
                         feed dropped. Without this option KELVANE_PASSWORD
                         gives the password, when it is set. A password is
                         never taken on the command line, where other users
                         of the machine can read it (--password is refused).
                         AES-256, the key derived from the password in
                         100,000 rounds of hashing: the file opens with the
                         password only
  -q, --quiet            no progress line (one is shown on standard error, when
                         that is a terminal and the conversion takes a while:
                         the percentage and the time left, or for standard
                         input's first reading the time and the rows so far)
  -h, --help             show this help
      --version          show the version

CSV: fields are separated by the delimiter, records end at CR LF, LF or CR. A
field in double quotes may hold delimiters, line breaks and doubled quotes (""
is one quote); text after its closing quote is kept as written. A line break
inside a field is stored as one line feed. A UTF-8 byte-order mark is skipped;
ill-formed UTF-8 is replaced by U+FFFD (said once, with the file and line of
the first). Rows shorter than the widest row leave empty cells; an empty line
is an empty row.

Numbers: a field is a number when it is, as a whole,
  [+|-] (DIGITS [. [DIGITS]] | . DIGITS) [(e|E) [+|-] DIGITS]
for example 42, -3.5, 1., .5, +1e5, 1e+05; any other field is text (1,5,
1 000, 0x1F, "1.5 kg", inf). Integers with leading zeros stay text (007, -01;
0 and 0.5 are numbers), and so do values no double can hold (1e999, 1e-999)
and digits a double does not hold exactly (1234567890123456789 would show as
1234567890123456768), so that a cell shows what the file says.

Column types: the first reading of each INPUT types every column as a whole,
so that a column reads the same in every row. A column whose every field (the
header aside) is a number becomes number cells; one of ISO dates (2026-03-09)
date cells shown as yyyy-mm-dd; one of dates and date-times (2026-03-09T14:30,
2026-03-09 14:30:05.25) date-time cells shown as yyyy-mm-dd hh:mm:ss; one of
TRUE and FALSE (any case) boolean cells. In any other column every field stays
text: zip codes such as 01234 and 12345 stay text in every row. Empty fields
do not count. --no-types turns this off, --type sets a column's type, --text
keeps everything text.

Column widths with --header or --autofit: each column fits the widest line of
its fields as LibreOffice shows them in the default font (Arial 10 pt, the
header bold), at least 24 and at most 360 points.

Exit status:
  0   converted
  1   another failure (out of memory, an input with more than 2147483647 rows
      or columns, a failed write of --help or --version)
  2   an INPUT or the --password-file is missing or cannot be read, or an
      INPUT became shorter while it was read
  3   an INPUT has an unterminated quoted field (the message gives file and
      line)
  4   OUTPUT has an unknown extension or cannot be written
  64  usage error (unknown option, missing argument, bad delimiter, a password
      on the command line, an empty password, a password for an output that
      cannot be encrypted: NAME.xml, FOLDER/)
A failed conversion leaves no partial OUTPUT behind and an existing OUTPUT
untouched.

OUTPUT is written in a hidden staging folder beside it and renamed into place,
after it has been flushed to the disk: it is replaced, not rewritten in place.
A replaced file keeps its owner, group and mode where the process may set them;
other hard links to it keep the old contents. The staging folders
(.kelvane-convert-PID-XXXXXX) of runs that were killed are removed by the next
run that writes into the same folder.

Environment:
  KELVANE_PASSWORD the password to encrypt OUTPUT with, when --password-file is
                   not given
  KELVANE_THREADS  how many threads compress a NAME.ods or NAME.xlsx beside the
                   one that writes it (0: none); by default one fewer than the
                   CPUs the process may run on, at most 3
  TMPDIR           the folder of the temporary files that hold large members
                   while they are written and standard input (default /tmp)

Examples:
  kelvane-convert --header sales.csv costs.csv report.ods
  kelvane-convert --header --freeze A2 --autofilter sales.csv sales.xlsx
  kelvane-convert --password-file ~/.report-password sales.csv report.xlsx
)";

// The widest sheet of every format (.xlsx's 16,384 columns).
constexpr std::size_t kMaxTypedColumn = 16384;

// The size check comes first because the iterator arithmetic below would otherwise start before
// text. The casts matter too: std::tolower is undefined for negative values, which a plain char
// holds for bytes from 0x80 where char is signed.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// Returns the one byte that separates fields, or throws UsageError.
char ParseDelimiter(std::string_view value) {
  // This compares with two characters, a backslash and a t, as a shell passes them on from '\t' in
  // quotes. It has to precede the size check, which would refuse them.
  if (value == "\\t") return '\t';
  if (value.size() != 1)
    throw UsageError("the delimiter must be one byte (or \\t), not '" + std::string(value) + "'");
  // Bytes are counted, not characters: an empty value is refused, and so is a character that takes
  // several bytes in UTF-8.
  const char c = value[0];
  // These three bytes already have a meaning in CSV, as the quote and the record ends, so a field
  // could not be told from them.
  if (c == '"' || c == '\r' || c == '\n')
    throw UsageError("the delimiter cannot be a double quote or a line break");
  return c;
}

// --type N=TYPE: column N (from 1) of every input is of TYPE.
void AddColumnType(Options& options, std::string_view value) {
  // Without a "=" number becomes the whole value, and type below stays empty, which refuses the
  // option even when the number is good.
  const std::size_t equals = value.find('=');
  const std::string_view number = value.substr(0, equals);
  std::size_t column = 0;
  // from_chars takes no leading space or plus sign and, for an unsigned type, no minus sign. It
  // stops at the first other character, so "3x" parses as 3 and is caught by comparing end with
  // the end of number.
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), column);
  const std::optional<ColumnType> type =
      equals == std::string_view::npos ? std::nullopt : ColumnTypeNamed(value.substr(equals + 1));
  // The upper bound also limits how far the resize below can grow the vector.
  if (number.empty() || error != std::errc{} || end != number.data() + number.size() ||
      column == 0 || column > kMaxTypedColumn || !type)
    throw UsageError("--type takes N=TYPE, a column from 1 to " + std::to_string(kMaxTypedColumn) +
                     " and one of text, number, date, datetime, boolean, auto; not '" +
                     std::string(value) + "'");
  // Only ever grows, so types set by earlier options survive. "3=date" on an empty vector makes
  // three entries, the first two kAutomatic, and sets index 2; a later "3=text" replaces that
  // entry.
  if (options.columnTypeOverrides.size() < column)
    options.columnTypeOverrides.resize(column, ColumnType::kAutomatic);
  options.columnTypeOverrides[column - 1] = *type;
}

// Values getopt_long returns for the options without a short form.
enum LongOnly : int {
  // Starting above 255 keeps these values apart from the short options, whose value is their
  // character.
  kHeader = 256,
  kText,
  kVersion,
  kNoTypes,
  kType,
  kPasswordFile,
  kPassword,
  kFreeze,
  kAutoFilter,
  kAutofit
};

// ":" first: a missing value is reported as ':' rather than '?'.
constexpr const char* kShortOptions = ":d:n:qh";

// An option with a short form returns its letter, so both spellings reach the same case.
// "password" is listed only to be refused with its own message; its argument is optional so that
// "--password" and "--password=x" both get there. The entry with the null name must stay last,
// since getopt_long and the two loops below stop at it.
constexpr option kLongOptions[] = {
    {"delimiter", required_argument, nullptr, 'd'},
    {"sheet-name", required_argument, nullptr, 'n'},
    {"header", no_argument, nullptr, kHeader},
    {"text", no_argument, nullptr, kText},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"no-types", no_argument, nullptr, kNoTypes},
    {"type", required_argument, nullptr, kType},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"password", optional_argument, nullptr, kPassword},
    {"freeze", required_argument, nullptr, kFreeze},
    {"autofilter", no_argument, nullptr, kAutoFilter},
    {"autofit", no_argument, nullptr, kAutofit},
    {nullptr, 0, nullptr, 0},
};

// Lets ThrowRefused tell a long option used wrongly, whose value getopt_long leaves in optopt,
// from an unknown short letter.
bool IsKnownOption(int value) {
  for (const option* o = kLongOptions; o->name != nullptr; ++o)
    if (o->val == value) return true;
  return false;
}

// Tells an ambiguous abbreviation from an unknown name, for which getopt_long gives the same
// result. "he" begins both "header" and "help" and counts 2; "foo" counts 0.
bool PrefixOfSeveral(std::string_view name) {
  int matches = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o)
    if (std::string_view(o->name).starts_with(name)) ++matches;
  return matches > 1;
}

// The message for an option getopt_long refused. element is the argument before optind:
// the one that held a long option, or a short option missing its value (which can only be
// the last of its argument). An unknown short option is known by optopt alone, since it may
// stand inside a bundle that optind has not passed yet.
[[noreturn]] void ThrowRefused(int result, std::string_view element) {
  // The prefix alone does not settle it. With "--header -xq" the scan fails at x while optind
  // still points at "-xq", so element is "--header"; optopt is 'x', which is no known option, and
  // the message names "-x".
  const bool isLong =
      element.starts_with("--") && (result == ':' || optopt == 0 || IsKnownOption(optopt));
  // Cutting at "=" keeps a value out of the message: "--quiet=1" is shown as "--quiet". The braces
  // in the other branch build a string of two characters; parentheses would select the constructor
  // taking a count and a character.
  const std::string shown = isLong ? std::string(element.substr(0, element.find('=')))
                                   : std::string{'-', static_cast<char>(optopt)};
  // The order of these tests matters: a missing value also leaves optopt set for a long option, so
  // it must be ruled out before "takes no value" is concluded.
  if (result == ':') throw UsageError("option '" + shown + "' needs a value");
  if (isLong && optopt != 0) throw UsageError("option '" + shown + "' takes no value");
  if (isLong && PrefixOfSeveral(shown.substr(2)))
    throw UsageError("option '" + shown + "' is ambiguous");
  throw UsageError("unknown option '" + shown + "'");
}

}  // namespace

// Checks each option as it is met and the operands after the scan, so an option error is reported
// before a missing INPUT.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  // getopt_long reads argv as C strings and reorders the pointers, operands last.
  std::vector<std::string> storage = {"kelvane-convert"};
  // The copies give each argument the terminating zero that a string_view does not promise, and
  // memory that may be written through char*.
  storage.insert(storage.end(), args.begin(), args.end());
  // These pointers lead into storage, which therefore must not grow or change once they are taken.
  // optarg points there as well, so the options keep copies.
  std::vector<char*> argv;
  for (std::string& arg : storage)
    argv.push_back(arg.data());
  // Ends the array as main's argv ends, and is not counted in argc.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  CommandLine line;
  Options& options = line.options;
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan each time, also the first
  for (int c; (c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    switch (c) {
      case 'd':
        options.delimiter = ParseDelimiter(optarg);
        break;
      case 'n':
        options.sheetNames.emplace_back(optarg);
        break;
      case kHeader:
        options.header = true;
        break;
      case kAutofit:
        options.autofit = true;
        break;
      case kText:
        options.textOnly = true;
        break;
      case kNoTypes:
        options.columnTypes = false;
        break;
      case kType:
        AddColumnType(options, optarg);
        break;
      case kFreeze:
        // When the option is repeated, the last value stays, as for the delimiter and the password
        // file.
        options.freeze = ParseCellName(optarg);
        break;
      case kAutoFilter:
        options.autofilter = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case kPasswordFile:
        options.passwordFile = optarg;
        if (options.passwordFile.empty()) throw UsageError("--password-file needs a file name");
        break;
      case kPassword:
        // Not echoed: what follows may be the password.
        throw UsageError(
            "a password is not taken on the command line, where other users can read it; "
            "use --password-file FILE or the environment variable KELVANE_PASSWORD");
      // The scan goes on after this, so a bad option later on the line is still an error: "--help
      // --bogus" throws.
      case 'h':
        line.action = Action::kHelp;
        break;
      case kVersion:
        // Help wins over the version in whichever order the two are given.
        if (line.action != Action::kHelp) line.action = Action::kVersion;
        break;
      default:
        // A refused long option, or a short one at the end of its argument, has moved
        // optind past its argument; a short one inside a bundle is shown from optopt.
        ThrowRefused(c, argv[std::max(optind - 1, 1)]);
    }
  }
  // After the scan optind is the index of the first operand. The end stops short of the null
  // pointer, from which no string can be built.
  std::vector<std::string> operands(argv.begin() + std::min(optind, argc), argv.end() - 1);
  // Help and version need no operands, so they leave before the counts are checked.
  if (line.action != Action::kConvert) return line;

  if (operands.size() < 2) throw UsageError("needs at least one INPUT and an OUTPUT");
  // The last operand is the output and the others are inputs: "a.csv b.csv out.ods" gives two
  // inputs. The moved-from string has to be popped before the rest is handed over.
  options.output = std::move(operands.back());
  operands.pop_back();
  options.inputs = std::move(operands);
  if (std::count(options.inputs.begin(), options.inputs.end(), "-") > 1)
    throw UsageError("standard input ('-') can be read only once");
  // Fewer names than inputs is fine, since names go to the first inputs in order; a surplus name
  // would belong to none.
  if (options.sheetNames.size() > options.inputs.size())
    throw UsageError("more sheet names (" + std::to_string(options.sheetNames.size()) +
                     ") than inputs (" + std::to_string(options.inputs.size()) + ")");
  return line;
}

std::pair<int32_t, int32_t> ParseCellName(std::string_view text) {
  // Throws and never returns; the return type only lets the checks below be written as "return
  // refuse()".
  const auto refuse = [&]() -> std::pair<int32_t, int32_t> {
    throw UsageError("--freeze takes a cell from A1 to XFD1048576 such as A2, not '" +
                     std::string(text) + "'");
  };
  std::size_t i = 0;
  int64_t column = 0;
  for (; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i) {
    // Letters are digits from 1 to 26 in base 26, without a zero: "AB" gives 1, then 1 * 26 + 2 =
    // 28. "XFD" gives 24, 630 and then 16384, the last column allowed.
    column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    // Checked after each letter, so a long run of letters is refused before column can overflow.
    if (column > 16384) return refuse();
  }
  // Refuses a name without letters, one without a row, and a row that is 0 or has leading zeros,
  // such as "A0" or "A02".
  if (i == 0 || i == text.size() || text[i] == '0') return refuse();
  int64_t row = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return refuse();
    row = row * 10 + (text[i] - '0');
    if (row > 1048576) return refuse();
  }
  // Both counts start at 1 in the name and at 0 in the result, so "A2" becomes (0, 1): no frozen
  // column, one frozen row.
  return {static_cast<int32_t>(column - 1), static_cast<int32_t>(row - 1)};
}

// The slash is tested first, so "report.ods/" is a folder and not a package.
std::optional<OutputKind> OutputKindOf(std::string_view output) {
  if (output.ends_with('/')) return OutputKind::kOdsFolder;
  // The extension must follow a name: ".ods" alone or "dir/.xml" is not a file name.
  const std::size_t slash = output.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? output : output.substr(slash + 1);
  // The size must exceed the extension's own length, so at least one character stands before the
  // dot.
  if (name.size() > 4 && EndsWithNoCase(name, ".xml")) return OutputKind::kSpreadsheetML;
  if (name.size() > 4 && EndsWithNoCase(name, ".ods")) return OutputKind::kOdsPackage;
  if (name.size() > 5 && EndsWithNoCase(name, ".xlsx")) return OutputKind::kXlsxPackage;
  return std::nullopt;
}

std::string_view HelpText() {
  // The view refers to a constant, so it stays valid for the whole run.
  return kHelp;
}

}  // namespace kelvane::convert
