// kelvane-convert with a password: it comes from --password-file or KELVANE_PASSWORD only,
// a password on the command line or one that cannot be used is refused before anything is
// written, and the output opens with the password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program.h"

namespace kelvane::convert::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kCsv = "name,value\nalpha,1\nbeta,2\n";

// KELVANE_PASSWORD for the scope of a test.
class ScopedPassword {
 public:
  // Null removes the variable, while "" sets it to an empty value; the converter treats the two
  // differently. The old value is copied first, because setenv may invalidate the pointer getenv
  // returned.
  explicit ScopedPassword(const char* value) {
    if (const char* old = std::getenv("KELVANE_PASSWORD")) previous_ = old;
    if (value != nullptr)
      setenv("KELVANE_PASSWORD", value, 1);
    else
      unsetenv("KELVANE_PASSWORD");
  }
  // Puts back what the constructor found, including the case that the variable was not set, so
  // that one test's password does not reach the next.
  ~ScopedPassword() {
    if (previous_)
      setenv("KELVANE_PASSWORD", previous_->c_str(), 1);
    else
      unsetenv("KELVANE_PASSWORD");
  }
  // A copy would restore the variable a second time, at the end of its own scope.
  ScopedPassword(const ScopedPassword&) = delete;
  ScopedPassword& operator=(const ScopedPassword&) = delete;

 private:
  std::optional<std::string> previous_;
};

RunResult Convert(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return RunIn(folder.Path(), ConverterPath(), args);
}

// Wraps text as one shell word. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What decrypt_xlsx.py prints for file with password: the cells, or "refused".
std::string Decrypt(const std::string& file, const std::string& password) {
  // Standard error is joined to the output, so if the script fails, its message appears in the
  // failed comparison.
  const std::string command =
      "/usr/bin/python3 " +
      Quoted(std::string(KELVANE_SOURCE_DIR) + "/tests/crypto/decrypt_xlsx.py") + " " +
      Quoted(file) + " " + Quoted(password) + " 2>&1";
  struct Closer {
    void operator()(FILE* pipe) const { pclose(pipe); }
  };
  // If popen fails the pointer is null: the loop below does not run, the result is empty and
  // pclose is not called.
  std::unique_ptr<FILE, Closer> pipe(popen(command.c_str(), "r"));
  std::string output;
  char buffer[4096];
  for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    output.append(buffer, n);
  return output;
}

// The cells of kCsv as the script prints them: texts in quotes, numbers without, which also shows
// that 1 and 2 were stored as numbers.
const std::string kCells = "A1\t'name'\nB1\t'value'\nA2\t'alpha'\nB2\t1\nA3\t'beta'\nB3\t2\n";

TEST(ConvertPassword, RefusedPasswordsLeaveNoOutput) {
  struct Case {
    std::vector<std::string> args;
    const char* environment;  // KELVANE_PASSWORD; null: unset
    int exitCode;
    std::string message;
  };
  // Mistakes in usage, an empty password among them, exit with 64; a password file that cannot be
  // read exits with 2. The last case takes its password from the environment, so the check on the
  // output's kind covers both sources.
  const std::vector<Case> cases = {
      {{"--password", "hunter2", "in.csv", "out.xlsx"},
       nullptr,
       64,
       "a password is not taken on the command line"},
      {{"--password=hunter2", "in.csv", "out.xlsx"},
       nullptr,
       64,
       "a password is not taken on the command line"},
      {{"--password-file", "missing.txt", "in.csv", "out.xlsx"},
       nullptr,
       2,
       "cannot read the password file 'missing.txt': No such file or directory"},
      {{"--password-file", "empty.txt", "in.csv", "out.xlsx"},
       nullptr,
       64,
       "the password file 'empty.txt' holds no password"},
      {{"--password-file", "newline.txt", "in.csv", "out.ods"},
       nullptr,
       64,
       "the password file 'newline.txt' holds no password"},
      {{"in.csv", "out.xlsx"}, "", 64, "KELVANE_PASSWORD is set but empty"},
      {{"--password-file", "password.txt", "in.csv", "out.xml"},
       nullptr,
       64,
       "a password encrypts NAME.xlsx or NAME.ods only, not 'out.xml'"},
      {{"in.csv", "folder/"},
       "hunter2",
       64,
       "a password encrypts NAME.xlsx or NAME.ods only, not 'folder/'"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.Write("in.csv", kCsv);
    folder.Write("empty.txt", "");
    folder.Write("newline.txt", "\n");
    folder.Write("password.txt", "hunter2\n");
    // Needed for the null cases too: a KELVANE_PASSWORD set in the shell that runs the tests would
    // otherwise take part in them.
    const ScopedPassword environment(c.environment);
    const RunResult result = Convert(folder, c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0];
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.args[0];
    // The password must not be repeated in an error message, not even when it was given on the
    // command line.
    EXPECT_THAT(result.err, Not(HasSubstr("hunter2")));
    // Only the four files written above may remain: no output, no partial file and no new folder.
    EXPECT_EQ(folder.List(),
              (std::vector<std::string>{"empty.txt", "in.csv", "newline.txt", "password.txt"}))
        << c.args[0];
  }
}

TEST(ConvertPassword, TheFileOrTheEnvironmentGivesThePassword) {
  ScratchFolder folder;
  folder.Write("in.csv", kCsv);
  // One trailing line feed is dropped; a second one belongs to the password. Non-ASCII
  // bytes are taken as UTF-8.
  folder.Write("password.txt", "p\xC3\xA4ss word\n");
  folder.Write("two-lines.txt", "secret\n\n");
  {
    // Set while the password files are used as well, to show that --password-file goes before the
    // environment: file.xlsx below refuses the environment's password.
    const ScopedPassword environment("from-the-environment");
    ASSERT_EQ(
        Convert(folder, {"--header", "--password-file", "password.txt", "in.csv", "file.xlsx"})
            .exitCode,
        0);
    ASSERT_EQ(
        Convert(folder, {"--header", "--password-file", "two-lines.txt", "in.csv", "lines.xlsx"})
            .exitCode,
        0);
    ASSERT_EQ(Convert(folder, {"--header", "in.csv", "environment.xlsx"}).exitCode, 0);
    ASSERT_EQ(Convert(folder, {"in.csv", "environment.ods"}).exitCode, 0);
  }
  EXPECT_EQ(Decrypt(folder / "file.xlsx", "p\xC3\xA4ss word"), kCells);
  // The line feed dropped from the file is not part of the password, so adding it back must fail.
  // two-lines.txt had two, and there the first one stays.
  EXPECT_EQ(Decrypt(folder / "file.xlsx", "p\xC3\xA4ss word\n"), "refused\n");
  EXPECT_EQ(Decrypt(folder / "file.xlsx", "from-the-environment"), "refused\n");
  EXPECT_EQ(Decrypt(folder / "lines.xlsx", "secret\n"), kCells);
  EXPECT_EQ(Decrypt(folder / "environment.xlsx", "from-the-environment"), kCells);
  // The ODS package holds its members encrypted: no cell text in the clear.
  const std::string ods = folder.Read("environment.ods");
  // A ZIP entry's name starts after a fixed header of 30 bytes. mimetype has to be the first entry
  // of an ODS package, encrypted or not, so that the file's type can be recognised.
  EXPECT_EQ(ods.substr(30, 8), "mimetype");
  EXPECT_EQ(ods.find("alpha"), std::string::npos);
  // Without a password the output is an ordinary package.
  const ScopedPassword none(nullptr);
  ASSERT_EQ(Convert(folder, {"in.csv", "plain.xlsx"}).exitCode, 0);
  // "PK" begins a ZIP file. An encrypted xlsx is a compound file with other first bytes, so this
  // shows that no encryption took place.
  EXPECT_EQ(folder.Read("plain.xlsx").substr(0, 2), "PK");
}

}  // namespace
}  // namespace kelvane::convert::testing
