// The package writer the ODS (and any other ZIP-based) writer builds on: entries in the
// order added, stored or deflated as asked, and a file only once everything is complete.
#include <gtest/gtest.h>
#include <zip.h>

#include <string>

#include "kelvane/zip/detail/package.h"
#include "ods_test_support.h"
#include "tests/support/testsupport.h"

namespace kelvane {
namespace {

using namespace odstest;

// Stored and deflated entries alternate, and both kinds include an empty one, so a mistake in
// switching methods or in handling zero bytes shows up in the order, method, CRC or content read
// back.
TEST(ZipPackage, EntriesKeepTheirOrderBytesAndMethod) {
  struct Entry {
    const char* name;
    bool stored;
    std::string bytes;
  };
  const std::string large(3 << 20, 'x');  // several deflate blocks
  const Entry entries[] = {
      {"mimetype", true, "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", false, large},
      {"empty-stored", true, ""},
      {"empty-deflated", false, ""},
      {"META-INF/manifest.xml", false, "<manifest/>"},
      {"last-stored", true, "\x01\x02\x00\x03" + std::string(1000, 'a')},
  };
  // The folder is declared before the package and so outlives it.
  TempDir folder;
  const std::string fileName = folder.Path() + "p.zip";
  TKZipPackage package(fileName);
  for (const Entry& entry : entries) {
    if (entry.stored)
      package.AddStored(entry.name, entry.bytes);
    else
      package.AddDeflated(entry.name).WriteBuffer(entry.bytes.data(), entry.bytes.size());
  }
  package.Commit();
  const std::vector<ZipEntry> read = ReadZip(fileName);
  ASSERT_EQ(read.size(), std::size(entries));
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].method, entries[i].stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    EXPECT_EQ(read[i].crc, Crc32(entries[i].bytes));
    // A plain comparison avoids printing 3 MiB of text when the contents differ.
    EXPECT_TRUE(read[i].bytes == entries[i].bytes);
    // Stored data is not compressed, so both sizes must match exactly.
    if (entries[i].stored) {
      EXPECT_EQ(read[i].compressedSize, entries[i].bytes.size());
    }
  }
}

// Leaving the inner block destroys the package without Commit. Afterwards the target must be as
// before: absent, or still holding its old content.
TEST(ZipPackage, NothingIsWrittenWithoutASuccessfulCommit) {
  struct Case {
    const char* name;
    bool existing;  // a file of that name exists before
  } cases[] = {
      {"abandoned midway, no file before", false},
      {"abandoned midway, a file before", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string fileName = folder.Path() + "p.zip";
    if (c.existing) testsupport::WriteFile(fileName, "before");
    {
      TKZipPackage package(fileName);
      package.AddStored("mimetype", "text/plain");
      // 2 MiB gives the package a reason to write early, if it did so at all.
      const std::string bytes(2 << 20, 'y');
      package.AddDeflated("big").WriteBuffer(bytes.data(), bytes.size());
      EXPECT_FALSE(!c.existing && FileExists(fileName)) << "file created before Commit";
    }
    if (c.existing)
      EXPECT_EQ(ReadFile(fileName), "before");
    else
      EXPECT_FALSE(FileExists(fileName));
  }
}

// Construction and AddStored stand outside the try block, so the missing folder may cause an error
// only in Commit.
TEST(ZipPackage, AFolderThatIsMissingFailsCommitNamingTheFile) {
  TempDir folder;
  const std::string fileName = folder.Path() + "missing/p.zip";
  TKZipPackage package(fileName);
  package.AddStored("a", "b");
  try {
    package.Commit();
    FAIL() << "no error";
  } catch (const EFileError& error) {
    // The message must contain the full path, so that a user can tell which file failed.
    EXPECT_NE(std::string(error.what()).find(fileName), std::string::npos) << error.what();
  }
  EXPECT_FALSE(FileExists(fileName));
}

}  // namespace
}  // namespace kelvane
