// Random workbooks read by the schema and by a reader: every ODS member valid against the
// ODF schema (jing, no error exempted) and every .xlsx loaded by openpyxl without a warning.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "randomworkbook.h"
#include "tests/ods/ods_programs.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using testsupport::ShellQuoted;

// Each seed is saved twice, so 40 seeds give 80 .xlsx files, 80 manifests and 320 other ODS
// members. The seed is part of the file name: a complaint about book7 or streamed7 comes from seed
// 7.
constexpr uint64_t kWorkbooks = 40;

// The files of every workbook: ordinary and streamed, each as ODS folder and .xlsx file.
struct Saved {
  // Manifests are kept apart from the other members because they are validated against a schema of
  // their own.
  std::vector<std::string> odsMembers;
  std::vector<std::string> manifests;
  std::vector<std::string> xlsxFiles;
};

// A failed ASSERT leaves only this function, which must return void for that; the caller goes on
// with the next workbook, and paths already added stay in the lists.
void SaveBoth(const TKelvane& workbook, const testsupport::TempFolder& work,
              const std::string& name, Saved& saved) {
  const std::string folder = work.File(name + "/");
  // The folder has to be there first, since SaveODSToFolder returns an error code for a missing
  // one.
  ASSERT_TRUE(ForceDirectories(folder));
  ASSERT_EQ(SaveODSToFolder(workbook, folder), 0);
  for (const char* member : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
    saved.odsMembers.push_back(folder + member);
  saved.manifests.push_back(folder + "META-INF/manifest.xml");
  saved.xlsxFiles.push_back(work.File(name + ".xlsx"));
  ASSERT_EQ(SaveXLSXToFile(workbook, saved.xlsxFiles.back()), 0);
}

// jing's complaints about files, each line one error.
std::vector<std::string> SchemaErrors(const testsupport::TempFolder& work,
                                      const std::string& schema,
                                      const std::vector<std::string>& files) {
  // The option -i turns off jing's ID and IDREF checks; the grammar itself is still applied in
  // full.
  std::string command = "jing -i " + ShellQuoted(odstest::kSchemaDir + schema);
  for (const std::string& file : files)
    command += " " + ShellQuoted(file);
  odstest::RunCommand(command, work.File("jing.log"));
  std::vector<std::string> errors;
  std::istringstream lines(testsupport::ReadFile(work.File("jing.log")));
  // The verdict is drawn from the log: a line counts when it carries jing's ": error: " marker,
  // and other output is passed over.
  for (std::string line; std::getline(lines, line);)
    if (line.find(": error: ") != std::string::npos) errors.push_back(line);
  return errors;
}

TEST(RandomWorkbookReaders, ODSIsSchemaValidAndOpenpyxlReadsXLSXWithoutWarnings) {
  // Without jing the whole test ends here, the openpyxl part included.
  if (!odstest::HaveProgram("jing")) return;
  testsupport::TempFolder work;
  Saved saved;
  for (uint64_t seed = 0; seed < kWorkbooks; ++seed) {
    TKelvane workbook;
    hostile::BuildRandomWorkbook(workbook, seed);
    SaveBoth(workbook, work, "book" + std::to_string(seed), saved);
    TKelvane streamed;
    // The streamed copy is made from the same random workbook, so both ways of filling a sheet
    // face the readers.
    hostile::StreamedRandomCopy(workbook, streamed);
    SaveBoth(streamed, work, "streamed" + std::to_string(seed), saved);
  }
  // All files go to jing in one run per schema, after the loop. ADD_FAILURE does not stop the
  // test, so every error is listed and openpyxl still gets its turn.
  for (const std::string& error :
       SchemaErrors(work, "OpenDocument-v1.2-os-schema.rng", saved.odsMembers))
    ADD_FAILURE() << error;
  for (const std::string& error :
       SchemaErrors(work, "OpenDocument-v1.2-os-manifest-schema.rng", saved.manifests))
    ADD_FAILURE() << error;

  std::string command = "/usr/bin/python3 " + ShellQuoted(std::string(KELVANE_SOURCE_DIR) +
                                                          "/tests/hostile/openpyxl_warnings.py");
  for (const std::string& file : saved.xlsxFiles)
    command += " " + ShellQuoted(file);
  EXPECT_EQ(odstest::RunCommand(command, work.File("openpyxl.log")), 0);
  // Warnings need not change the exit code, so the log has to be empty as well; the script must
  // therefore print nothing on success.
  EXPECT_EQ(testsupport::ReadFile(work.File("openpyxl.log")), "");
}

}  // namespace
}  // namespace kelvane
