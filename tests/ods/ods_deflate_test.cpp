// The member stream that deflates on a worker thread: what it hands to libzip must read
// back as exactly the bytes written, across block boundaries and on every path out.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kelvane/zip/detail/deflatestream.h"
#include "ods_test_support.h"

namespace kelvane {
namespace {

using namespace odstest;

constexpr std::size_t kBlock = TKDeflateStream::kBlockSize;

// Markup-like text that compresses well, or pseudo-random bytes that do not (their
// deflated form spans output larger than its input).
std::string Bytes(std::size_t size, bool compressible) {
  std::string bytes(size, '\0');
  uint32_t seed = 2024;
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = compressible ? "<table:cell office:value=\"0123456789\"/>\r\n"[(seed >> 16) % 40]
                            : static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The deflated bytes of a package's first entry, as they are in the file.
std::string RawFirstEntry(const std::string& fileName) {
  int code = 0;
  zip_t* archive = zip_open(fileName.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) throw std::runtime_error("cannot open " + fileName);
  zip_stat_t stat;
  zip_stat_init(&stat);
  zip_file_t* file = zip_stat_index(archive, 0, 0, &stat) == 0
                         ? zip_fopen_index(archive, 0, ZIP_FL_COMPRESSED)
                         : nullptr;
  std::string raw(file == nullptr ? 0 : stat.comp_size, '\0');
  const zip_int64_t read = file == nullptr ? -1 : zip_fread(file, raw.data(), raw.size());
  if (file != nullptr) zip_fclose(file);
  zip_discard(archive);
  if (read != static_cast<zip_int64_t>(raw.size()))
    throw std::runtime_error("cannot read " + fileName);
  return raw;
}

struct Packed {
  ZipEntry entry;
  std::string raw;  // the deflated bytes
};

void WriteInPieces(TStream& stream, const std::string& bytes, std::size_t writeSize) {
  for (std::size_t at = 0; at < bytes.size(); at += writeSize)
    stream.WriteBuffer(bytes.data() + at, std::min(writeSize, bytes.size() - at));
}

Packed ReadBack(TKDeflateStream& stream, const std::string& bytes);

// Writes bytes in pieces of writeSize through a stream with the given number of workers,
// packs the stream as the only entry of a package and reads it back.
Packed PackAndReadBack(const std::string& bytes, std::size_t writeSize, unsigned workers) {
  TKDeflateStream stream(workers);
  WriteInPieces(stream, bytes, writeSize);
  return ReadBack(stream, bytes);
}

// Finishes stream, which holds bytes, packs it as the only entry of a package and reads it
// back.
Packed ReadBack(TKDeflateStream& stream, const std::string& bytes) {
  stream.Finish();
  EXPECT_EQ(stream.Size(), bytes.size());
  TempDir folder;
  const std::string fileName = folder.Path() + "one.zip";
  int code = 0;
  zip_t* archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("cannot create " + fileName);
  zip_source_t* source = stream.Source(archive);
  const zip_int64_t index =
      source == nullptr ? -1 : zip_file_add(archive, "member.xml", source, ZIP_FL_ENC_GUESS);
  if (index < 0 || zip_set_file_compression(archive, 0, ZIP_CM_DEFLATE, 6) != 0 ||
      zip_close(archive) != 0) {
    const std::string error = zip_strerror(archive);
    if (index < 0) zip_source_free(source);
    zip_discard(archive);
    throw std::runtime_error("cannot write " + fileName + ": " + error);
  }
  const std::vector<ZipEntry> entries = ReadZip(fileName);
  if (entries.size() != 1) throw std::runtime_error("not one entry");
  EXPECT_EQ(entries[0].compressedSize, stream.CompressedSize());
  return {entries[0], RawFirstEntry(fileName)};
}

TEST(ODSDeflateStream, ReadsBackWhatWasWrittenAcrossBlockBoundaries) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t writeSize;
    bool compressible;
  } cases[] = {
      {"nothing", 0, 1, true},
      {"one byte", 1, 1, true},
      {"one byte short of a block, no worker", kBlock - 1, 4096, true},
      {"exactly one block", kBlock, kBlock, true},
      {"one byte past a block", kBlock + 1, 7777, true},
      {"more blocks than may wait at once, in one write", 12 * kBlock + 13, 12 * kBlock + 13, true},
      {"incompressible, output larger than its input", 6 * kBlock + 5, 65536, false},
  };
  for (const Case& c : cases) {
    const std::string bytes = Bytes(c.size, c.compressible);
    // No worker (every block on the caller's thread), one, and more than blocks may wait
    // for: the deflated bytes are the same.
    std::string firstRaw;
    for (const unsigned workers : {0u, 1u, 3u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      const Packed packed = PackAndReadBack(bytes, c.writeSize, workers);
      const ZipEntry& entry = packed.entry;
      EXPECT_EQ(entry.method, ZIP_CM_DEFLATE);
      EXPECT_EQ(entry.versionNeeded, 20);
      EXPECT_EQ(entry.flags & 0x6, 0) << "not marked as normal compression";
      EXPECT_EQ(entry.crc, Crc32(bytes));
      EXPECT_TRUE(entry.bytes == bytes);
      if (workers == 0)
        firstRaw = packed.raw;
      else
        EXPECT_TRUE(packed.raw == firstRaw) << "deflated bytes depend on the worker count";
    }
  }
}

TEST(ODSDeflateStream, InsertedPartsTakeTheirPlaces) {
  struct Case {
    const char* name;
    std::size_t before;
    std::size_t inserted;
    std::size_t after;
  } cases[] = {
      {"all empty", 0, 0, 0},
      {"at the start", 0, 100, 1000},
      {"short parts", 10, 5, 10},
      {"after a whole block", kBlock, 100, 3 * kBlock + 7},
      {"within a block, the insert larger than a block", kBlock + 3, 2 * kBlock + 1, 5},
      {"nothing inserted between blocks", 7, 0, 2 * kBlock},
      {"at the end", 3 * kBlock + 1, 1000, 0},
  };
  for (const Case& c : cases) {
    // Repeating bytes, so that a back reference across the insertion would show.
    const std::string before = Bytes(c.before, true);
    const std::string inserted = Bytes(c.inserted, false);
    const std::string after = Bytes(c.after, true);
    for (const unsigned workers : {0u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      TKDeflateStream stream(workers);
      WriteInPieces(stream, before, 4096);
      TStream& insert = stream.Insert();
      WriteInPieces(stream, after, 5000);
      WriteInPieces(insert, inserted, 3000);
      const std::string whole = before + inserted + after;
      const Packed packed = ReadBack(stream, whole);
      EXPECT_EQ(packed.entry.crc, Crc32(whole));
      EXPECT_TRUE(packed.entry.bytes == whole);
    }
  }
}

// Descriptors of this process open on something inside folder (an unnamed file there reads
// as "folder/#123 (deleted)").
int DescriptorsInside(const std::string& folder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder)) ++count;
  }
  return count;
}

// Sets TMPDIR for the scope of a test and puts the old value back.
class TemporaryFolderSetting {
 public:
  explicit TemporaryFolderSetting(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
  TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;
  ~TemporaryFolderSetting() {
    if (old_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

TEST(ODSDeflateStream, ALargeMemberMovesItsDeflatedBlocksToAnUnnamedFile) {
  // Incompressible, so that the deflated bytes pass the limit held in memory; an insert
  // too, whose blocks stay in memory and go between the moved ones.
  const std::string before = Bytes(TKDeflateStream::kHeldLimit + 3 * kBlock + 11, false);
  const std::string inserted = Bytes(kBlock + 5, false);
  const std::string after = Bytes(2 * TKDeflateStream::kHeldLimit, false);
  const std::string whole = before + inserted + after;
  TempDir scratch;
  const std::string folder = scratch.Path();
  struct Case {
    const char* name;
    std::string temporaryFolder;
    bool moved;
  } cases[] = {
      {"a usable temporary folder", folder, true},
      {"a missing temporary folder: the blocks stay in memory", folder + "missing", false},
  };
  std::string firstRaw;
  for (const Case& c : cases) {
    for (const unsigned workers : {0u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      auto setting = std::make_unique<TemporaryFolderSetting>(c.temporaryFolder);
      Packed packed;
      {
        TKDeflateStream stream(workers);
        WriteInPieces(stream, before, 65536);
        TStream& insert = stream.Insert();
        WriteInPieces(stream, after, 65536);
        WriteInPieces(insert, inserted, 4096);
        EXPECT_EQ(DescriptorsInside(folder) > 0, c.moved);
        setting.reset();  // the package of the read-back goes to the usual folder
        packed = ReadBack(stream, whole);
      }
      EXPECT_EQ(DescriptorsInside(folder), 0) << "the file outlives its stream";
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a named file was left behind";
      EXPECT_EQ(packed.entry.crc, Crc32(whole));
      EXPECT_TRUE(packed.entry.bytes == whole);
      if (firstRaw.empty())
        firstRaw = packed.raw;
      else
        EXPECT_TRUE(packed.raw == firstRaw) << "the deflated bytes depend on where they waited";
    }
  }
}

TEST(ODSDeflateStream, DestroyedBeforeFinishStopsItsWorker) {
  // A member writer that throws midway leaves the stream unfinished: the worker must stop
  // without waiting for more input, with queued blocks or none.
  for (const unsigned workers : {0u, 1u, 3u})
    for (const std::size_t size : {kBlock / 2, 3 * kBlock, 16 * kBlock + 1}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, workers " + std::to_string(workers));
      const std::string bytes = Bytes(size, true);
      TKDeflateStream stream(workers);
      stream.WriteBuffer(bytes.data(), bytes.size());
    }
}

}  // namespace
}  // namespace kelvane
