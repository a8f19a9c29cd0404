#include "tools/options.h"

#include <algorithm>
#include <cctype>

namespace kelvane::convert {

namespace {

constexpr std::string_view kHelp = R"(Usage: kelvane-convert [OPTIONS] INPUT.csv... OUTPUT

Writes one spreadsheet with one sheet per INPUT. The format follows OUTPUT:
  NAME.xml    Excel 2003 XML Spreadsheet (SpreadsheetML)
  NAME.ods    OpenDocument spreadsheet, a ZIP package
  FOLDER/     OpenDocument spreadsheet unpacked into FOLDER (created when missing)
The extensions are matched in any case. An INPUT of "-" reads standard input.

Options:
  -d, --delimiter C      field delimiter, one byte (default ","); "\t" means TAB
  -n, --sheet-name NAME  name of the next input's sheet (repeatable, in input order);
                         by default a sheet is named after its file without the
                         extension ("stdin" for -); equal names are made unique
      --header           the first row is a header: its fields stay text and are bold,
                         and every column gets a width that fits its longest text
      --text             every field stays text (no number cells)
  -q, --quiet            no progress bar (one is shown on standard error, when that is
                         a terminal and the conversion takes a while)
  -h, --help             show this help
      --version          show the version

CSV: fields are separated by the delimiter, records end at CR LF, LF or CR. A field in
double quotes may hold delimiters, line breaks and doubled quotes ("" is one quote);
text after its closing quote is kept as written. A UTF-8 byte-order mark is skipped.
Rows shorter than the widest row leave empty cells; an empty line is an empty row.

Numbers: a field becomes a number cell when it is, as a whole,
  [+|-] (DIGITS [. [DIGITS]] | . DIGITS) [(e|E) [+|-] DIGITS]
for example 42, -3.5, 1., .5, +1e5, 1e+05; any other field is text (1,5, 1 000, 0x1F,
"1.5 kg", inf). Integers with leading zeros stay text (007, -01; 0 and 0.5 are numbers),
and so do values no double can hold (1e999, 1e-999).

Column widths with --header: 6 points + 5.25 points per character of the longest line
of the column's longest field, at least 24 and at most 360 points.

Exit status:
  0   converted
  1   another failure (out of memory, an input with more than 2147483647 rows or columns)
  2   an INPUT is missing or cannot be read
  3   an INPUT has an unterminated quoted field (the message gives file and line)
  4   OUTPUT has an unknown extension or cannot be written
  64  usage error (unknown option, missing argument, bad delimiter)
A failed conversion leaves no partial OUTPUT behind and an existing OUTPUT untouched.

Example:
  kelvane-convert --header sales.csv costs.csv report.ods
)";

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

char ParseDelimiter(std::string_view value) {
  if (value == "\\t") return '\t';
  if (value.size() != 1)
    throw UsageError("the delimiter must be one byte (or \\t), not '" + std::string(value) + "'");
  const char c = value[0];
  if (c == '"' || c == '\r' || c == '\n')
    throw UsageError("the delimiter cannot be a double quote or a line break");
  return c;
}

struct OptionInfo {
  std::string_view longName;
  char shortName;
  bool takesValue;
};

constexpr OptionInfo kOptions[] = {
    {"delimiter", 'd', true}, {"sheet-name", 'n', true}, {"header", 0, false},  {"text", 0, false},
    {"quiet", 'q', false},    {"help", 'h', false},      {"version", 0, false},
};

const OptionInfo* FindOption(std::string_view arg, std::string_view& inlineValue,
                             bool& hasInlineValue) {
  hasInlineValue = false;
  if (arg.starts_with("--")) {
    std::string_view name = arg.substr(2);
    if (const auto eq = name.find('='); eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      hasInlineValue = true;
      name = name.substr(0, eq);
    }
    for (const OptionInfo& option : kOptions)
      if (option.longName == name) return &option;
    return nullptr;
  }
  if (arg.size() == 2)
    for (const OptionInfo& option : kOptions)
      if (option.shortName != 0 && option.shortName == arg[1]) return &option;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  Options& options = line.options;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view value;
    bool hasInlineValue = false;
    const OptionInfo* option = FindOption(arg, value, hasInlineValue);
    const std::string shown(hasInlineValue ? arg.substr(0, arg.find('=')) : arg);
    if (option == nullptr) throw UsageError("unknown option '" + shown + "'");
    if (option->takesValue && !hasInlineValue) {
      if (i + 1 == args.size()) throw UsageError("option '" + shown + "' needs a value");
      value = args[++i];
    } else if (!option->takesValue && hasInlineValue) {
      throw UsageError("option '" + shown + "' takes no value");
    }

    if (option->longName == "delimiter") {
      options.delimiter = ParseDelimiter(value);
    } else if (option->longName == "sheet-name") {
      options.sheetNames.emplace_back(value);
    } else if (option->longName == "header") {
      options.header = true;
    } else if (option->longName == "text") {
      options.textOnly = true;
    } else if (option->longName == "quiet") {
      options.quiet = true;
    } else if (option->longName == "help") {
      line.action = Action::kHelp;
    } else if (option->longName == "version" && line.action != Action::kHelp) {
      line.action = Action::kVersion;
    }
  }
  if (line.action != Action::kConvert) return line;

  if (operands.size() < 2) throw UsageError("needs at least one INPUT and an OUTPUT");
  options.output = std::move(operands.back());
  operands.pop_back();
  options.inputs = std::move(operands);
  if (std::count(options.inputs.begin(), options.inputs.end(), "-") > 1)
    throw UsageError("standard input ('-') can be read only once");
  if (options.sheetNames.size() > options.inputs.size())
    throw UsageError("more sheet names (" + std::to_string(options.sheetNames.size()) +
                     ") than inputs (" + std::to_string(options.inputs.size()) + ")");
  return line;
}

std::optional<OutputKind> OutputKindOf(std::string_view output) {
  if (output.ends_with('/')) return OutputKind::kOdsFolder;
  // The extension must follow a name: ".ods" alone or "dir/.xml" is not a file name.
  const std::size_t slash = output.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? output : output.substr(slash + 1);
  if (name.size() > 4 && EndsWithNoCase(name, ".xml")) return OutputKind::kSpreadsheetML;
  if (name.size() > 4 && EndsWithNoCase(name, ".ods")) return OutputKind::kOdsPackage;
  return std::nullopt;
}

std::string_view HelpText() {
  return kHelp;
}

}  // namespace kelvane::convert
