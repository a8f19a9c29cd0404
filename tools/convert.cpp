// kelvane-convert: CSV files to one SpreadsheetML or ODS workbook.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <kelvane/kelvane.h>

#include "tools/csvreader.h"
#include "tools/fdstream.h"
#include "tools/inputfile.h"
#include "tools/options.h"
#include "tools/password.h"
#include "tools/progress.h"
#include "tools/sheetbuilder.h"
#include "tools/staging.h"

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "unknown"
#endif

namespace kelvane::convert {

namespace {

constexpr std::string_view kProgram = "kelvane-convert";

int Report(int code, const std::string& message) {
  std::cerr << kProgram << ": " << message << '\n';
  return code;
}

// A failure with its exit code and message, raised anywhere in a conversion.
struct Failure {
  int code;
  std::string message;
};

// Forwards to another stream, counts the bytes for the progress line and keeps the
// system's reason for a short write, which the stream's own error does not carry.
class CountingStream : public TStream {
 public:
  explicit CountingStream(TStream& target) : target_(target) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    errno = 0;
    const std::size_t written = target_.Write(buffer, count);
    if (written < count && error_ == 0) error_ = errno;
    bytes_.fetch_add(written, std::memory_order_relaxed);
    return written;
  }
  const std::atomic<std::uint64_t>& Bytes() const { return bytes_; }
  int Error() const { return error_; }

 private:
  TStream& target_;
  std::atomic<std::uint64_t> bytes_{0};
  int error_ = 0;
};

std::string SheetNameFor(const Options& options, std::size_t index) {
  if (index < options.sheetNames.size()) return options.sheetNames[index];
  const std::string& input = options.inputs[index];
  if (input == "-") return "stdin";
  return std::filesystem::path(input).stem().string();
}

// The sheet name readers accept, said on standard error when it differs from name.
std::string SafeSheetName(const std::string& name) {
  std::string safe = ReaderSafeSheetName(name);
  if (safe != name)
    Report(0, "sheet name '" + name + "' written as '" + safe +
                  "' (spreadsheet programs refuse []*?:/\\ and a leading apostrophe)");
  return safe;
}

// Tells once, for the first input that had any, that ill-formed UTF-8 was replaced.
class InvalidTextNotice {
 public:
  void Add(const InputFile& input, const FillReport& report) {
    if (report.invalidUtf8 == 0) return;
    if (count_ == 0)
      where_ = input.DisplayName() + ":" + std::to_string(report.firstInvalidUtf8Line);
    count_ += report.invalidUtf8;
  }
  void Tell() const {
    if (count_ == 0) return;
    std::string message = where_ + ": invalid UTF-8 replaced by U+FFFD";
    if (count_ > 1) message += " (" + std::to_string(count_) + " places in all)";
    Report(0, message);
  }

 private:
  std::size_t count_ = 0;
  std::string where_;
};

// The styles of date and date-time columns, added to the workbook when a column needs one.
class DateStyles {
 public:
  void Give(TKelvane& workbook, CsvRowSource& source) {
    for (const ColumnType type : source.ColumnTypes()) {
      if (type == ColumnType::kDate && date_ < 0) date_ = AddDateStyle(workbook, "yyyy-mm-dd");
      if (type == ColumnType::kDateTime && dateTime_ < 0)
        dateTime_ = AddDateStyle(workbook, "yyyy-mm-dd hh:mm:ss");
    }
    source.SetDateStyles(date_, dateTime_);
  }

 private:
  static int32_t AddDateStyle(TKelvane& workbook, const std::string& format) {
    TKStyles& styles = workbook.Styles();
    const int32_t index = styles.Count();
    styles.SetCount(index + 1);
    styles.Items(index).SetNumberFormat(format);
    return index;
  }

  int32_t date_ = -1;
  int32_t dateTime_ = -1;
};

using InputList = std::vector<std::unique_ptr<InputFile>>;

// An OUTPUT that is one of the inputs would replace it with a sheet of its own lines.
void CheckOutputIsNoInput(const std::string& output, const InputList& inputs) {
  struct stat info {};
  if (::stat(output.c_str(), &info) != 0) return;
  for (const std::unique_ptr<InputFile>& input : inputs)
    if (input->IsFile(info))
      throw Failure{kExitOutputUnwritable, "cannot write '" + output + "': it is the input '" +
                                               input->DisplayName() + "'"};
}

// LibreOffice shows at most this grid and drops the rest of a larger sheet without a
// word; the .xlsx writer refuses such a sheet itself.
constexpr std::int64_t kReaderRows = 1048576;
constexpr std::int64_t kReaderColumns = 16384;

void WarnAboutLargeSheets(const TKelvane& workbook, OutputKind kind) {
  if (kind == OutputKind::kXlsxPackage) return;
  for (int32_t i = 0; i < workbook.Sheets().Count(); ++i) {
    const TKSheet& sheet = *workbook.Sheets().Sheet(i);
    if (sheet.RowCount() <= kReaderRows && sheet.ColumnCount() <= kReaderColumns) continue;
    Report(0, "warning: sheet '" + sheet.Name() + "' has " + std::to_string(sheet.RowCount()) +
                  " rows and " + std::to_string(sheet.ColumnCount()) +
                  " columns; LibreOffice shows at most 1048576 rows and 16384 columns and "
                  "drops the rest");
  }
}

// Opens every input first, so that a missing one is reported before any work is done.
InputList OpenInputs(const Options& options) {
  InputList inputs;
  try {
    for (const std::string& path : options.inputs)
      inputs.push_back(std::make_unique<InputFile>(path));
  } catch (const InputError& error) {
    throw Failure{kExitInputUnreadable, error.what()};
  }
  return inputs;
}

// Reads each input once for its shape and header widths; its sheet then streams it again,
// record by record, while the output is written.
std::vector<const CsvRowSource*> ReadInputs(const Options& options, InputList& inputs,
                                            TKelvane& workbook, ProgressBar& progress,
                                            std::atomic<std::uint64_t>& rowsWritten) {
  SheetSettings settings;
  settings.delimiter = options.delimiter;
  settings.textOnly = options.textOnly;
  settings.literalMarkup = true;  // every writer reads tags and references in cell text
  settings.columnTypes = options.columnTypes;
  settings.columnTypeOverrides = options.columnTypeOverrides;
  if (options.header) settings.headerStyle = AddHeaderStyle(workbook);
  settings.fitWidths = options.autofit;
  DateStyles dateStyles;

  std::vector<const CsvRowSource*> sources;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    InputFile& input = *inputs[i];
    auto startReading = [&input] {
      input.Restart();
      return CsvReadFunction(
          [&input](char* buffer, std::size_t size) { return input.ReadSome(buffer, size); });
    };
    auto source = std::make_unique<CsvRowSource>(input.DisplayName(), startReading, settings);
    try {
      progress.StartPhase("reading " + input.DisplayName());
      source->Measure(&progress, input.Size());
    } catch (const InputError& error) {
      throw Failure{kExitInputUnreadable, error.what()};
    } catch (const CsvUnterminatedQuote& error) {
      throw Failure{
          kExitUnterminatedQuote,
          input.DisplayName() + ":" + std::to_string(error.Line()) + ": unterminated quoted field"};
    } catch (const InputTooLarge& error) {
      throw Failure{kExitFailure, input.DisplayName() + ": " + error.what()};
    }
    progress.Clear();
    dateStyles.Give(workbook, *source);
    source->SetRowCounter(&rowsWritten);
    sources.push_back(source.get());
    const std::vector<double> widths = source->HeaderWidths();
    TKSheet& sheet =
        *workbook.Sheets().Add(std::make_unique<TKRowSourceSheet>(&workbook, std::move(source)));
    sheet.SetName(SafeSheetName(SheetNameFor(options, i)));
    for (std::size_t c = 0; c < widths.size(); ++c)
      sheet.SetColumnWidths(static_cast<int32_t>(c), widths[c]);
    if (options.freeze)
      sheet.SheetOptions().SetFreezePanes(options.freeze->first, options.freeze->second);
    if (options.autofilter && sheet.ColumnCount() > 0 && sheet.RowCount() > 0)
      sheet.Features().AutoFilter.Range = {0, 0, sheet.ColumnCount() - 1, sheet.RowCount() - 1};
  }
  return sources;
}

// The staging step flushes the result to the disk itself, once, before it is renamed.
TKSaveOptions StagedSaveOptions() {
  TKSaveOptions options;
  options.Sync = false;
  return options;
}

int Save(const TKelvane& workbook, OutputKind kind, const StagedOutput& staging,
         const TKSaveOptions& saveOptions, ProgressBar& progress, const std::string& label,
         RowProgress rows) {
  switch (kind) {
    case OutputKind::kSpreadsheetML: {
      FdStream file(staging.CreateTargetFile());
      CountingStream counting(file);
      int status = 0;
      try {
        WriteTicker ticker(progress, label, &counting.Bytes(), rows);
        status = SaveSpreadsheetMLToStream(workbook, &counting);
      } catch (const EWriteError& error) {
        if (counting.Error() == 0) throw;
        // The library's error has no reason; the system's is more helpful.
        throw std::runtime_error(std::string(error.what()) + " (" +
                                 std::strerror(counting.Error()) + ")");
      }
      if (!file.Close()) throw std::runtime_error(std::strerror(file.Error()));
      return status;
    }
    case OutputKind::kOdsPackage: {
      WriteTicker ticker(progress, label, nullptr, rows);
      return SaveODSToFile(workbook, staging.Target(), saveOptions);
    }
    case OutputKind::kOdsFolder: {
      WriteTicker ticker(progress, label, nullptr, rows);
      return SaveODSToFolder(workbook, staging.Target(), StagedSaveOptions());
    }
    case OutputKind::kXlsxPackage: {
      WriteTicker ticker(progress, label, nullptr, rows);
      return SaveXLSXToFile(workbook, staging.Target(), saveOptions);
    }
  }
  return -1;
}

// The save options of the output: its password, wiped when the save is over.
class SecretOptions {
 public:
  explicit SecretOptions(std::string password) {
    options_ = StagedSaveOptions();
    options_.Password = std::move(password);
  }
  SecretOptions(const SecretOptions&) = delete;
  SecretOptions& operator=(const SecretOptions&) = delete;
  ~SecretOptions() { WipePassword(options_.Password); }
  const TKSaveOptions& Get() const { return options_; }

 private:
  TKSaveOptions options_;
};

void WriteOutput(const Options& options, OutputKind kind, const TKelvane& workbook,
                 StagedOutput& staging, const TKSaveOptions& saveOptions, ProgressBar& progress,
                 RowProgress rows) {
  try {
    const int status =
        Save(workbook, kind, staging, saveOptions, progress, "writing " + options.output, rows);
    if (status != 0)
      throw std::runtime_error("the writer failed with status " + std::to_string(status));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const InputError& error) {
    // The inputs are read a second time while the output is written.
    throw Failure{kExitInputUnreadable, error.what()};
  } catch (const InputChanged& error) {
    throw Failure{kExitInputUnreadable, error.what()};
  } catch (const std::exception& error) {
    throw Failure{kExitOutputUnwritable, "cannot write '" + options.output +
                                             "': " + staging.InTermsOfOutput(error.what())};
  }
  try {
    staging.Commit();
  } catch (const OutputError& error) {
    throw Failure{kExitOutputUnwritable, error.what()};
  }
}

int Convert(const Options& options) {
  const std::optional<OutputKind> kind = OutputKindOf(options.output);
  if (!kind)
    return Report(kExitOutputUnwritable, "unknown output type '" + options.output +
                                             "' (use NAME.xml, NAME.ods, NAME.xlsx or FOLDER/)");
  ProgressBar progress(!options.quiet && ::isatty(STDERR_FILENO) == 1);
  try {
    std::unique_ptr<SecretOptions> saveOptions;
    try {
      saveOptions = std::make_unique<SecretOptions>(LoadPassword(options.passwordFile));
    } catch (const PasswordError& error) {
      throw Failure{error.ExitCode(), error.what()};
    }
    if (!saveOptions->Get().Password.empty() && *kind != OutputKind::kXlsxPackage &&
        *kind != OutputKind::kOdsPackage)
      throw Failure{kExitUsage,
                    "a password encrypts NAME.xlsx or NAME.ods only, not '" + options.output + "'"};
    InputList inputs = OpenInputs(options);
    CheckOutputIsNoInput(options.output, inputs);
    std::unique_ptr<StagedOutput> staging;
    try {
      staging = std::make_unique<StagedOutput>(options.output, *kind);
    } catch (const OutputError& error) {
      throw Failure{kExitOutputUnwritable, error.what()};
    }
    for (const std::string& stale : staging->RemovedStale())
      Report(0, "removed '" + stale + "', left behind by an earlier run that was killed");
    TKelvane workbook;
    // The rows the writer has taken, against all rows, for the progress of the writing.
    std::atomic<std::uint64_t> rowsWritten{0};
    const std::vector<const CsvRowSource*> sources =
        ReadInputs(options, inputs, workbook, progress, rowsWritten);
    WarnAboutLargeSheets(workbook, *kind);
    RowProgress rows{&rowsWritten, 0};
    for (const CsvRowSource* source : sources)
      rows.total += static_cast<std::uint64_t>(source->RowCount());
    WriteOutput(options, *kind, workbook, *staging, saveOptions->Get(), progress, rows);
    InvalidTextNotice notice;
    for (std::size_t i = 0; i < sources.size(); ++i)
      notice.Add(*inputs[i], sources[i]->Report());
    notice.Tell();
  } catch (const Failure& failure) {
    progress.Clear();
    return Report(failure.code, failure.message);
  } catch (const std::bad_alloc&) {
    progress.Clear();
    return Report(kExitFailure, "out of memory");
  } catch (const std::exception& error) {
    progress.Clear();
    return Report(kExitFailure, error.what());
  }
  return kExitOk;
}

// Writes text to standard output; a failed write (a full disk, a closed pipe) is an error.
int PrintAndExit(std::string_view text) {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return kExitOk;
  const int error = errno;
  return Report(kExitFailure, std::string("write error: ") +
                                  (error != 0 ? std::strerror(error) : "standard output"));
}

}  // namespace

int Main(int argc, char** argv) {
  // A file size limit makes a write fail with EFBIG, reported like any failed write,
  // instead of killing the program with its staging folder left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // The same for a closed pipe: --help into `head -0` is a failed write (exit 1), not a
  // death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  CommandLine line;
  try {
    line = ParseCommandLine(args);
  } catch (const UsageError& error) {
    Report(kExitUsage, error.what());
    std::cerr << "Try '" << kProgram << " --help' for more information.\n";
    return kExitUsage;
  }
  switch (line.action) {
    case Action::kHelp:
      return PrintAndExit(HelpText());
    case Action::kVersion:
      return PrintAndExit(std::string(kProgram) + " " + KELVANE_VERSION + "\n");
    case Action::kConvert:
      break;
  }
  return Convert(line.options);
}

}  // namespace kelvane::convert

int main(int argc, char** argv) {
  return kelvane::convert::Main(argc, argv);
}
