// Runs the built kelvane-convert: exit codes, messages, and what is left on disk.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The scratch folder is the working directory, so arguments and expected messages can use the same
// relative names. The options add standard input, a path for standard output or a limit on file
// size.
RunResult Convert(const ScratchFolder& folder, const std::vector<std::string>& args,
                  const RunOptions& options = {}) {
  return RunIn(folder.Path(), ConverterPath(), args, options);
}

// Enough rows that every writer has flushed a few blocks before it ends.
std::string LargeCsv() {
  std::string csv;
  // A row has 15 bytes besides its number, and the numbers 0 to 19999 have 88890 digits, so the
  // text is 20000 * 15 + 88890 = 388890 bytes, far more than the 4096 that the write-failure cases
  // allow.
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
  // The folder has no a.csv. A usage error must therefore be found before the inputs are opened;
  // otherwise the run would end with 2 for an unreadable input instead of 64.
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
  // Fragments of the rules that users rely on: the number forms, the column width, the exit codes
  // and what happens to a file that is replaced. A change to the wording of the help has to be
  // repeated here.
  for (const char* text : {"1., .5, +1e5, 1e+05", "fits the widest line of its fields",
                           "  2   an INPUT", "  3   an INPUT", "  4   OUTPUT", "  64  usage",
                           "replaced, not rewritten in place", "keeps its owner, group and mode"})
    EXPECT_THAT(result.out, HasSubstr(text));
  EXPECT_EQ(result.err, "");
  // It fits a terminal of 80 columns, with the cursor's column to spare.
  std::istringstream lines(result.out);
  // getline drops the line break, so the size is that of the visible text: 79 characters pass and
  // 80 do not.
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 79u) << line;
}

TEST(ConvertUsage, HelpAndVersionToAFullDiskFail) {
  ScratchFolder folder;
  for (const char* option : {"--help", "--version"}) {
    RunOptions options;
    // Writes to /dev/full fail with ENOSPC. Short output can sit in a buffer until it is flushed,
    // so the converter passes only if it also notices a failure at the last flush.
    options.stdoutPath = "/dev/full";
    const RunResult result = Convert(folder, {option}, options);
    EXPECT_EQ(result.exitCode, 1) << option;
    EXPECT_EQ(result.err, "kelvane-convert: write error: No space left on device\n") << option;
  }
}

// Keeps the help and the manual page in step: the page is formatted by groff, and the help's lines
// are then searched for in the result, so a line changed in one place and not in the other fails
// here.
TEST(ConvertUsage, TheManualPageShowsEveryLineOfTheHelp) {
  ScratchFolder folder;
  const RunResult help = Convert(folder, {"--help"});
  ASSERT_EQ(help.exitCode, 0);
  // groff with every warning on; the page is read as plain text without overstriking.
  const RunResult page =
      RunIn(folder.Path(), "/usr/bin/groff",
            {"-man", "-Tascii", "-ww", "-P-c", "-P-b", "-P-u", KELVANE_CONVERT_MANPAGE});
  ASSERT_EQ(page.exitCode, 0) << page.err;
  EXPECT_EQ(page.err, "");
  // A heading has to stand alone at the left margin, so the same word inside a paragraph does not
  // count.
  for (const char* heading :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"})
    EXPECT_THAT(page.out, HasSubstr("\n" + std::string(heading) + "\n"));
  // The text before SYNOPSIS is the NAME section, which is where the output formats have to be
  // mentioned.
  for (const char* format : {"SpreadsheetML", "ODS", ".xlsx"})
    EXPECT_THAT(page.out.substr(0, page.out.find("SYNOPSIS")), HasSubstr(format));
  EXPECT_THAT(page.out, HasSubstr("KELVANE_THREADS"));
  std::istringstream lines(help.out);
  std::string usage;  // the synopsis
  // The usage line is taken off first and not compared.
  std::getline(lines, usage);
  for (std::string line; std::getline(lines, line);) {
    // The indentation is dropped, since the page may indent differently. Blank lines and headings
    // ending in a colon are skipped. What remains is matched as one piece, so the page must break
    // its lines where the help does.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.ends_with(':')) continue;
    EXPECT_THAT(page.out, HasSubstr(line.substr(start))) << line;
  }
}

// Waits until the converter has made its staging folder in folder (or sub of it).
void AwaitStaging(const ScratchFolder& folder, const std::string& sub = "") {
  // Polls until the folder shows up, for 30 seconds at most. The fatal assertion returns from this
  // helper alone: after a timeout the calling test is marked as failed but goes on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    for (const std::string& name : folder.List(sub))
      if (name.starts_with(".kelvane-convert-")) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no staging folder appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits until process pid holds a descriptor of folder: it has made and opened it.
void AwaitOpenFolder(int pid, const std::string& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // On Linux this folder holds one symbolic link per open descriptor, pointing to the path of what
  // is open. The folder argument must therefore be written as the kernel writes it, absolute and
  // without links in it.
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (;;) {
    // A descriptor may close between the listing and the reading of its link. With an error_code,
    // read_symlink then gives an empty path instead of throwing, and the search goes on.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error))
      if (fs::read_symlink(entry.path(), error) == folder) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the folder was never opened";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(ConvertInput, AFileThatShrinksWhileItIsReadIsAnInputError) {
  ScratchFolder folder;
  folder.Write("big.csv", LargeCsv());
  const std::size_t size = LargeCsv().size();
  folder.Write("out.ods", "OLD");
  // The inputs are opened first; standard input, read first, holds the conversion there.
  HeldRun run(folder.Path(), ConverterPath(), {"-", "big.csv", "out.ods"});
  // The staging folder is the sign that the inputs are open. Truncating earlier would just give
  // the converter a file of 10 bytes from the start, and no error.
  AwaitStaging(folder);
  ASSERT_EQ(::truncate((folder / "big.csv").c_str(), 10), 0);
  // Supplies the awaited standard input and ends it, so the conversion moves on to big.csv, which
  // is now 10 bytes long.
  const RunResult result = run.Finish("a,b\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "kelvane-convert: cannot read 'big.csv': it became shorter while it was "
            "read (" +
                std::to_string(size) + " bytes before, 10 now)\n");
  // The exact listing also shows that the staging folder is gone after the failure.
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"big.csv", "out.ods"}));
  EXPECT_EQ(folder.Read("out.ods"), "OLD");
}

// The input is read twice; a pipe, which cannot be, is kept in a temporary file meanwhile.
TEST(ConvertInput, StandardInputOnAPipeConvertsAsTheSameFileDoes) {
  ScratchFolder folder;
  // Past a reading block of its own, with quoted line breaks, and a fault near its end.
  std::string csv = "name,\"note\nwith a break\",n\n";
  for (int i = 0; i < 60000; ++i)
    csv +=
        "row " + std::to_string(i) + ",\"a, \"\"quoted\"\"\r\ntext\"," + std::to_string(i) + "\n";
  // The byte FF does not occur in UTF-8, so this row forces one replacement.
  csv += "bad \xFF,end,1\n";
  folder.Write("in.csv", csv);
  // -n gives both documents the same sheet name; without it the second would be named after
  // standard input and the two could not be equal.
  const RunResult fromFile = Convert(folder, {"--header", "-n", "in", "in.csv", "file.xml"});
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  HeldRun run(folder.Path(), ConverterPath(), {"--header", "-n", "in", "-", "pipe.xml"});
  const RunResult fromPipe = run.Finish(csv);
  ASSERT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
  EXPECT_EQ(fromFile.err, "kelvane-convert: in.csv:120003: invalid UTF-8 replaced by U+FFFD\n");
  EXPECT_EQ(fromPipe.err,
            "kelvane-convert: standard input:120003: invalid UTF-8 replaced by U+FFFD\n");
  // The same document but for the time it was made.
  const auto withoutTime = [](std::string xml) {
    // Cuts from the opening tag up to the closing one, so that two runs in different seconds
    // compare equal. A document without the element is left as it is.
    const std::size_t at = xml.find("<Created>");
    return at == std::string::npos ? xml : xml.erase(at, xml.find("</Created>") - at);
  };
  const std::string xml = folder.Read("file.xml");
  // Proves that the last row arrived; two documents cut short at the same place would still be
  // equal.
  EXPECT_THAT(xml, HasSubstr(">row 59999<"));
  EXPECT_EQ(withoutTime(folder.Read("pipe.xml")), withoutTime(xml));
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
  // Also becomes part of the test's name, where googletest accepts letters, digits and underscores
  // but no spaces or dashes.
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string message;  // the whole of standard error, after "kelvane-convert: "
  std::string stdinText = "";
  // -1 means no limit. A limit also changes the comparison: message is then just the beginning of
  // what is expected, as the reason after it is not fixed here.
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
     "unknown output type 'out.txt' (use NAME.xml, NAME.ods, NAME.xlsx or FOLDER/)"},
    {"FolderWithoutSlash",
     {"good.csv", "sub"},
     4,
     "unknown output type 'sub' (use NAME.xml, NAME.ods, NAME.xlsx or FOLDER/)"},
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
    {"SheetWiderThanTheXlsxGrid",
     {"wide.csv", "out.xlsx"},
     4,
     "cannot write 'out.xlsx': sheet 'wide' has 16385 columns and 1 rows; an .xlsx sheet holds "
     "at most 16384 columns and 1048576 rows"},
};

// Without this, googletest would print a failing case as raw bytes. It is found through the
// namespace of FailureCase, so the two have to stay in the same one.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvertFailure : public ::testing::TestWithParam<FailureCase> {};

// Sets up the same folder for each case, runs the failing conversion and then checks that the old
// outputs, the package folder and the listing are what they were.
TEST_P(ConvertFailure, ReportsAndLeavesTheOutputUntouched) {
  const FailureCase& c = GetParam();
  ScratchFolder folder;
  folder.Write("good.csv", "a,b\n1,2\n");
  folder.Write("bad.csv", "a,b\n1,2\n\"open,3\n4,5\n");
  folder.Write("large.csv", LargeCsv());
  // 16384 commas separate 16385 empty fields, one more than an .xlsx sheet can hold.
  folder.Write("wide.csv", std::string(16384, ',') + "\n");
  fs::create_directory(folder / "sub");
  // A folder with a known extension, so that the case gets past the check of the output type and
  // fails because it is a folder.
  fs::create_directory(folder / "sub.ods");
  fs::create_directory(folder / "pkg");
  folder.Write("pkg/content.xml", "OLD");
  folder.Write("pkg/notes.txt", "mine");
  folder.Write("out.ods", "OLD");
  folder.Write("out.xml", "OLD");
  // Taken after the set-up is complete, so that whatever differs later was done by the converter.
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
  // List() gives the direct entries of one folder, so a file added to or lost from pkg would not
  // show in the listing above.
  EXPECT_EQ(folder.List("pkg"), (std::vector<std::string>{"content.xml", "notes.txt"}));
  EXPECT_EQ(folder.Read("pkg/content.xml"), "OLD");
}

// Names the tests after their cases instead of numbering them, so a failure says which case it was
// and one case can be run alone by a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertOutput, SheetsAreNamedAfterTheirInputs) {
  ScratchFolder folder;
  fs::create_directory(folder / "dir");
  for (const char* name : {"x.csv", "data.csv", "dir/data.csv", "archive.tar.csv"})
    folder.Write(name, "1\n");
  RunOptions input;
  input.stdinText = "2\n";
  // The one -n goes to the first input, and the others take their file names without the folder
  // and the last extension, so archive.tar.csv gives archive.tar. The second "data" gets "(1)", as
  // sheet names must differ, and standard input becomes "stdin".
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
    // The searched text is 20 characters long, up to and including the opening quote, so the name
    // starts right behind it.
    const std::size_t start = at + 20;
    names.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "data", "data(1)", "archive.tar", "stdin"}));
}

TEST(ConvertOutput, OptionsReachTheSheet) {
  ScratchFolder folder;
  folder.Write("t.tsv", "name\tvalue\nsome longer text\t2\n");
  // The delimiter is passed as two characters, a backslash and a t, the way a user types it in a
  // shell; the converter has to turn them into a tab.
  const RunResult result = Convert(folder, {"-d", "\\t", "--header", "--text", "t.tsv", "t.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string xml = folder.Read("t.xml");
  EXPECT_THAT(xml, HasSubstr("ss:Bold=\"1\""));
  EXPECT_THAT(xml, HasSubstr("<Column ss:Width=\"95.5\"/>"));  // "some longer text"
  // Without --text the 2 could have been written as a number.
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">2</ss:Data>"));
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">some longer text</ss:Data>"));
}

TEST(ConvertOutput, FreezeAndAutofilterReachEverySheet) {
  ScratchFolder folder;
  folder.Write("a.csv", "name,value\nx,1\ny,2\n");
  folder.Write("b.csv", "k\n1\n");
  const RunResult result =
      Convert(folder, {"--freeze", "B2", "--autofilter", "a.csv", "b.csv", "t.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string xml = folder.Read("t.xml");
  // The filter covers the filled area of its own sheet: a.csv has 3 rows and 2 columns and ends at
  // R3C2, b.csv has 2 rows and 1 column and ends at R2C1.
  EXPECT_THAT(xml, HasSubstr("<AutoFilter x:Range=\"R1C1:R3C2\""));
  EXPECT_THAT(xml, HasSubstr("<AutoFilter x:Range=\"R1C1:R2C1\""));
  // Both sheets frozen at B2.
  std::size_t frozen = 0;
  for (std::size_t at = xml.find("<FreezePanes/>"); at != std::string::npos;
       at = xml.find("<FreezePanes/>", at + 1))
    ++frozen;
  EXPECT_EQ(frozen, 2u);
  // B2 is the first cell that scrolls, so one row above it and one column to its left stay in
  // place.
  EXPECT_THAT(xml, HasSubstr("<SplitHorizontal>1</SplitHorizontal>"));
  EXPECT_THAT(xml, HasSubstr("<SplitVertical>1</SplitVertical>"));
}

TEST(ConvertOutput, SheetNamesReadersRefuseAreReplacedAndSaid) {
  ScratchFolder folder;
  for (const char* name : {"q?.csv", "x:y.csv", "fine.csv"})
    folder.Write(name, "1\n");
  // The two -n names go to the first two inputs, which may be the same file. The other two sheets
  // get their refused characters from the file names, so both origins of a name are covered.
  const RunResult result = Convert(folder, {"-n", "in/out", "-n", "'quoted", "fine.csv", "fine.csv",
                                            "q?.csv", "x:y.csv", "out.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Starts with the quote that closes the new name, as the messages below are put together around
  // it.
  const std::string why = "' (spreadsheet programs refuse []*?:/\\ and a leading apostrophe)\n";
  // One line per changed name, in the order of the sheets. An apostrophe is replaced in front of a
  // name: 'quoted becomes _quoted.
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
  for (const char* output : {"out.xml", "out.ods", "out.xlsx"}) {
    folder.Write(output, "OLD");
    ::chmod((folder / output).c_str(), 0640);
    const RunResult result = Convert(folder, {"in.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(folder.Read(output), "OLD");
    struct stat info {};
    ASSERT_EQ(::stat((folder / output).c_str(), &info), 0);
    // Under the common umask of 022 a newly made file would have 0644, so 0640 shows that the mode
    // was taken over from the old file.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << output;
  }
  // No staging folder and no backup of the old file may remain beside the outputs.
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"in.csv", "out.ods", "out.xlsx", "out.xml"}));
  EXPECT_THAT(folder.Read("out.xml"), StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  // Both formats are ZIP archives, which begin with the letters PK.
  EXPECT_THAT(folder.Read("out.ods"), StartsWith("PK"));
  EXPECT_THAT(folder.Read("out.xlsx"), StartsWith("PK"));
}

TEST(ConvertOutput, CreatesAMissingFolderWithItsParents) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  // The slash at the end asks for the package as a folder of loose files. Neither "new" nor
  // "deeper" exists yet.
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
  // The umask can be read only by setting it, so it is put back at once. With a umask of 022 the
  // folder must have 0777 & ~022 = 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);  // not the staging folder's private mode
}

TEST(ConvertOutput, UpdatesAnExistingFolderAndKeepsOtherFiles) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  // META-INF is a folder inside the package. It has to be created in the first round, while in the
  // second the manifest inside it has to be replaced.
  for (const bool hasManifestFolder : {false, true}) {
    // Starts the round with a new folder, so the files written by the previous round cannot
    // satisfy the checks.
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
              (std::vector<std::string>{"META-INF", "content.xml", "meta.xml", "mimetype",
                                        "notes.txt", "settings.xml", "styles.xml"}));
    EXPECT_THAT(folder.Read("pkg/content.xml"), StartsWith("<?xml"));
    EXPECT_THAT(folder.Read("pkg/META-INF/manifest.xml"), StartsWith("<?xml"));
    EXPECT_EQ(folder.Read("pkg/notes.txt"), "mine");
  }
}

TEST(ConvertOutput, ByteOrderMarkAndEmptyInputAreFine) {
  ScratchFolder folder;
  // The literal is split because a hex escape takes in the hex digits that follow: unsplit, the
  // "a" would become part of the last escape.
  folder.Write("bom.csv",
               "\xEF\xBB\xBF"
               "a\n");
  folder.Write("empty.csv", "");
  const RunResult result = Convert(folder, {"bom.csv", "empty.csv", "out.xml"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string xml = folder.Read("out.xml");
  // The tag stands directly before the "a", so a byte order mark kept as text would fail here.
  EXPECT_THAT(xml, HasSubstr("<ss:Data ss:Type=\"String\">a</ss:Data>"));
  EXPECT_THAT(xml, HasSubstr("<Worksheet ss:Name=\"empty\">"));
}

TEST(ConvertStaging, AStagingFolderSwappedForALinkRedirectsNothing) {
  ScratchFolder folder;
  // A folder the attacker cannot write, with files of the same names as the outputs.
  fs::create_directory(folder / "victim");
  // The names match the outputs, so a write or rename that followed the link would overwrite these
  // files.
  for (const char* name : {"out.xml", "out.ods"})
    folder.Write(std::string("victim/") + name, "PRECIOUS");
  struct Case {
    std::string output;
    int exitCode;
    std::string err;
  };
  // For a single file the run still succeeds, although the path of its staging folder now leads
  // elsewhere. For new/ the staging folder itself would become the result, and as it is no longer
  // in its place the run has to refuse.
  const Case cases[] = {
      {"out.xml", 0, ""},
      {"out.ods", 0, ""},
      {"new/", 4,
       "kelvane-convert: cannot write 'new/': its staging folder was moved by another "
       "program\n"},
  };
  // From the second round on, out.xml and out.ods exist, so replacing a file is covered as well as
  // creating one.
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      HeldRun run(folder.Path(), ConverterPath(), {"-", c.output});
      AwaitStaging(folder);
      std::string staging;
      for (const std::string& name : folder.List())
        if (name.starts_with(".kelvane-convert-")) staging = name;
      // Making the folder and opening it are two steps. A swap between them would make the
      // converter open the link, which is another case than the one tested here.
      AwaitOpenFolder(run.Pid(), folder / staging);
      // The staging folder moved aside and a link to the victim put in its place, while the
      // conversion waits for its input.
      ASSERT_EQ(::rename((folder / staging).c_str(), (folder / "moved").c_str()), 0);
      // A relative target is resolved from the link's own folder, so this leads to the victim
      // folder made above.
      ASSERT_EQ(::symlink("victim", (folder / staging).c_str()), 0);
      const RunResult result = run.Finish("a,b\n1,2\n");
      EXPECT_EQ(result.exitCode, c.exitCode) << c.output << ": " << result.err;
      EXPECT_EQ(result.err, c.err) << c.output;
      EXPECT_EQ(folder.List("victim"), (std::vector<std::string>{"out.ods", "out.xml"}));
      for (const char* name : {"out.xml", "out.ods"})
        EXPECT_EQ(folder.Read(std::string("victim/") + name), "PRECIOUS") << c.output;
      // The real staging folder has to be empty too: its file was either renamed out of it or
      // cleaned up.
      EXPECT_EQ(folder.List("moved"), std::vector<std::string>{}) << c.output;
      // Removes the link, not what it points to. If it stayed, AwaitStaging would find it in the
      // next case and return too early.
      fs::remove(folder / staging);
      fs::remove_all(folder / "moved");
    }
  }
  EXPECT_THAT(folder.Read("out.xml"), StartsWith("<?xml"));
  EXPECT_THAT(folder.Read("out.ods"), StartsWith("PK"));
  EXPECT_EQ(folder.List(), (std::vector<std::string>{"out.ods", "out.xml", "victim"}));
}

TEST(ConvertStaging, FoldersOfKilledRunsAreRemovedAndNothingElse) {
  ScratchFolder folder;
  folder.Write("in.csv", "a\n");
  // Supplies a process number that belongs to no running process: the child ends at once and is
  // waited for. Before the wait it would be a zombie, whose number still counts as in use.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  const std::string prefix = ".kelvane-convert-";
  // A staging folder's name is the prefix, the process number, a dash and six characters. Gone01,
  // Locked, AFile1 and ALink1 all have six, so they differ from one another in something other
  // than the name.
  const std::string ofDead = prefix + std::to_string(dead) + "-";
  for (const char* home : {"", "pkg/"}) {
    const std::string at = folder / home;
    fs::create_directories(at);
    // Removed: a killed run's folder, with what it had written.
    fs::create_directories(at + ofDead + "Gone01/META-INF");
    folder.Write(std::string(home) + ofDead + "Gone01/out.xml", "partial");
    folder.Write(std::string(home) + ofDead + "Gone01/META-INF/manifest.xml", "partial");
    // Kept: a live process's folder, one whose lock is held, a file and a link under such
    // names, and names that are no staging folder's.
    fs::create_directory(at + prefix + std::to_string(::getpid()) + "-Alive1");
    // Its process is dead as well; the lock taken on it further down is what has to protect it.
    fs::create_directory(at + ofDead + "Locked");
    fs::create_directory(at + "victim");
    // The link ALink1 leads here. A clean-up that followed links would delete this file.
    folder.Write(std::string(home) + "victim/keep", "mine");
    folder.Write(std::string(home) + ofDead + "AFile1", "mine");
    fs::create_directory_symlink("victim", at + ofDead + "ALink1");
    // This name has no process number, and the next one ends in seven characters instead of six.
    fs::create_directory(at + prefix + "Old123");
    fs::create_directory(at + ofDead + "TooLong");
  }
  std::vector<int> locks;
  for (const char* home : {"", "pkg/"}) {
    // The lock lives as long as the descriptor, so the descriptors are kept and closed at the end
    // of the test. A lock from flock belongs to one opening of the folder, so the converter, which
    // opens it anew, finds it taken.
    locks.push_back(
        ::open((folder / (std::string(home) + ofDead + "Locked")).c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
  }
  // What must still be there afterwards: the present entries without the one folder to be removed.
  const std::vector<std::string> keptHere = [&] {
    std::vector<std::string> names = folder.List();
    std::erase(names, ofDead + "Gone01");
    return names;
  }();
  // A run cleans the folder its output goes into: the first run the scratch folder, the second
  // pkg. Each must report exactly one removal, so the first may not look into pkg and the second
  // has nothing else to say.
  for (const char* output : {"out.xml", "pkg/"}) {
    const RunResult result = Convert(folder, {"in.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string home = output == std::string("out.xml") ? "." : folder.Path() + "/pkg";
    EXPECT_EQ(result.err, "kelvane-convert: removed '" + home + "/" + ofDead +
                              "Gone01', left behind by an earlier run that was killed\n");
  }
  std::vector<std::string> expected = keptHere;
  expected.push_back("out.xml");
  // List() returns sorted names, so the appended out.xml has to be moved to its place.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.List(), expected);
  const std::vector<std::string> inPackage = folder.List("pkg");
  // Counted by name, because the package's own files have joined the folder and the full list is
  // not of interest.
  EXPECT_EQ(std::count(inPackage.begin(), inPackage.end(), ofDead + "Gone01"), 0);
  EXPECT_EQ(std::count(inPackage.begin(), inPackage.end(), ofDead + "Locked"), 1);
  EXPECT_EQ(std::count(inPackage.begin(), inPackage.end(), ofDead + "ALink1"), 1);
  EXPECT_EQ(folder.Read("victim/keep"), "mine");
  EXPECT_EQ(folder.Read("pkg/victim/keep"), "mine");
  for (const int fd : locks)
    ::close(fd);
}

// The system calls of a conversion, each line with the paths of its descriptors.
std::vector<std::string> TracedCalls(const ScratchFolder& folder,
                                     const std::vector<std::string>& args) {
  // The leak checker of a sanitized build cannot run under ptrace.
  std::vector<std::string> traced = {"-f",
                                     "-qq",
                                     "-y",
                                     "-o",
                                     folder / "trace.txt",
                                     "-E",
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     "-e",
                                     "trace=fsync,fdatasync,rename,renameat,renameat2",
                                     ConverterPath()};
  // What comes after the converter's path is passed to the converter, so its arguments have to be
  // added last.
  traced.insert(traced.end(), args.begin(), args.end());
  const RunResult result = RunIn(folder.Path(), "/usr/bin/strace", traced);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> lines;
  std::istringstream text(folder.Read("trace.txt"));
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  // The trace lies in the same folder as the inputs and outputs; it is removed so that the next
  // run starts without it.
  fs::remove(folder / "trace.txt");
  return lines;
}

TEST(ConvertOutput, TheResultIsOnTheDiskBeforeAndAfterItsRename) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  fs::create_directory(folder / "pkg");
  folder.Write("pkg/content.xml", "OLD");
  struct Case {
    std::string output;
    std::string home;     // the folder the result is renamed into
    // strace -y prints a descriptor with its path as in 5</folder/out.xml>, so the ">" marks the
    // end of the file name.
    std::string member;   // a file flushed before the rename
    // For pkg/, which exists, the members are moved into it one by one and META-INF comes last;
    // for new/ the whole folder is renamed at once.
    std::string renamed;  // the name the last rename gives
  };
  const Case cases[] = {
      {"out.xml", folder.Path(), "/out.xml>", "\"out.xml\""},
      {"out.ods", folder.Path(), "/out.ods>", "\"out.ods\""},
      {"new/", folder.Path(), "/content.xml>", "\"new\""},
      {"pkg/", folder / "pkg", "/META-INF/manifest.xml>", "\"META-INF\""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> calls = TracedCalls(folder, {"in.csv", c.output});
    // The number of calls stands for "not found". The loop does not stop at a match, so the last
    // fitting rename wins.
    std::size_t rename = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].find("rename") != std::string::npos &&
          calls[i].find(c.renamed) != std::string::npos)
        rename = i;
    ASSERT_LT(rename, calls.size()) << c.output;
    // The file has to be flushed while it is still in the staging folder. Otherwise a crash after
    // the rename could leave the new name with incomplete contents. An fdatasync would appear in
    // the trace but is not accepted here.
    bool flushedBefore = false;
    for (std::size_t i = 0; i < rename; ++i)
      flushedBefore |= calls[i].find("fsync(") != std::string::npos &&
                       calls[i].find(".kelvane-convert-") != std::string::npos &&
                       calls[i].find(c.member) != std::string::npos;
    EXPECT_TRUE(flushedBefore) << c.output << ": " << calls[rename];
    // The rename is a change to the folder, so the folder needs its own fsync for the new name to
    // survive a crash. The ">)" requires the folder itself, not a file inside it.
    bool folderAfter = false;
    for (std::size_t i = rename + 1; i < calls.size(); ++i)
      folderAfter |= calls[i].find("fsync(") != std::string::npos &&
                     calls[i].find("<" + c.home + ">)") != std::string::npos;
    EXPECT_TRUE(folderAfter) << c.output;
  }
}

TEST(ConvertOutput, AReplacedFileKeepsItsOwnerGroupAndModeButNotItsLinks) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  // Root may give a file to anyone; another user can only keep its own.
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  // As root, an id other than root's own is needed: a converter that did not restore the owner
  // would leave 0, and the check would notice.
  const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
  for (const char* output : {"out.xml", "out.ods", "out.xlsx"}) {
    folder.Write(output, "OLD");
    ASSERT_EQ(::chown((folder / output).c_str(), owner, group), 0);
    ASSERT_EQ(::chmod((folder / output).c_str(), 0640), 0);
    // A second name for the old file. If the converter wrote into the file itself, this name would
    // show the new contents and the link count would stay 2.
    const std::string link = std::string(output) + ".link";
    ASSERT_EQ(::link((folder / output).c_str(), (folder / link).c_str()), 0);
    const RunResult result = Convert(folder, {"in.csv", output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::stat((folder / output).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner) << output;
    EXPECT_EQ(info.st_gid, group) << output;
    // 07777 includes the set-id and sticky bits, so a bit added by the converter would show as
    // well.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << output;
    EXPECT_EQ(info.st_nlink, 1u) << output;
    EXPECT_EQ(folder.Read(link), "OLD");  // replaced, not rewritten in place
  }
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
    // The converter gets a relative output name, so it must start in the scratch folder. The codes
    // 126 and 127 tell a failed chdir from a failed exec.
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "-", "out.ods", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The scratch folder starts empty, so its first entry is the staging folder. A timeout is caught
  // by the assertion after the loop.
  while (folder.List().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(folder.List().size(), 1u);  // the staging folder
  ::kill(child, SIGTERM);
  int status = 0;
  // The write end of the pipe stays open until the converter has ended. Closed earlier, it would
  // end the input, and the conversion might finish before the signal takes effect.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(toChild[1]);
  // The converter has to clean up and still end by the signal rather than with an exit code, so
  // that a shell or script sees it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // The default action of SIGTERM would end the process at once and leave the staging folder, so
  // an empty folder shows that the signal was handled.
  EXPECT_EQ(folder.List(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane::convert::testing
