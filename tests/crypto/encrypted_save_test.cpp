// Saves with a password: the options' checks, what the files hold and do not hold, and a
// failure at every step of an encrypted save, which leaves no file behind and an existing one
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/testsupport.h"
#include "kelvane/crypto/detail/cipher.h"
#include "kelvane/kelvane.h"

namespace kelvane {
namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Saves small workbooks with a password and inspects the bytes, the error messages and the files
// left in the folder. Most checks loop over kPackageSaves, so .xlsx and .ods have to meet the same
// rules. The failure tests first make one good save to learn how many random calls or how many
// bytes it takes, and then repeat it with a fault placed inside that range. RandomFault makes one
// chosen random call fail, and FailingStream stops accepting data after a chosen number of bytes.
const std::string kCompoundSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Starts every text cell FillWorkbook writes, so one search covers them all.
const std::string kNeedle = "needle-in-the-clear";

void FillWorkbook(TKelvane& workbook, int32_t rows) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetName("Data");
  sheet.SetColumnCount(2);
  sheet.SetRowCount(rows);
  for (int32_t r = 0; r < rows; ++r) {
    sheet.Cell(0, r)->SetData(kNeedle + std::to_string(r));
    sheet.Cell(1, r)->SetData(std::to_string(r));
    sheet.Cell(1, r)->SetCellType(KLNumber);
  }
}

// The default of 1000 lies inside the accepted range of 1 to 10,000,000; only the test of bad
// options passes its own counts.
TKSaveOptions WithPassword(const std::string& password, int32_t spinCount = 1000) {
  TKSaveOptions options;
  options.Password = password;
  options.SpinCount = spinCount;
  return options;
}

// The package saves that take a password, by name.
struct PackageSave {
  const char* name;
  const char* extension;
  // One signature for both formats, so a test can loop over them without knowing which function it
  // calls.
  std::function<int(const TKelvane&, const std::string&, const TKSaveOptions&)> save;
};

const PackageSave kPackageSaves[] = {
    {"xlsx", ".xlsx",
     [](const TKelvane& w, const std::string& f, const TKSaveOptions& o) {
       return SaveXLSXToFile(w, f, o);
     }},
    {"ods", ".ods",
     [](const TKelvane& w, const std::string& f, const TKSaveOptions& o) {
       return SaveODSToFile(w, f, o);
     }},
};

// Counts the direct entries, subfolders included, without going into them. A leftover temporary
// file is counted whatever its name.
std::size_t FilesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++count;
  return count;
}

TEST(EncryptedSaveTest, APasswordEncryptsAndAnEmptyOneDoesNot) {
  TKelvane workbook;
  FillWorkbook(workbook, 50);
  TempFolder folder;
  const std::string password = "p\xC3\xA4ss-\xE2\x82\xAC";  // pÄss-€
  for (const PackageSave& save : kPackageSaves) {
    const std::string plain = folder.File(std::string("plain") + save.extension);
    const std::string locked = folder.File(std::string("locked") + save.extension);
    // The spin count is set here as well, which shows that it does not turn encryption on by
    // itself.
    ASSERT_EQ(save.save(workbook, plain, WithPassword("")), 0);
    ASSERT_EQ(save.save(workbook, locked, WithPassword(password)), 0);
    const std::string plainBytes = ReadFile(plain);
    const std::string lockedBytes = ReadFile(locked);
    // A ZIP package starts with these two letters.
    EXPECT_EQ(plainBytes.substr(0, 2), "PK") << save.name;
    if (std::string(save.name) == "xlsx") {
      // An encrypted .xlsx is a compound file with the package inside it, so it starts with this
      // signature and not with "PK".
      EXPECT_EQ(lockedBytes.substr(0, 8), kCompoundSignature);
      // The compound file is made of whole 512-byte sectors, the last one included.
      EXPECT_EQ(lockedBytes.size() % 512, 0u);
    } else {
      // The mimetype stays first and in the clear, so the format is still told by its bytes.
      EXPECT_EQ(lockedBytes.substr(30, 8), "mimetype");
    }
    // Neither the cells nor the password, in either encoding, are in the file.
    EXPECT_EQ(lockedBytes.find(kNeedle), std::string::npos) << save.name;
    EXPECT_EQ(lockedBytes.find(password), std::string::npos) << save.name;
    // The UTF-16 form contains zero bytes, so the text to search for needs an explicit size. Built
    // from the pointer alone, it would end after the "p", which is stored as 70 00.
    const crypto::TKSecret utf16 = crypto::PasswordUtf16LE(password);
    EXPECT_EQ(
        lockedBytes.find(std::string(reinterpret_cast<const char*>(utf16.Data()), utf16.Size())),
        std::string::npos);
    // Fresh salts and keys each time: two saves of the same workbook differ.
    ASSERT_EQ(save.save(workbook, locked, WithPassword(password)), 0);
    EXPECT_NE(ReadFile(locked), lockedBytes) << save.name;
  }
}

TEST(EncryptedSaveTest, TheStreamGetsTheSameKindOfPackage) {
  TKelvane workbook;
  FillWorkbook(workbook, 10);
  TMemoryStream stream;
  ASSERT_EQ(SaveXLSXToStream(workbook, &stream, WithPassword("pw")), 0);
  EXPECT_EQ(std::string(stream.Bytes().substr(0, 8)), kCompoundSignature);
  EXPECT_EQ(std::string(stream.Bytes()).find(kNeedle), std::string::npos);
}

TEST(EncryptedSaveTest, BadOptionsAreRefusedBeforeAnythingIsWritten) {
  TKelvane workbook;
  FillWorkbook(workbook, 3);
  TempFolder folder;
  struct Case {
    std::string password;
    int32_t spinCount;
    std::string message;
  };
  // 0 and 10000001 are the nearest counts outside the range. The last case has a valid count, so
  // only its password can be the cause: the byte FF never occurs in UTF-8.
  const Case cases[] = {
      {"pw", 0, "the spin count 0 is outside 1 to 10,000,000, what readers accept"},
      {"pw", -5, "the spin count -5 is outside 1 to 10,000,000, what readers accept"},
      {"pw", 10000001, "the spin count 10000001 is outside 1 to 10,000,000, what readers accept"},
      {"bad\xFF", 1000, "the password is not valid UTF-8"},
  };
  for (const PackageSave& save : kPackageSaves)
    for (const Case& c : cases) {
      const std::string file = folder.File(std::string("f") + save.extension);
      try {
        (void)save.save(workbook, file, WithPassword(c.password, c.spinCount));
        ADD_FAILURE() << save.name << " accepted " << c.spinCount;
      } catch (const EKelvaneError& error) {
        EXPECT_EQ(std::string(error.what()), c.message) << save.name;
      }
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  // The formats that cannot be encrypted refuse a password rather than write in the clear.
  const TKSaveOptions options = WithPassword("pw");
  TMemoryStream stream;
  EXPECT_THROW((void)SaveSpreadsheetMLToFile(workbook, folder.File("a.xml"), options),
               EKelvaneError);
  EXPECT_THROW((void)SaveSpreadsheetMLToStream(workbook, &stream, options), EKelvaneError);
  EXPECT_THROW((void)SaveODSToFolder(workbook, folder.File("ods-folder"), options), EKelvaneError);
  // A refused save must not have sent even a first byte to the stream.
  EXPECT_EQ(stream.Bytes().size(), 0u);
  // Covers the refused package saves above as well as a.xml and ods-folder, temporary files
  // included.
  EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

// Counts the calls for random bytes, and fails the one numbered failAt.
class RandomFault {
 public:
  // Calls are numbered from 1, so a failAt of 0 never matches and the object only counts.
  explicit RandomFault(int failAt) {
    // The installed function keeps a pointer to this object, so the object must stay alive until
    // its destructor takes the function out again.
    crypto::SetRandomSourceForTest([this, failAt](void* out, std::size_t size) {
      if (++calls_ == failAt) return false;
      std::memset(out, 0x5A, size);  // only the count matters here
      return true;
    });
  }
  ~RandomFault() { crypto::SetRandomSourceForTest({}); }
  int Calls() const { return calls_; }

 private:
  // Atomic, so the count stays right even if random bytes are asked for on several threads.
  std::atomic<int> calls_{0};
};

TEST(EncryptedSaveTest, AFailureAtAnyStepLeavesTheOldFile) {
  TKelvane workbook;
  FillWorkbook(workbook, 2000);
  TempFolder folder;
  for (const PackageSave& save : kPackageSaves) {
    const std::string file = folder.File(std::string("old") + save.extension);
    WriteFile(file, "the old content");
    int calls = 0;
    {
      // The inner block ends this object before the loop installs its own. If it lived longer, its
      // destructor would clear the source at a later point.
      const RandomFault counting(0);
      const std::string scratch = folder.File(std::string("count") + save.extension);
      ASSERT_EQ(save.save(workbook, scratch, WithPassword("pw")), 0);
      // Removed so that the old file is the only one in the folder when the loop starts counting.
      std::filesystem::remove(scratch);
      calls = counting.Calls();
    }
    // With a count of 0 the loop below would not run at all, and the test would pass without
    // trying a single failure.
    ASSERT_GT(calls, 2) << save.name;
    for (int failAt = 1; failAt <= calls; ++failAt) {
      // A new object for each round starts its count at 0 again, so round 3 lets two calls succeed
      // and fails the third.
      const RandomFault fault(failAt);
      try {
        (void)save.save(workbook, file, WithPassword("pw"));
        ADD_FAILURE() << save.name << ": no error with call " << failAt << " failing";
      } catch (const EKelvaneError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot get random bytes from the system's generator");
      }
      EXPECT_EQ(ReadFile(file), "the old content") << save.name << " " << failAt;
      // One entry means the old file alone: no temporary or half-written file is left beside it.
      EXPECT_EQ(FilesIn(folder.Path()), 1u) << save.name << " " << failAt;
    }
    // The next format uses another file name, and this file would raise its count to 2.
    std::filesystem::remove(file);
  }
}

// A stream that takes `limit` bytes and then refuses.
class FailingStream : public TStream {
 public:
  explicit FailingStream(std::size_t limit) : limit_(limit) {}
  std::size_t Write(const void*, std::size_t count) override {
    // A short count is how the stream reports that it is full. With a limit of 520 and 512 bytes
    // taken, a write of 512 takes 8 and the next takes 0. Since taken never exceeds the rest, the
    // subtraction cannot go below zero.
    const std::size_t taken = std::min(count, limit_ - written_);
    written_ += taken;
    return taken;
  }

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
};

TEST(EncryptedSaveTest, AWriteThatFailsAnywhereIsAnError) {
  TKelvane workbook;
  FillWorkbook(workbook, 3000);
  TMemoryStream whole;
  ASSERT_EQ(SaveXLSXToStream(workbook, &whole, WithPassword("pw")), 0);
  // The limits near the end count back from this size, so they rely on a repeated save of the same
  // workbook being just as long.
  const std::size_t size = whole.Bytes().size();
  // The header, the package's first sector and its last, the data spaces, the tables.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{511}, std::size_t{512},
                                  std::size_t{520}, size / 2, size - 1024, size - 1}) {
    // Each limit gets a new stream, because written_ is never set back.
    FailingStream stream(limit);
    EXPECT_THROW((void)SaveXLSXToStream(workbook, &stream, WithPassword("pw")), EWriteError)
        << limit;
  }
  // A file that takes no bytes at all.
  if (std::filesystem::exists("/dev/full")) {
    // On Linux this device can be opened, but every write to it fails as if the disk were full.
    for (const PackageSave& save : kPackageSaves)
      EXPECT_THROW((void)save.save(workbook, "/dev/full", WithPassword("pw")), EKelvaneError)
          << save.name;
  }
}

}  // namespace
}  // namespace kelvane
