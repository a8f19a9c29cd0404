// The command line of kelvane-convert.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/columntypes.h"

namespace kelvane::convert {

// Exit codes, also listed in the help text.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailure = 1,          // out of memory, an input too large for a sheet
  kExitInputUnreadable = 2,  // an input is missing or cannot be read
  kExitUnterminatedQuote = 3,
  kExitOutputUnwritable = 4,  // unknown OUTPUT extension, or OUTPUT cannot be written
  kExitUsage = 64,
};

enum class OutputKind { kSpreadsheetML, kOdsPackage, kOdsFolder, kXlsxPackage };

struct Options {
  std::vector<std::string> inputs;  // "-" is standard input
  std::string output;
  std::vector<std::string> sheetNames;  // for the first inputs, in order
  char delimiter = ',';
  bool header = false;
  // --freeze CELL: the first unfrozen cell of every sheet, (column, row) 0-based.
  std::optional<std::pair<int32_t, int32_t>> freeze;
  bool autofilter = false;  // filter buttons over each sheet's data, the first row included
  bool textOnly = false;
  bool quiet = false;
  // Each column typed as a whole by the first reading; --no-types: field by field.
  bool columnTypes = true;
  // --type N=TYPE: the type of column N (1 for the first), by index; kAutomatic for none.
  std::vector<ColumnType> columnTypeOverrides;
  std::string passwordFile;  // --password-file: the file that holds the password
};

enum class Action { kConvert, kHelp, kVersion };

struct CommandLine {
  Action action = Action::kConvert;
  Options options;
};

// A command line that cannot be run; what() says why.
class UsageError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// args are the arguments after the program name. Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// By OUTPUT's ending: "/" a folder, ".xml" or ".ods" (any case) a file; nullopt otherwise.
std::optional<OutputKind> OutputKindOf(std::string_view output);

// "B2" (letters in any case, then a row number) as (1, 1), up to XFD1048576. Throws
// UsageError for anything else.
std::pair<int32_t, int32_t> ParseCellName(std::string_view text);

std::string_view HelpText();

}  // namespace kelvane::convert
