// What the file entry points do with the thing already at the target's name: a link, a
// write-only file, a set-user-ID file, a pipe, a device, a folder; and links planted in an
// ODS output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

struct TFileFormat {
  const char* name;
  int (*save)(const TKelvane&, const std::string&);
  const char* start;  // how the file written begins
};

const TFileFormat kFormats[] = {
    {"SpreadsheetML",
     [](const TKelvane& book, const std::string& file) {
       return SaveSpreadsheetMLToFile(book, file);
     },
     "<?xml"},
    {"ODS", [](const TKelvane& book, const std::string& file) { return SaveODSToFile(book, file); },
     "PK"},
    {"XLSX",
     [](const TKelvane& book, const std::string& file) { return SaveXLSXToFile(book, file); },
     "PK"},
};

const TKelvane& OneCell() {
  static TKelvane workbook;
  if (workbook.Sheets().Count() == 0) {
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetColumnCount(1);
    sheet.SetRowCount(1);
    sheet.Cell(0, 0)->SetData("x");
  }
  return workbook;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The error a save raises, or "" when it returns; its status lands in status.
std::string SaveError(const TFileFormat& format, const std::string& target, int& status) {
  status = -1;
  try {
    status = format.save(OneCell(), target);
  } catch (const EFileError& error) {
    return error.what();
  }
  return "";
}

TEST(FileTargets, ALinkIsReplacedAndWhatItNamesStays) {
  for (const TFileFormat& format : kFormats) {
    TempFolder folder;
    WriteFile(folder.File("real"), "PRECIOUS");
    fs::create_symlink(folder.File("real"), folder.File("link"));
    fs::create_symlink(folder.File("missing"), folder.File("dangling"));
    for (const char* name : {"link", "dangling"}) {
      ASSERT_EQ(format.save(OneCell(), folder.File(name)), 0) << format.name << " " << name;
      EXPECT_FALSE(fs::is_symlink(folder.File(name))) << format.name << " " << name;
      EXPECT_EQ(ReadFile(folder.File(name)).rfind(format.start, 0), 0u) << format.name;
    }
    EXPECT_EQ(ReadFile(folder.File("real")), "PRECIOUS") << format.name;
    EXPECT_FALSE(fs::exists(folder.File("missing"))) << format.name;
  }
}

TEST(FileTargets, AReplacedFileKeepsItsModeWithoutTheSetIDBits) {
  for (const TFileFormat& format : kFormats) {
    TempFolder folder;
    // A file of one's own that may be written but not read; one that is set-user-ID.
    for (const auto& [name, before, after] :
         {std::tuple{"writeonly", 0200, 0200}, std::tuple{"setid", 06754, 0754}}) {
      WriteFile(folder.File(name), "old");
      ASSERT_EQ(::chmod(folder.File(name).c_str(), static_cast<mode_t>(before)), 0);
      ASSERT_EQ(format.save(OneCell(), folder.File(name)), 0) << format.name << " " << name;
      EXPECT_EQ(ModeOf(folder.File(name)), static_cast<mode_t>(after))
          << format.name << " " << name;
      ASSERT_EQ(::chmod(folder.File(name).c_str(), 0600), 0);
      EXPECT_EQ(ReadFile(folder.File(name)).rfind(format.start, 0), 0u) << format.name;
    }
  }
}

TEST(FileTargets, FoldersDevicesAndPipesGiveTheirTrueReasons) {
  for (const TFileFormat& format : kFormats) {
    TempFolder folder;
    fs::create_directory(folder.File("folder"));
    int status = 0;
    // SpreadsheetML reports a file it cannot create as status 1; the packages raise.
    std::string error = SaveError(format, folder.File("folder"), status);
    if (status != 1) {
      EXPECT_NE(error.find(folder.File("folder")), std::string::npos) << error;
      EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(folder.File("folder")));
    if (fs::exists("/dev/full")) {
      error = SaveError(format, "/dev/full", status);
      EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << format.name << error;
    }
    // A pipe is written in place, the whole file through it.
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
      std::ifstream pipe(folder.File("pipe"), std::ios::binary);
      received.assign(std::istreambuf_iterator<char>(pipe), {});
    });
    error = SaveError(format, folder.File("pipe"), status);
    if (!error.empty()) {
      // The reader still waits for a writer: one that ends at once lets it go.
      const int unblock = ::open(folder.File("pipe").c_str(), O_WRONLY);
      if (unblock >= 0) ::close(unblock);
    }
    reader.join();
    EXPECT_EQ(error, "") << format.name;
    EXPECT_EQ(status, 0) << format.name;
    EXPECT_EQ(received.rfind(format.start, 0), 0u) << format.name;
    EXPECT_EQ(fs::status(folder.File("pipe")).type(), fs::file_type::fifo);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 2) << format.name;
  }
}

TEST(FolderTargets, NoLinkInsideTheFolderIsFollowed) {
  TempFolder folder;
  const std::string out = folder.File("out/");
  const std::string victim = folder.File("victim");
  fs::create_directories(out);
  fs::create_directories(victim);
  WriteFile(victim + "/manifest.xml", "PRECIOUS");
  WriteFile(victim + "/content.xml", "PRECIOUS");
  WriteFile(out + "styles.xml", "OLD");
  fs::create_directory_symlink(victim, out + "META-INF");
  try {
    (void)SaveODSToFolder(OneCell(), out);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot create file \"" + out +
                  "META-INF/manifest.xml\": META-INF is a symbolic link, which is not followed");
  }
  EXPECT_EQ(ReadFile(victim + "/manifest.xml"), "PRECIOUS");
  EXPECT_EQ(ReadFile(out + "styles.xml"), "OLD");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), 2);  // styles.xml and the link

  // A member that is a link, even one to a pipe, is replaced as an entry.
  fs::remove(out + "META-INF");
  fs::create_symlink(victim + "/content.xml", out + "content.xml");
  ASSERT_EQ(::mkfifo((out + "meta.xml").c_str(), 0600), 0);
  ASSERT_EQ(SaveODSToFolder(OneCell(), out), 0);
  EXPECT_FALSE(fs::is_symlink(out + "content.xml"));
  EXPECT_EQ(ReadFile(out + "content.xml").rfind("<?xml", 0), 0u);
  EXPECT_EQ(ReadFile(out + "meta.xml").rfind("<?xml", 0), 0u);
  EXPECT_EQ(ReadFile(victim + "/content.xml"), "PRECIOUS");
}

}  // namespace
}  // namespace kelvane
