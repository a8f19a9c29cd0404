// What the demo's handlers do when a save fails: a status is reported on standard error and
// the next save still runs; an error ends the handler and reaches the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/unit1.h"
#include "kelvane/toolkit/forms/forms.h"
#include "tests/demo/support.h"

namespace demotest {
namespace {

using kelvane_demo::TForm1;

// A save target made unusable by something already standing in its place.
struct BlockedSave {
  const char* label;
  bool formulaButton;
  const char* blocker;  // path created before the click
  bool blockerIsFolder;
  std::string reported;  // what standard error must say
  std::vector<std::string> stillWritten;
};
void PrintTo(const BlockedSave& c, std::ostream* out) {
  *out << c.label;
}

class BlockedSaveTest : public ::testing::TestWithParam<BlockedSave> {};

TEST_P(BlockedSaveTest, IsReportedAndTheNextSaveRuns) {
  const BlockedSave& c = GetParam();
  ScratchDir dir("demo-blocked");
  CurrentDirGuard inDir(dir.Path());
  if (c.blockerIsFolder) {
    fs::create_directory(c.blocker);
  } else {
    WriteFile(c.blocker, "in the way");
  }

  TForm1 form;
  testing::internal::CaptureStderr();
  if (c.formulaButton) {
    form.btnFormulaClick(nullptr);
  } else {
    form.btnCreateClick(nullptr);
  }
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(err, c.reported);
  EXPECT_EQ(form.FailedSaves(), 1);
  for (const std::string& file : c.stillWritten) {
    EXPECT_TRUE(fs::is_regular_file(file) && fs::file_size(file) > 0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, BlockedSaveTest,
    ::testing::Values(
        BlockedSave{"XmlFileIsAFolder",
                    false,
                    "save_test.xml",
                    true,
                    "kelvane-demo: saving \"save_test.xml\" failed with status 1\n",
                    {"ods_path/content.xml", "ods_path/META-INF/manifest.xml", "save_test.ods"}},
        BlockedSave{"FormulaXmlFileIsAFolder",
                    true,
                    "excelxml_formula.xml",
                    true,
                    "kelvane-demo: saving \"excelxml_formula.xml\" failed with status 1\n",
                    {"ods_path/content.xml", "ods_formula.ods"}},
        BlockedSave{"OdsFolderIsAFile",
                    false,
                    "ods_path",
                    false,
                    "kelvane-demo: saving \"ods_path/\" failed with status 3\n",
                    {"save_test.xml", "save_test.ods"}}),
    [](const auto& info) { return info.param.label; });

// A package that cannot be written raises an error: the click ends there, the error goes
// to the application's handler, and the other button still works afterwards.
TEST(HandlerErrorTest, ReachesTheApplicationAndEndsOnlyThatClick) {
  ScratchDir dir("demo-error");
  CurrentDirGuard inDir(dir.Path());
  fs::create_directory("save_test.ods");

  kelvane::TApplication application;
  std::vector<std::string> reports;
  application.SetOnException([&reports](kelvane::TComponent* sender, const std::string& message) {
    reports.push_back(sender->Name() + ": " + message);
  });
  TForm1& form = application.CreateForm<TForm1>();

  EXPECT_FALSE(form.btnCreate.Click());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("btnCreate: "), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("save_test.ods"), std::string::npos) << reports[0];
  EXPECT_TRUE(fs::is_regular_file("save_test.xml"));
  EXPECT_TRUE(fs::is_regular_file("ods_path/content.xml"));

  EXPECT_TRUE(form.btnFormula.Click());
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(application.ErrorCount(), 1);
  EXPECT_TRUE(fs::is_regular_file("ods_formula.ods"));
}

}  // namespace
}  // namespace demotest
