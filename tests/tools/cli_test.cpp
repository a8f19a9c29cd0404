// Runs the built kelvane-convert: exit codes, messages, and what is left on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program.h"

namespace kelvane::convert::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

RunResult Convert(const ScratchFolder& folder, const std::vector<std::string>& args,
                  const RunOptions& options = {}) {
  return RunIn(folder.Path(), ConverterPath(), args, options);
}

// Enough rows that every writer has flushed a few blocks before it ends.
std::string LargeCsv() {
  std::string csv;
  for (int i = 0; i < 20000; ++i)
    csv += "some text," + std::to_string(i) + ",0.5\n";
  return csv;
}

TEST(ConvertUsage, ErrorsExitWith64AndPointToHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "needs at least one INPUT and an OUTPUT"},
      {{"--bogus", "a.csv", "out.ods"}, "unknown option '--bogus'"},
      {{"-d", "ab", "a.csv", "out.ods"}, "the delimiter must be one byte (or \\t), not 'ab'"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    const RunResult result = Convert(folder, c.args);
    EXPECT_EQ(result.exitCode, 64) << c.message;
    EXPECT_EQ(result.err, "kelvane-convert: " + c.message +
                              "\nTry 'kelvane-convert --help' for more information.\n");
  }
}

TEST(ConvertUsage, HelpDocumentsTheRulesAndExitCodes) {
  ScratchFolder folder;
  const RunResult result = Convert(folder, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, StartsWith("Usage: kelvane-convert [OPTIONS] INPUT.csv... OUTPUT\n"));
  for (const char* text : {"1., .5, +1e5, 1e+05", "6 points + 5.25 points per character",
                           "  2   an INPUT", "  3   an INPUT", "  4   OUTPUT", "  64  usage"})
    EXPECT_THAT(result.out, HasSubstr(text));
  EXPECT_EQ(result.err, "");
}

TEST(ConvertUsage, HelpAndVersionToAFullDiskFail) {
  ScratchFolder folder;
  for (const char* option : {"--help", "--version"}) {
    RunOptions options;
    options.stdoutPath = "/dev/full";
    const RunResult result = Convert(folder, {option}, options);
    EXPECT_EQ(result.exitCode, 1) << option;
    EXPECT_EQ(result.err, "kelvane-convert: write error: No space left on device\n") << option;
  }
}

// Waits until the converter has made its staging folder in folder (or sub of it).
void AwaitStaging(const ScratchFolder& folder, const std::string& sub = "") {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    for (const std::string& name : folder.List(sub))
      if (name.starts_with(".kelvane-convert-")) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no staging folder appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(ConvertInput, AFileThatShrinksWhileItIsReadIsAnInputError) {
  ScratchFolder folder;
  folder.Write("big.csv", LargeCsv());
  const std::size_t size = LargeCsv().size();
  folder.Write("out.ods", "OLD");
  // The inputs are opened first; standard input, read first, holds the conversion there.
  HeldRun run(folder.Path(), ConverterPath(), {"-", "big.csv", "out.ods"});
  AwaitStaging(folder);
  ASSERT_EQ(::truncate((folder / "big.csv").c_str(), 10), 0);
  const RunResult result = run.Finish("a,b\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "kelvane-convert: cannot read 'big.csv': it became shorter while it was "
            "read (" +
                std::to_string(size) + " bytes before, 10 now)\n");
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"big.csv", "out.ods"}));
  EXPECT_EQ(folder.Read("out.ods"), "OLD");
}

TEST(ConvertInput, InvalidUtf8IsReplacedAndSaidOnce) {
  ScratchFolder folder;
  folder.Write("a.csv", "fine,Zürich\nstill fine\nbad \xFF here,\"x\n\xC3(\"\n");
  folder.Write("b.csv", "\x80\n");
  const RunResult result = Convert(folder, {"a.csv", "b.csv", "out.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err,
            "kelvane-convert: a.csv:3: invalid UTF-8 replaced by U+FFFD (3 places in all)\n");
  const std::string xml = folder.Read("out.xml");
  EXPECT_THAT(xml, HasSubstr(">bad \uFFFD here<"));
  EXPECT_THAT(xml, HasSubstr(">\uFFFD<"));
  EXPECT_THAT(xml, Not(HasSubstr("\xFF")));
}

// A failed conversion: its exit code and message, and a folder left exactly as it was.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string message;  // the whole of standard error, after "kelvane-convert: "
  std::string stdinText = "";
  long fileSizeLimit = -1;
};

const FailureCase kFailures[] = {
    {"MissingInput",
     {"good.csv", "missing.csv", "out.ods"},
     2,
     "cannot read 'missing.csv': No such file or directory"},
    {"FolderAsInput", {"sub", "out.ods"}, 2, "cannot read 'sub': Is a directory"},
    {"UnterminatedQuote",
     {"good.csv", "bad.csv", "out.xml"},
     3,
     "bad.csv:3: unterminated quoted field"},
    {"UnterminatedQuoteOnStandardInput",
     {"-", "out.ods"},
     3,
     "standard input:2: unterminated quoted field",
     "x\n\"y,z\n"},
    {"UnknownExtension",
     {"good.csv", "out.txt"},
     4,
     "unknown output type 'out.txt' (use NAME.xml, NAME.ods or FOLDER/)"},
    {"FolderWithoutSlash",
     {"good.csv", "sub"},
     4,
     "unknown output type 'sub' (use NAME.xml, NAME.ods or FOLDER/)"},
    {"MissingOutputFolder",
     {"good.csv", "nowhere/out.ods"},
     4,
     "cannot write 'nowhere/out.ods': No such file or directory"},
    {"OutputUnderAFile",
     {"good.csv", "good.csv/out.xml"},
     4,
     "cannot write 'good.csv/out.xml': Not a directory"},
    {"OutputIsAFolder", {"good.csv", "sub.ods"}, 4, "cannot write 'sub.ods': it is a folder"},
    {"FolderOutputIsAFile",
     {"good.csv", "good.csv/"},
     4,
     "cannot write 'good.csv/': it exists and is not a folder"},
    {"WriteFailsSpreadsheetML", {"large.csv", "out.xml"}, 4, "cannot write 'out.xml': ", "", 4096},
    {"WriteFailsPackage", {"large.csv", "out.ods"}, 4, "cannot write 'out.ods': ", "", 4096},
    {"WriteFailsFolder", {"large.csv", "pkg/"}, 4, "cannot write 'pkg/': ", "", 4096},
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvertFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailure, ReportsAndLeavesTheOutputUntouched) {
  const FailureCase& c = GetParam();
  ScratchFolder folder;
  folder.Write("good.csv", "a,b\n1,2\n");
  folder.Write("bad.csv", "a,b\n1,2\n\"open,3\n4,5\n");
  folder.Write("large.csv", LargeCsv());
  fs::create_directory(folder / "sub");
  fs::create_directory(folder / "sub.ods");
  fs::create_directory(folder / "pkg");
  folder.Write("pkg/content.xml", "OLD");
  folder.Write("pkg/notes.txt", "mine");
  folder.Write("out.ods", "OLD");
  folder.Write("out.xml", "OLD");
  const std::vector<std::string> before = folder.List();

  RunOptions options;
  options.stdinText = c.stdinText;
  options.fileSizeLimit = c.fileSizeLimit;
  const RunResult result = Convert(folder, c.args, options);

  EXPECT_EQ(result.exitCode, c.exitCode);
  if (c.fileSizeLimit >= 0)  // the rest of the message comes from the writer
    EXPECT_THAT(result.err, StartsWith("kelvane-convert: " + c.message));
  else
    EXPECT_EQ(result.err, "kelvane-convert: " + c.message + "\n");
  EXPECT_THAT(result.err, Not(HasSubstr(".kelvane-convert-")));  // no staging path
  EXPECT_EQ(folder.List(), before);                              // no staging folder, no new output
  EXPECT_EQ(folder.Read("out.ods"), "OLD");
  EXPECT_EQ(folder.Read("out.xml"), "OLD");
  EXPECT_EQ(folder.List("pkg"), (std::vector<std::string>{"content.xml", "notes.txt"}));
  EXPECT_EQ(folder.Read("pkg/content.xml"), "OLD");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertOutput, SheetsAreNamedAfterTheirInputs) {
  ScratchFolder folder;
  fs::create_directory(folder / "dir");
  for (const char* name : {"x.csv", "data.csv", "dir/data.csv", "archive.tar.csv"})
    folder.Write(name, "1\n");
  RunOptions input;
  input.stdinText = "2\n";
  const RunResult result = Convert(
      folder,
      {"-n", "First", "x.csv", "data.csv", "dir/data.csv", "archive.tar.csv", "-", "out.xml"},
      input);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string xml = folder.Read("out.xml");
  std::vector<std::string> names;
  for (std::size_t at = xml.find("<Worksheet ss:Name=\""); at != std::string::npos;
       at = xml.find("<Worksheet ss:Name=\"", at + 1)) {
    const std::size_t start = at + 20;
    names.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "data", "data(1)", "archive.tar", "stdin"}));
}

TEST(ConvertOutput, OptionsReachTheSheet) {
  ScratchFolder folder;
  folder.Write("t.tsv", "name\tvalue\nsome longer text\t2\n");
  const RunResult result = Convert(folder, {"-d", "\\t", "--header", "--text", "t.tsv", "t.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string xml = folder.Read("t.xml");
  EXPECT_THAT(xml, HasSubstr("ss:Bold=\"1\""));
  EXPECT_THAT(xml, HasSubstr("<Column ss:Width=\"90\"/>"));  // 16 characters
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">2</ss:Data>"));
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">some longer text</ss:Data>"));
}

TEST(ConvertOutput, SheetNamesReadersRefuseAreReplacedAndSaid) {
  ScratchFolder folder;
  for (const char* name : {"q?.csv", "x:y.csv", "fine.csv"})
    folder.Write(name, "1\n");
  const RunResult result = Convert(folder, {"-n", "in/out", "-n", "'quoted", "fine.csv", "fine.csv",
                                            "q?.csv", "x:y.csv", "out.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string why = "' (spreadsheet programs refuse []*?:/\\ and a leading apostrophe)\n";
  EXPECT_EQ(result.err, "kelvane-convert: sheet name 'in/out' written as 'in_out" + why +
                            "kelvane-convert: sheet name ''quoted' written as '_quoted" + why +
                            "kelvane-convert: sheet name 'q?' written as 'q_" + why +
                            "kelvane-convert: sheet name 'x:y' written as 'x_y" + why);
  const std::string xml = folder.Read("out.xml");
  for (const char* name : {"in_out", "_quoted", "q_", "x_y"})
    EXPECT_THAT(xml, HasSubstr("<Worksheet ss:Name=\"" + std::string(name) + "\">"));
}

TEST(ConvertOutput, ReplacesAnExistingFileAndKeepsItsPermissions) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  for (const char* output : {"out.xml", "out.ods"}) {
    folder.Write(output, "OLD");
    ::chmod((folder / output).c_str(), 0640);
    const RunResult result = Convert(folder, {"in.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(folder.Read(output), "OLD");
    struct stat info {};
    ASSERT_EQ(::stat((folder / output).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << output;
  }
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"in.csv", "out.ods", "out.xml"}));
  EXPECT_THAT(folder.Read("out.xml"), StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_THAT(folder.Read("out.ods"), StartsWith("PK"));
}

TEST(ConvertOutput, CreatesAMissingFolderWithItsParents) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  const RunResult result = Convert(folder, {"in.csv", "new/deeper/"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"in.csv", "new"}));
  EXPECT_EQ(folder.List("new"), (std::vector<std::string>{"deeper"}));
  EXPECT_EQ(folder.List("new/deeper"),
            (std::vector<std::string>{"META-INF", "content.xml", "meta.xml", "mimetype",
                                      "settings.xml", "styles.xml"}));
  EXPECT_EQ(folder.List("new/deeper/META-INF"), (std::vector<std::string>{"manifest.xml"}));
  struct stat info {};
  ASSERT_EQ(::stat((folder / "new/deeper").c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);  // not the staging folder's private mode
}

TEST(ConvertOutput, UpdatesAnExistingFolderAndKeepsOtherFiles) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  for (const bool hasManifestFolder : {false, true}) {
    fs::remove_all(folder / "pkg");
    fs::create_directory(folder / "pkg");
    if (hasManifestFolder) {
      fs::create_directory(folder / "pkg/META-INF");
      folder.Write("pkg/META-INF/manifest.xml", "OLD");
    }
    folder.Write("pkg/content.xml", "OLD");
    folder.Write("pkg/notes.txt", "mine");
    const RunResult result = Convert(folder, {"in.csv", "pkg/"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(folder.List("pkg"),
              (std::vector<std::string>{"META-INF", "content.xml", "meta.xml", "notes.txt",
                                        "settings.xml", "styles.xml"}));
    EXPECT_THAT(folder.Read("pkg/content.xml"), StartsWith("<?xml"));
    EXPECT_THAT(folder.Read("pkg/META-INF/manifest.xml"), StartsWith("<?xml"));
    EXPECT_EQ(folder.Read("pkg/notes.txt"), "mine");
  }
}

TEST(ConvertOutput, ByteOrderMarkAndEmptyInputAreFine) {
  ScratchFolder folder;
  folder.Write("bom.csv",
               "\xEF\xBB\xBF"
               "a\n");
  folder.Write("empty.csv", "");
  const RunResult result = Convert(folder, {"bom.csv", "empty.csv", "out.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string xml = folder.Read("out.xml");
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">a</ss:Data>"));
  EXPECT_THAT(xml, HasSubstr("<Worksheet ss:Name=\"empty\">"));
}

TEST(ConvertSignal, AnInterruptedConversionLeavesNothingBehind) {
  ScratchFolder folder;
  int toChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  const std::string program = ConverterPath();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Reads standard input, which stays open: the conversion waits with its staging ready.
    ::dup2(toChild[0], STDIN_FILENO);
    ::close(toChild[1]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "-", "out.ods", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (folder.List().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(folder.List().size(), 1u);  // the staging folder
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(toChild[1]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(folder.List(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane::convert::testing
