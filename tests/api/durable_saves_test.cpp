// Every file save flushes the file it wrote and the folder that holds it to the disk, unless
// its options say not to. This program stands in for the system's fsync to see which files
// were flushed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kelvane/kelvane.h"
#include "tests/support/testsupport.h"

namespace {

// Swaps in its own fsync, which notes each flushed file and then calls the real one, and checks
// after a save what was noted. Files are noted by device and inode, not by path, because fsync is
// given only a descriptor. Every save in the table runs with syncing on and off, and the noted set
// must match the option in both cases. The set is shared by the whole process, so it is locked on
// every access and has to be emptied before each save.
std::mutex flushedLock;
std::set<std::pair<dev_t, ino_t>> flushed;

}  // namespace

// It has C linkage and stands outside the unnamed namespace so that calls to fsync bind to it.
extern "C" int fsync(int fd) {
  using TFsync = int (*)(int);
  // RTLD_NEXT looks past this definition to the system's; a plain call to fsync here would
  // recurse.
  static const auto system = reinterpret_cast<TFsync>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    const std::lock_guard lock(flushedLock);
    // Noted before the real call, so a flush that then fails still counts as asked for.
    flushed.emplace(info.st_dev, info.st_ino);
  }
  return system(fd);
}

namespace kelvane {
namespace {

namespace fs = std::filesystem;

bool WasFlushed(const std::string& path) {
  struct stat info {};
  // A path that does not exist counts as not flushed, so with syncing off a missing file would
  // pass; the check of the save's status comes first for that reason.
  if (::stat(path.c_str(), &info) != 0) return false;
  const std::lock_guard lock(flushedLock);
  return flushed.count({info.st_dev, info.st_ino}) != 0;
}

void ForgetFlushes() {
  const std::lock_guard lock(flushedLock);
  flushed.clear();
}

struct TDurableSave {
  const char* name;
  std::function<int(const TKelvane&, const std::string&, const TKSaveOptions&)> save;
  const char* target;                // in the test's folder
  std::vector<std::string> files;    // written, relative to the folder
  std::vector<std::string> folders;  // holding them
};

const TDurableSave kSaves[] = {
    {"SpreadsheetML",
     [](const TKelvane& b, const std::string& f, const TKSaveOptions& o) {
       return SaveSpreadsheetMLToFile(b, f, o);
     },
     "book.xml",
     {"book.xml"},
     {""}},
    {"ODS package",
     [](const TKelvane& b, const std::string& f, const TKSaveOptions& o) {
       return SaveODSToFile(b, f, o);
     },
     "book.ods",
     {"book.ods"},
     {""}},
    {"XLSX",
     [](const TKelvane& b, const std::string& f, const TKSaveOptions& o) {
       return SaveXLSXToFile(b, f, o);
     },
     "book.xlsx",
     {"book.xlsx"},
     {""}},
    {"ODS folder",
     [](const TKelvane& b, const std::string& f, const TKSaveOptions& o) {
       return SaveODSToFolder(b, f, o);
     },
     "book/",
     {"book/mimetype", "book/content.xml", "book/meta.xml", "book/settings.xml", "book/styles.xml",
      "book/META-INF/manifest.xml"},
     {"book", "book/META-INF"}},
};

TEST(DurableSaves, FileAndFolderAreFlushedUnlessSyncIsOff) {
  TKelvane workbook;
  workbook.Sheets().SetCount(1);
  workbook.Sheets().Sheet(0)->SetColumnCount(1);
  workbook.Sheets().Sheet(0)->SetRowCount(1);
  workbook.Sheets().Sheet(0)->Cell(0, 0)->SetData("x");
  for (const TDurableSave& save : kSaves) {
    for (const bool sync : {true, false}) {
      testsupport::TempFolder folder;
      // Made for every format, though only the ODS folder save writes into it.
      fs::create_directory(folder.File("book"));
      // Replacing an old file and writing a new one alike.
      for (int round = 0; round < 2; ++round) {
        // Without this the second round would find the folder still noted from the first.
        ForgetFlushes();
        TKSaveOptions options;
        options.Sync = sync;
        ASSERT_EQ(save.save(workbook, folder.File(save.target), options), 0) << save.name;
        // Compared with sync itself, so a flush made despite the option fails just as a missing
        // one does.
        for (const std::string& file : save.files)
          EXPECT_EQ(WasFlushed(folder.File(file)), sync) << save.name << ": " << file;
        for (const std::string& sub : save.folders)
          EXPECT_EQ(WasFlushed(folder.File(sub)), sync) << save.name << ": folder " << sub;
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
