// The two entry points: folder and ZIP package, their statuses and their failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;
namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  // Opening the stream this way truncates an existing file, and the temporary closes it before the
  // function returns, so a save that follows sees the complete text.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  // Folders are listed as well as files, so "META-INF" appears beside "META-INF/manifest.xml". The
  // iteration order is unspecified, hence the sort.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process whose files cannot grow past limit bytes; the child's exit
// status is returned.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // By default the signal sent on exceeding the limit would kill the child. Once it is ignored,
    // the write fails with an error instead, and that is the path the tests want to see.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    // 99 never leaves this block: it is replaced either by the result of body or by 98 for an
    // exception that body let through. Bodies should therefore return small values of their own.
    int status = 99;
    try {
      status = body();
    } catch (...) {
      status = 98;
    }
    // _exit ends the child without unwinding the stack or running exit handlers. The child holds
    // copies of the caller's objects, such as its TempDir, and their destructors must run in the
    // parent only.
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit status; -1 keeps that apart from each value body can
  // return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Varied numbers, so that even the compressed package of 300 rows exceeds a few kilobytes.
void BuildLargeWorkbook(TKelvane& workbook, int32_t rows = 300) {
  workbook.Sheets().SetCount(1);
  TKSheet& sheet = *workbook.Sheets().Sheet(0);
  sheet.SetColumnCount(10);
  sheet.SetRowCount(rows);
  uint32_t seed = 12345;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < 10; ++c) {
      // The unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run: the
      // first cell holds 3554416254. Repeatable data keeps the sizes the tests depend on stable.
      seed = seed * 1103515245u + 12345u;
      sheet.Cell(c, r)->SetData(std::to_string(seed));
    }
}

TEST(ODSPackage, FolderAndPackageHoldTheMimetypeAndTheSameFiveMembers) {
  struct Case {
    const char* name;
    std::vector<int32_t> indexes;
    std::vector<std::string> names;
    std::string codePage, bom;
  } cases[] = {
      {"defaults", {}, {}, "UTF-8", ""},
      {"selection, names, no encoding, a byte-order mark", {1, 0}, {"First"}, "", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelvane workbook;
    BuildRichWorkbook(workbook);
    TempDir folder, packageFolder;
    const std::string package = packageFolder.Path() + "book.ods";
    ASSERT_EQ(SaveODSToFolder(workbook, folder.Path(), c.indexes, c.names, {}, c.codePage, c.bom),
              0);
    ASSERT_EQ(SaveODSToFile(workbook, package, c.indexes, c.names, {}, c.codePage, c.bom), 0);
    // In the second case one name is given for two selected sheets, and both entry points get the
    // same arguments, so that their members can be compared byte by byte further down.
    std::vector<ZipEntry> entries = ReadZip(package);
    ASSERT_EQ(entries.size(), MemberNames().size() + 1);
    // First and stored, so that the format shows at a fixed offset of the file.
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
    EXPECT_EQ(entries[0].bytes, "application/vnd.oasis.opendocument.spreadsheet");
    // A ZIP local header is 30 bytes long and is followed by the entry name, here 8 bytes, then by
    // an optional extra field and the data. Finding the media type straight after the name proves
    // that there is no extra field and that the bytes are stored uncompressed at offset 38.
    EXPECT_EQ(ReadFile(package).substr(30, 8 + entries[0].bytes.size()),
              "mimetype" + entries[0].bytes);
    EXPECT_EQ(ReadFile(folder.Path() + "mimetype"), entries[0].bytes);
    // With the mimetype removed, index i means the same member in entries and in MemberNames().
    entries.erase(entries.begin());
    const std::string declaration = c.codePage.empty()
                                        ? "<?xml version=\"1.0\"?>"
                                        : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(MemberNames()[i]);
      EXPECT_EQ(entries[i].name, MemberNames()[i]);
      EXPECT_EQ(entries[i].method, ZIP_CM_DEFLATE);
      EXPECT_EQ(entries[i].versionNeeded, 20);
      EXPECT_EQ(entries[i].crc, Crc32(entries[i].bytes));
      // For deflated entries, bits 1 and 2 of the ZIP flags record the compression level; both are
      // clear for the normal one.
      EXPECT_EQ(entries[i].flags & 0x6, 0) << "not deflated at the default level";
      EXPECT_LT(entries[i].compressedSize, entries[i].bytes.size());
      EXPECT_EQ(entries[i].opsys, ZIP_OPSYS_DOS);
      EXPECT_EQ(entries[i].attributes, 32u);
      EXPECT_EQ(entries[i].bytes, ReadFile(folder.Path() + MemberNames()[i]));
      // rfind with position 0 matches only at the very start, so this is a prefix test: byte-order
      // mark, declaration, line end, then the root element at once. An empty code page leaves out
      // the encoding attribute but not the declaration.
      EXPECT_EQ(entries[i].bytes.rfind(c.bom + declaration + "\r\n<", 0), 0u);
    }
    EXPECT_EQ(FolderListing(folder.Path()),
              (std::vector<std::string>{"META-INF", "META-INF/manifest.xml", "content.xml",
                                        "meta.xml", "mimetype", "settings.xml", "styles.xml"}));
  }
}

TEST(ODSPackage, MemberOfSeveralMegabytesIsPackedWhole) {
  TKelvane workbook;
  BuildLargeWorkbook(workbook, 3000);
  TempDir folder;
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path()), 0);
  ASSERT_EQ(SaveODSToFile(workbook, folder.Path() + "book.ods"), 0);
  const std::string content = ReadFile(folder.Path() + "content.xml");
  // 3u << 20 is 3,145,728 bytes. The check guards the test itself: if the output shrank below
  // this, the member would no longer be large enough to prove anything.
  ASSERT_GT(content.size(), 3u << 20);
  const std::vector<ZipEntry> entries = ReadZip(folder.Path() + "book.ods");
  ASSERT_EQ(entries.size(), 6u);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of XML. Index 1 is the
  // first member after the mimetype.
  EXPECT_TRUE(entries[1].bytes == content);
}

TEST(ODSPackage, SelectionReachesTheContent) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir folder;
  // Sheet 1 is selected twice with a single name. The first copy takes "Twice", and the second,
  // having no name of its own, falls back to the sheet's title, which must come out escaped. Sheet
  // 0, "Report", must be absent.
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path(), {1, 1}, {"Twice"}), 0);
  const std::string content = ReadFile(folder.Path() + "content.xml");
  EXPECT_NE(content.find("table:name=\"Twice\""), std::string::npos);
  EXPECT_NE(content.find("table:name=\"Data &amp; &lt;more&gt;\""), std::string::npos);
  EXPECT_EQ(content.find("table:name=\"Report\""), std::string::npos);
}

TEST(ODSPackage, TheConverterReachesEveryMemberButNotTheByteOrderMark) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir folder;
  // Replacing each 'o' marks whatever passes through the converter: text that bypassed it would
  // still contain the letter, even in words such as "version" in the declaration.
  const TTextConverter noLetterO = [](const std::string& text) {
    std::string out = text;
    std::replace(out.begin(), out.end(), 'o', '0');
    return out;
  };
  ASSERT_EQ(SaveODSToFolder(workbook, folder.Path(), {}, {}, noLetterO, "UTF-8", "bom"), 0);
  for (const std::string& member : MemberNames()) {
    const std::string bytes = ReadFile(folder.Path() + member);
    EXPECT_EQ(bytes.rfind("bom<?xml", 0), 0u) << member;
    // The search starts at 3, the length of "bom", because the mark itself keeps its 'o' when it
    // is not converted.
    EXPECT_EQ(bytes.find('o', 3), std::string::npos) << member;
  }
}

TEST(ODSPackage, FolderPathWithOrWithoutSeparatorAndAnExistingMetaFolder) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir reference, target;
  ASSERT_EQ(SaveODSToFolder(workbook, reference.Path()), 0);
  fs::create_directory(target.Path() + "META-INF");
  WriteText(target.Path() + "META-INF/keep.txt", "kept");
  // The old file holds nothing but x characters, so any bytes of it that survived the save would
  // show in the comparison with the reference folder.
  WriteText(target.Path() + "content.xml", std::string(100000, 'x'));
  std::string withoutSeparator = target.Path();
  // This relies on Path() ending with a separator; removing it gives the second accepted spelling
  // of the same folder.
  withoutSeparator.pop_back();
  ASSERT_EQ(SaveODSToFolder(workbook, withoutSeparator), 0);
  for (const std::string& member : MemberNames())
    EXPECT_EQ(ReadFile(target.Path() + member), ReadFile(reference.Path() + member)) << member;
  EXPECT_EQ(ReadFile(target.Path() + "META-INF/keep.txt"), "kept");
}

TEST(ODSPackage, MissingFolderOrNoSheetWritesNothing) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir folder;
  const std::string missing = folder.Path() + "missing/";
  // A missing target folder is reported as status 3 and is not created on the way.
  EXPECT_EQ(SaveODSToFolder(workbook, missing), 3);
  EXPECT_FALSE(FileExists(missing));
  // Neither 2 nor -1 is a sheet of the workbook, so the selection is empty. That gives status 2
  // before a file is touched, the same status as for a workbook without sheets below.
  EXPECT_EQ(SaveODSToFolder(workbook, folder.Path(), {2, -1}), 2);
  EXPECT_TRUE(FolderListing(folder.Path()).empty());

  const std::string package = folder.Path() + "book.ods";
  EXPECT_EQ(SaveODSToFile(workbook, package, {7}), 2);
  EXPECT_FALSE(FileExists(package));
  WriteText(package, "old");
  TKelvane empty;
  EXPECT_EQ(SaveODSToFile(empty, package), 2);
  EXPECT_EQ(ReadFile(package), "old");
}

TEST(ODSPackage, PackageIsCreatedOnlyAfterEveryMemberIsComplete) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  // The marker sits in the second sheet, so the converter has already handled the first one when
  // it throws.
  workbook.Sheets().Sheet(1)->Cell(0, 0)->SetData("BOOM");
  TempDir folder;
  const std::string fresh = folder.Path() + "fresh.ods";
  const std::string existing = folder.Path() + "existing.ods";
  WriteText(existing, "old");
  const TTextConverter failing = [](const std::string& text) {
    if (text.find("BOOM") != std::string::npos) throw std::runtime_error("cannot convert");
    return text;
  };
  // The exception of the converter must reach the caller with its own type, and a package path
  // that did not exist before must not exist afterwards.
  EXPECT_THROW((void)SaveODSToFile(workbook, fresh, {}, {}, failing), std::runtime_error);
  EXPECT_THROW((void)SaveODSToFile(workbook, existing, {}, {}, failing), std::runtime_error);
  EXPECT_FALSE(FileExists(fresh));
  EXPECT_EQ(ReadFile(existing), "old");
  // Without the failure the existing file is replaced by the package.
  ASSERT_EQ(SaveODSToFile(workbook, existing), 0);
  EXPECT_EQ(ReadZip(existing).size(), 6u);
}

TEST(ODSPackage, FailureWhileContentIsBeingCompressedLeavesNothingBehind) {
  // content.xml spans many chunks, so its compression is under way when the converter
  // fails: late in content.xml itself, or in a later member.
  struct Case {
    const char* name;
    std::string failOn;
  } cases[] = {{"late in content.xml", "BOOM"}, {"in styles.xml", "office:document-styles"}};
  TKelvane workbook;
  BuildLargeWorkbook(workbook, 20000);
  // The last column of the last row, so nearly all of content.xml has been produced before the
  // converter meets the marker. In the second case the whole of it has, since the failing text
  // belongs to the root element of styles.xml.
  workbook.Sheets().Sheet(0)->Cell(9, 19999)->SetData("BOOM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const std::string fresh = folder.Path() + "fresh.ods";
    const std::string existing = folder.Path() + "existing.ods";
    WriteText(existing, "old");
    const TTextConverter failing = [&c](const std::string& text) {
      if (text.find(c.failOn) != std::string::npos) throw std::runtime_error("cannot convert");
      return text;
    };
    EXPECT_THROW((void)SaveODSToFile(workbook, fresh, {}, {}, failing), std::runtime_error);
    EXPECT_THROW((void)SaveODSToFile(workbook, existing, {}, {}, failing), std::runtime_error);
    // Listing the folder, rather than only testing for fresh.ods, also catches a temporary file
    // left under some other name.
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"existing.ods"});
    EXPECT_EQ(ReadFile(existing), "old");
  }
}

TEST(ODSPackage, PackageThatCannotBeCreatedRaisesAnErrorNamingIt) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir folder;
  // A folder of that name in the way (a missing folder is status 1, tested with the other
  // entry points).
  const std::string package = folder.Path() + "book.ods";
  // A folder cannot be replaced by a file, so the save has to fail even though its parent folder
  // is writable.
  ASSERT_TRUE(fs::create_directories(package));
  try {
    (void)SaveODSToFile(workbook, package);
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError& error) {
    // The message must carry the path the caller passed, not the name of some intermediate file.
    EXPECT_NE(std::string(error.what()).find(package), std::string::npos) << error.what();
  }
  EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"book.ods"});
  EXPECT_TRUE(FolderListing(package).empty());
}

TEST(ODSPackage, FailedPackageWriteLeavesTheOldFileAndNoPartialFile) {
  TKelvane workbook;
  BuildLargeWorkbook(workbook);
  TempDir folder;
  const std::string package = folder.Path() + "book.ods";
  WriteText(package, "old package");
  // The package is larger than 4096 bytes, so the write fails part of the way through. The child
  // reports 0 for an error naming the package, 1 for an error without the name and 2 for no error;
  // a different exception arrives as 98.
  const int status = RunWithFileSizeLimit(4096, [&] {
    try {
      (void)SaveODSToFile(workbook, package);
    } catch (const EFileError& error) {
      return std::string(error.what()).find(package) != std::string::npos ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(status, 0);
  // The checks run in the parent, on the folder the child worked in. The limit applied to the
  // child alone, so the parent can still write its own files freely.
  EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"book.ods"});
  EXPECT_EQ(ReadFile(package), "old package");
}

TEST(ODSPackage, FailedMemberWriteRaisesAnErrorNamingTheFile) {
  TKelvane workbook;
  BuildLargeWorkbook(workbook);
  TempDir folder;
  const int status = RunWithFileSizeLimit(4096, [&] {
    try {
      (void)SaveODSToFolder(workbook, folder.Path());
    } catch (const EFileError& error) {
      // The error must name the member at its final path, even though that file is not there after
      // the failed save.
      return std::string(error.what()).find(folder.Path() + "content.xml") != std::string::npos ? 0
                                                                                                : 1;
    }
    return 2;
  });
  EXPECT_EQ(status, 0);
  // No member replaces its file unless all are written: nothing is left of the failed save.
  EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{});
}

TEST(ODSPackage, MetaFolderThatCannotBeCreatedFailsOnTheManifest) {
  TKelvane workbook;
  BuildRichWorkbook(workbook);
  TempDir folder;
  // A plain file called META-INF prevents the folder of that name from being created, so the
  // manifest is the member that cannot be written.
  WriteText(folder.Path() + "META-INF", "a file in the way");
  try {
    (void)SaveODSToFolder(workbook, folder.Path());
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find("META-INF/manifest.xml"), std::string::npos)
        << error.what();
  }
  // The members written before the manifest failed do not replace their files.
  EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"META-INF"}));
}

}  // namespace
}  // namespace kelvane
