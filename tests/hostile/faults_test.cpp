// Failing writes and exhausted memory: every failure reaches the caller as an exception that
// names the file and gives the system's reason, and leaves neither a partial file nor a
// half-grown sheet.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <set>

#include "hostile_support.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using hostile::SpreadsheetMLOf;

TKelvane& SmallWorkbook() {
  static TKelvane workbook;
  if (workbook.Sheets().Count() == 0) {
    workbook.Sheets().SetCount(1);
    TKSheet& sheet = *workbook.Sheets().Sheet(0);
    sheet.SetName("Data");
    sheet.SetColumnCount(2);
    sheet.SetRowCount(2);
    sheet.Cell(0, 0)->SetData("text");
    sheet.Cell(1, 1)->SetData("2.5");
    sheet.Cell(1, 1)->SetCellType(KLNumber);
  }
  return workbook;
}

// For its scope: files the process writes cannot grow past a size, and a write past it
// fails with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previous_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t previous_ = SIG_DFL;
};

// Every file under folder with its content.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      tree[fs::relative(entry.path(), folder).string()] = testsupport::ReadFile(entry.path());
  return tree;
}

struct FileWriter {
  const char* what;
  std::string target;  // under the folder
  std::function<int(const std::string& path)> save;
};

// Each file writer, made to fail at every byte of its output by the file size limit.
TEST(HostileFaults, AFailedWriteNamesTheFileAndLeavesTheOldOutput) {
  const TKelvane& workbook = SmallWorkbook();
  const FileWriter writers[] = {
      {"SpreadsheetML file", "out.xml",
       [&](const std::string& path) { return SaveSpreadsheetMLToFile(workbook, path); }},
      {"ODS package", "out.ods",
       [&](const std::string& path) { return SaveODSToFile(workbook, path); }},
      {"ODS folder", "out",
       [&](const std::string& path) { return SaveODSToFolder(workbook, path); }},
  };
  const std::string reason = std::strerror(EFBIG);
  for (const FileWriter& writer : writers) {
    SCOPED_TRACE(writer.what);
    testsupport::TempFolder folder;
    const std::string target = folder.File(writer.target);
    // The old output: a file, or a folder of old members.
    if (writer.target == "out") {
      ASSERT_EQ(writer.save(target), 3);
      fs::create_directories(target + "/META-INF");
      for (const char* name : {"mimetype", "content.xml", "meta.xml", "settings.xml", "styles.xml",
                               "META-INF/manifest.xml"})
        testsupport::WriteFile(target + "/" + name, "old");
    } else {
      testsupport::WriteFile(target, "old");
    }
    const std::map<std::string, std::string> old = Tree(folder.Path());
    // The largest file the save writes.
    std::size_t largest = 0;
    {
      testsupport::TempFolder scratch;
      const std::string path = scratch.File(writer.target);
      if (writer.target == "out") fs::create_directory(path);
      ASSERT_EQ(writer.save(path), 0);
      for (const auto& [name, content] : Tree(scratch.Path()))
        largest = std::max(largest, content.size());
    }
    ASSERT_GT(largest, 0u);
    for (std::size_t limit = 0; limit < largest; ++limit) {
      SCOPED_TRACE(limit);
      std::string message;
      try {
        ScopedFileSizeLimit scoped(limit);
        writer.save(target);
        ADD_FAILURE() << "no error";
      } catch (const EKelvaneError& error) {
        message = error.what();
      }
      EXPECT_NE(message.find(target), std::string::npos) << message;
      EXPECT_NE(message.find(reason), std::string::npos) << message;
      ASSERT_EQ(Tree(folder.Path()), old);
    }
    {
      ScopedFileSizeLimit scoped(largest);
      EXPECT_EQ(writer.save(target), 0);
    }
    EXPECT_NE(Tree(folder.Path()), old);
  }
}

TEST(HostileFaults, AFullDeviceIsReportedWithTheSystemsReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    (void)SaveSpreadsheetMLToFile(SmallWorkbook(), "/dev/full");
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find("\"/dev/full\""), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos)
        << error.what();
  }
}

// The replaced file keeps its permissions; a link is replaced, the file it names stays.
TEST(HostileFaults, AReplacedFileKeepsItsModeAndALinkIsReplaced) {
  testsupport::TempFolder folder;
  const std::string real = folder.File("real.xml");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  testsupport::WriteFile(folder.File("book.xml"), "old");
  fs::permissions(folder.File("book.xml"), mode);
  ASSERT_EQ(SaveSpreadsheetMLToFile(SmallWorkbook(), folder.File("book.xml")), 0);
  EXPECT_EQ(testsupport::ReadFile(folder.File("book.xml")), SpreadsheetMLOf(SmallWorkbook()));
  EXPECT_EQ(fs::status(folder.File("book.xml")).permissions() & fs::perms::all, mode);

  testsupport::WriteFile(real, "old");
  fs::create_symlink(real, folder.File("link.xml"));
  ASSERT_EQ(SaveSpreadsheetMLToFile(SmallWorkbook(), folder.File("link.xml")), 0);
  EXPECT_FALSE(fs::is_symlink(folder.File("link.xml")));
  EXPECT_EQ(testsupport::ReadFile(folder.File("link.xml")), SpreadsheetMLOf(SmallWorkbook()));
  EXPECT_EQ(testsupport::ReadFile(real), "old");
  EXPECT_EQ(Tree(folder.Path()).size(), 3u);
}

// A stream that takes bytes until a budget is spent, then writes no more.
class FailingStream : public TStream {
 public:
  explicit FailingStream(std::size_t budget) : budget_(budget) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t taken = std::min(count, budget_ - bytes_.size());
    bytes_.append(static_cast<const char*>(buffer), taken);
    return taken;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::size_t budget_;
  std::string bytes_;
};

TEST(HostileFaults, AFailingStreamStopsTheSaveAtEveryByte) {
  const std::string whole = SpreadsheetMLOf(SmallWorkbook());
  for (std::size_t budget = 0; budget < whole.size(); ++budget) {
    SCOPED_TRACE(budget);
    FailingStream stream(budget);
    EXPECT_THROW((void)SaveSpreadsheetMLToStream(SmallWorkbook(), &stream), EWriteError);
    EXPECT_EQ(stream.Bytes(), whole.substr(0, stream.Bytes().size()));
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_TEST_ASAN 1
#endif
#endif

#ifndef KELVANE_TEST_ASAN
// Adds areas too large for a limited address space to a 3 x 3 sheet; the number of areas
// that were not refused with std::bad_alloc or left the sheet changed.
int AddAreasBeyondMemory() {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = 1024UL * 1024 * 1024;  // far less than the areas below need
  setrlimit(RLIMIT_AS, &limit);
  TKSheet sheet(nullptr);
  sheet.SetColumnCount(3);
  sheet.SetRowCount(3);
  sheet.Cell(2, 2)->SetData("kept");
  // Wider than memory at once; rows that fail after the columns grew; a grid that fits
  // the machine but not the limit, which runs out midway.
  const TRect areas[] = {{0, 0, INT_MAX, 0},       {0, 0, 0, INT_MAX},        {0, 0, 100, INT_MAX},
                         {0, 0, INT_MAX, INT_MAX}, {1000, 0, 1000, 20000000}, {0, 5, 20000, 2000}};
  int failures = 0;
  for (const TRect& area : areas) {
    bool refused = false;
    try {
      sheet.MergeCells().AddRect(area);
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    if (!refused || sheet.ColumnCount() != 3 || sheet.RowCount() != 3 ||
        sheet.MergeCells().Count() != 0 || sheet.Cell(2, 2)->Data() != "kept")
      ++failures;
  }
  return failures;
}
#endif

TEST(HostileFaults, AnAreaTooLargeForMemoryLeavesTheSheetAsItWas) {
#ifdef KELVANE_TEST_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  EXPECT_EXIT(std::exit(AddAreasBeyondMemory()), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace kelvane
