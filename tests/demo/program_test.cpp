// The kelvane-demo program from the outside: its arguments, exit statuses and the files a
// batch run leaves in the current directory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kelvane/version.h"
#include "tests/demo/support.h"

namespace demotest {
namespace {

using namespace std::chrono_literals;

// Returns every path below the folder, relative to it and with forward slashes on any platform.
// Directories get a trailing slash, so an empty one still shows up and cannot pass for a file of
// the same name: META-INF inside ods_path is listed as "ods_path/META-INF/". An empty folder gives
// an empty set.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files.insert(fs::relative(entry.path(), folder).generic_string() +
                 (entry.is_directory() ? "/" : ""));
  }
  return files;
}

struct ArgumentCase {
  const char* label;
  std::vector<std::string> arguments;
  int status;
  std::string inOut;  // text standard output must contain ("" for nothing)
  std::string inErr;  // text standard error must contain ("" for nothing)
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay next to
// ArgumentCase; failures then show the label instead of a dump of the object's bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.label;
}

class ArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentsTest, ExitStatusAndMessages) {
  const ArgumentCase& c = GetParam();
  ScratchDir dir("demo-args");
  // The program path is argument zero, so the cases list only what a user would type after it.
  std::vector<std::string> argv{KELVANE_DEMO_PROGRAM};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const RunResult result = RunProgram(argv, dir.Path(), 60s);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.inOut.empty()) {
    EXPECT_EQ(result.out, "");
  } else {
    EXPECT_NE(result.out.find(c.inOut), std::string::npos) << result.out;
  }
  if (c.inErr.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
  }
  // Checked for every case, the refused ones too: with "--batch --help" it shows that the batch
  // did not start before the arguments were rejected.
  EXPECT_TRUE(FilesBelow(dir.Path()).empty()) << "only --batch writes files";
}

// The label becomes the last part of the test name, so it must be unique and made of letters and
// digits. "--batch" and "--help" are each accepted alone; TwoOptions shows that the pair is not.
INSTANTIATE_TEST_SUITE_P(
    Program, ArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "--batch    runs btnCreate and then btnFormula", ""},
        ArgumentCase{"Version",
                     {"--version"},
                     0,
                     std::string("kelvane-demo ") + KELVANE_VERSION_STRING + " (library " +
                         KELVANE_VERSION_STRING + ")\n",
                     ""},
        ArgumentCase{"UnknownOption", {"--window"}, 64, "", "Usage: kelvane-demo"},
        ArgumentCase{"TwoOptions", {"--batch", "--help"}, 64, "", "Usage: kelvane-demo"}),
    [](const auto& info) { return info.param.label; });

TEST(WindowTest, WithoutADisplayPointsToBatchAndWritesNothing) {
  ScratchDir dir("demo-nodisplay");
  // Both variables are emptied because a display inherited from the developer's session would let
  // the window open.
  const RunResult result = RunProgram({KELVANE_DEMO_PROGRAM}, dir.Path(), 60s,
                                      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  // A missing display counts as a failed run (1), not as a usage error (64).
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("kelvane-demo --batch"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(FilesBelow(dir.Path()).empty());
}

TEST(BatchTest, WritesTheOutputsOfBothSamplesAndTheChartSample) {
  ScratchDir dir("demo-batch");
  const RunResult result = RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, dir.Path(), 120s);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The sets must be equal, so a leftover temporary file fails the test just as a missing output
  // does.
  EXPECT_EQ(FilesBelow(dir.Path()),
            (std::set<std::string>{
                "save_test.xml", "save_test.ods", "save_test.xlsx", "excelxml_formula.xml",
                "ods_formula.ods", "excelxml_formula.xlsx", "ods_path/", "ods_path/mimetype",
                "ods_path/content.xml", "ods_path/meta.xml", "ods_path/settings.xml",
                "ods_path/styles.xml", "ods_path/META-INF/", "ods_path/META-INF/manifest.xml",
                "chart_sample.ods", "chart_sample.xlsx"}));
}

// Two runs write the same bytes apart from the creation time stamps.
TEST(BatchTest, EveryRunWritesTheSameSamples) {
  ScratchDir first("demo-run1");
  ScratchDir second("demo-run2");
  // Each run has its own directory, because a second run in the first one would overwrite the
  // files to compare.
  ASSERT_EQ(RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, first.Path(), 120s).status, 0);
  ASSERT_EQ(RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, second.Path(), 120s).status, 0);
  EXPECT_EQ(OutputDifferences(first.Path(), second.Path()), std::vector<std::string>{});
}

// A save that fails with an error ends that handler only; the run then exits with 1.
TEST(BatchTest, AnErrorIsReportedAndTheOtherSampleStillWritten) {
  ScratchDir dir("demo-batch-error");
  // A directory occupying the name of an output file makes that one save fail, whatever rights the
  // test runs with.
  fs::create_directory(dir / "save_test.ods");
  const RunResult result = RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, dir.Path(), 120s);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("save_test.ods"), std::string::npos) << result.err;
  // Both files come from btnFormula, which runs after btnCreate, so they prove that the batch went
  // on after the failed save.
  EXPECT_TRUE(fs::is_regular_file(dir / "excelxml_formula.xml"));
  EXPECT_TRUE(fs::is_regular_file(dir / "ods_formula.ods"));
}

}  // namespace
}  // namespace demotest
