// The feature workbook, which sets every model property somewhere, read back by real
// readers: the ODF 1.2 schemas (jing), pandas, SheetJS, LibreOffice and Gnumeric must see
// what the model holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/featureworkbook.h"
#include "../support/readers.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;
using namespace testsupport::feature;
using testsupport::BuildFeatureWorkbook;
using testsupport::ShellQuoted;

const std::string kSchemaDir = std::string(KELVANE_SOURCE_DIR) + "/tests/ods/schemas/";

bool HaveProgram(const std::string& name) {
  if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0) return true;
  ADD_FAILURE() << name << " is not installed; scripts/install-deps.sh test installs it";
  return false;
}

int RunCommand(const std::string& command, const std::string& outputFile) {
  const int status = std::system((command + " >" + ShellQuoted(outputFile) + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every message jing gives for the members of an unpacked package in folder.
std::vector<std::string> SchemaErrors(const std::string& folder) {
  std::vector<std::string> errors;
  const std::string log = folder + "../jing.log";
  const auto check = [&](const std::string& schema, const std::string& member) {
    RunCommand("jing -i " + ShellQuoted(kSchemaDir + schema) + " " + ShellQuoted(folder + member),
               log);
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);)
      // The launcher's notes about optional libraries are not about the document.
      if (!line.empty() && line.rfind("[warning]", 0) != 0) errors.push_back(member + ": " + line);
  };
  for (const char* member : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
    check("OpenDocument-v1.2-os-schema.rng", member);
  check("OpenDocument-v1.2-os-manifest-schema.rng", "META-INF/manifest.xml");
  return errors;
}

void Unpack(const std::string& package, const std::string& folder) {
  for (const ZipEntry& entry : ReadZip(package)) {
    const std::filesystem::path path = folder + entry.name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << entry.bytes;
  }
}

TEST(ODSFeatureReaders, PackageAndFolderValidateWithoutAnyError) {
  if (!HaveProgram("jing")) return;
  TKelvane workbook;
  BuildFeatureWorkbook(workbook);
  TempDir work;
  const std::string folder = work.Path() + "folder/";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(SaveODSToFolder(workbook, folder), 0);
  EXPECT_EQ(SchemaErrors(folder), std::vector<std::string>{});
  ASSERT_EQ(SaveODSToFile(workbook, work.Path() + "feature.ods"), 0);
  const std::string unpacked = work.Path() + "unpacked/";
  Unpack(work.Path() + "feature.ods", unpacked);
  EXPECT_EQ(SchemaErrors(unpacked), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane
