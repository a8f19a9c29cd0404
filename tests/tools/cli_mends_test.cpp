// Smaller promises of kelvane-convert: a closed pipe, an output that is an input, sheets
// larger than the readers' grid, and sheet names the converter or a writer changes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"

namespace kelvane::convert::testing {
namespace {

using ::testing::HasSubstr;

// Runs the converter inside the scratch folder, so that arguments are bare names and messages
// repeat them without a path that differs from run to run.
RunResult Convert(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return RunIn(folder.Path(), ConverterPath(), args);
}

TEST(ConvertMends, HelpIntoAClosedPipeIsAFailedWrite) {
  ScratchFolder folder;
  for (const char* option : {"--help", "--version"}) {
    // The read end is closed before the fork, so the child inherits none. With a reader left open
    // in either process, the write would go into the pipe's buffer and succeed.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);  // nobody will read
    const std::string program = ConverterPath();
    const std::string err = folder / "err.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::dup2(errFd, STDERR_FILENO);
      ::execl(program.c_str(), program.c_str(), option, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGPIPE ends a process by default. The converter has to survive it and report the failed
    // write itself, with exit code 1.
    ASSERT_TRUE(WIFEXITED(status)) << option << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << option;
    EXPECT_EQ(folder.Read("err.txt"), "kelvane-convert: write error: Broken pipe\n") << option;
  }
}

TEST(ConvertMends, AnOutputThatIsAnInputIsRefused) {
  ScratchFolder folder;
  folder.Write("same.xml", "a,b\n");
  folder.Write("other.csv", "1\n");
  // same.xml is the second input and the output as well. The refusal must come before the file is
  // touched, so its text is compared afterwards.
  RunResult result = Convert(folder, {"other.csv", "same.xml", "same.xml"});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.err, "kelvane-convert: cannot write 'same.xml': it is the input 'same.xml'\n");
  EXPECT_EQ(folder.Read("same.xml"), "a,b\n");
  // Also under another name: a hard link is the same file.
  ASSERT_EQ(::link((folder / "same.xml").c_str(), (folder / "linked.xml").c_str()), 0);
  result = Convert(folder, {"same.xml", "linked.xml"});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(folder.Read("same.xml"), "a,b\n");
  // An output that is none of the inputs is still accepted.
  EXPECT_EQ(Convert(folder, {"other.csv", "new.xml"}).exitCode, 0);
}

TEST(ConvertMends, ASheetWiderThanLibreOfficesGridIsSaid) {
  ScratchFolder folder;
  std::string wide;
  // One column over the limit: one "a" and 16384 times ",a" make 16385 fields.
  for (int c = 0; c < 16385; ++c)
    wide += c == 0 ? "a" : ",a";
  folder.Write("wide.csv", wide + "\n");
  folder.Write("small.csv", "a,b\n");
  for (const char* output : {"out.ods", "out.xml", "out/"}) {
    // The warning is expected in spite of -q, for a file, a flat XML document and a folder alike.
    RunResult result = Convert(folder, {"-q", "wide.csv", output});
    EXPECT_EQ(result.exitCode, 0) << output << result.err;
    EXPECT_EQ(result.err,
              "kelvane-convert: warning: sheet 'wide' has 1 rows and 16385 columns; LibreOffice "
              "shows at most 1048576 rows and 16384 columns and drops the rest\n")
        << output;
    // The same run with two columns stays silent, so the warning depends on the sheet's size.
    result = Convert(folder, {"-q", "small.csv", output});
    EXPECT_EQ(result.err, "") << output;
  }
}

}  // namespace
}  // namespace kelvane::convert::testing
