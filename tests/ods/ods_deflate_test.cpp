// The member stream that deflates on a worker thread: what it hands to libzip must read
// back as exactly the bytes written, across block boundaries and on every path out.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <string>

#include "kelvane/zip/deflatestream.h"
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

// Writes bytes in pieces of writeSize, packs the stream as the only entry of a package and
// reads it back.
ZipEntry PackAndReadBack(const std::string& bytes, std::size_t writeSize) {
  TKDeflateStream stream;
  for (std::size_t at = 0; at < bytes.size(); at += writeSize)
    stream.WriteBuffer(bytes.data() + at, std::min(writeSize, bytes.size() - at));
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
  return entries[0];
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
    SCOPED_TRACE(c.name);
    const std::string bytes = Bytes(c.size, c.compressible);
    const ZipEntry entry = PackAndReadBack(bytes, c.writeSize);
    EXPECT_EQ(entry.method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entry.versionNeeded, 20);
    EXPECT_EQ(entry.flags & 0x6, 0) << "not marked as normal compression";
    EXPECT_EQ(entry.crc, Crc32(bytes));
    EXPECT_TRUE(entry.bytes == bytes);
  }
}

TEST(ODSDeflateStream, DestroyedBeforeFinishStopsItsWorker) {
  // A member writer that throws midway leaves the stream unfinished: the worker must stop
  // without waiting for more input, with queued blocks or none.
  for (const std::size_t size : {kBlock / 2, 3 * kBlock, 16 * kBlock + 1}) {
    SCOPED_TRACE(size);
    const std::string bytes = Bytes(size, true);
    TKDeflateStream stream;
    stream.WriteBuffer(bytes.data(), bytes.size());
  }
}

}  // namespace
}  // namespace kelvane
