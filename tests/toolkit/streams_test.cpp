/*
 * Exercises the write side of the toolkit's streams. A stub that accepts few bytes shows how
 * WriteBuffer turns a short write into an error; the memory stream is filled past its growth steps
 * and compared byte by byte; the file stream is checked for truncation, closing and error reports.
 * File tests work in a temporary folder made before each test and removed after it.
 */
#include "kelvane/toolkit/streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kelvane {
namespace {

// Accepts at most `limit` bytes per call.
class ShortStream : public TStream {
 public:
  explicit ShortStream(std::size_t limit) : limit_(limit) {}
  std::size_t Write(const void* /*buffer*/, std::size_t count) override {
    ++calls;
    return count < limit_ ? count : limit_;
  }
  // Lets a test see how many times WriteBuffer called Write.
  int calls = 0;

 private:
  std::size_t limit_;
};

TEST(StreamTest, WriteBufferFailsOnAShortWrite) {
  ShortStream stream(3);
  EXPECT_NO_THROW(stream.WriteBuffer("abc", 3));
  try {
    // With a limit of 3, Write returns 3 for these 4 bytes, and the mismatch must raise the error.
    stream.WriteBuffer("abcd", 4);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& error) {
    EXPECT_STREQ(error.what(), "Stream write error");
  }
  // One call for each WriteBuffer so far: the missing fourth byte is not retried.
  EXPECT_EQ(stream.calls, 2);
  EXPECT_NO_THROW(stream.WriteBuffer("", 0));
}

TEST(MemoryStreamTest, KeepsEveryByteInOrder) {
  TMemoryStream stream;
  stream.WriteBuffer("ab", 2);
  // The length is given explicitly because the data begins with a zero byte, where a C string
  // would end.
  stream.WriteBuffer("\0c", 2);
  EXPECT_EQ(stream.Bytes(), std::string_view("ab\0c", 4));
  EXPECT_EQ(stream.TakeBytes(), std::string("ab\0c", 4));
  EXPECT_EQ(stream.Size(), 0u);
}

TEST(MemoryStreamTest, GrowingKeepsTheBytesAcrossClearAndTake) {
  // Write sizes around the first block and its doublings, then one larger than all before.
  const std::size_t sizes[] = {1, 4095, 1, 1, 4096, 8191, 3, 1 << 20, 5, (3 << 20) + 7};
  // Declared outside the loop so that later passes reuse a stream that was emptied. The first two
  // sizes add up to exactly 4096 bytes, and the third goes one past.
  TMemoryStream stream;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    std::string expected;
    for (const std::size_t size : sizes) {
      std::string part(size, '\0');
      // The letter depends on the position in the whole stream. A block misplaced by 4096 bytes
      // shows, since 4096 % 23 is 2 and the letters would be off by two.
      for (std::size_t i = 0; i < size; ++i)
        part[i] = static_cast<char>('a' + (expected.size() + i) % 23);
      stream.WriteBuffer(part.data(), part.size());
      expected += part;
      ASSERT_EQ(stream.Size(), expected.size());
    }
    EXPECT_TRUE(stream.Bytes() == expected);
    // The first pass ends with Clear, the second with TakeBytes; both leave it empty and
    // ready for more.
    if (pass == 0) {
      stream.Clear();
    } else {
      EXPECT_TRUE(stream.TakeBytes() == expected);
    }
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_TRUE(stream.Bytes().empty());
  }
}

TEST(MemoryStreamTest, ManySmallWritesPastSeveralDoublingsKeepEveryByte) {
  // Writes of a writer's flush size, past the block's move to a mapping of its own and
  // several growths of it, with pages asked for ahead of the writes.
  constexpr std::size_t kPiece = 4099;
  // The loop overshoots this total: 18419 pieces of 4099 bytes make 75499481, so later checks
  // compare with written instead.
  constexpr std::size_t kTotal = std::size_t{72} << 20;  // mapped from 32 MiB on
  TMemoryStream stream;
  std::string piece(kPiece, '\0');
  std::size_t written = 0;
  while (written < kTotal) {
    // Each byte follows from its stream position alone, so the check can recompute it without a
    // second copy. As 7 and 251 share no factor, 251 neighbouring bytes all differ.
    for (std::size_t i = 0; i < kPiece; ++i)
      piece[i] = static_cast<char>((written + i) * 7 % 251);
    stream.WriteBuffer(piece.data(), piece.size());
    written += kPiece;
  }
  ASSERT_EQ(stream.Size(), written);
  const std::string_view bytes = stream.Bytes();
  // Mismatches are counted and checked once, since an assertion per byte would run over 75 million
  // times.
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    wrong += bytes[i] != static_cast<char>(i * 7 % 251);
  EXPECT_EQ(wrong, 0u);
  const std::string taken = stream.TakeBytes();
  EXPECT_EQ(taken.size(), written);
  EXPECT_EQ(taken.back(), static_cast<char>((written - 1) * 7 % 251));
  EXPECT_EQ(stream.Size(), 0u);
  // After its large block is taken away, the stream must start again from nothing.
  stream.WriteBuffer("x", 1);
  EXPECT_EQ(stream.Bytes(), "x");
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-fs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string. A fatal failure here
    // keeps the test body from running.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

TEST_F(FileStreamTest, CreatesOrTruncates) {
  const auto path = dir_ / "out.xml";
  // The temporary stream closes at the end of this statement, so the old text is in the file
  // before it is reopened. Being longer than "new", it would leave a tail if the file were not
  // truncated.
  std::ofstream(path) << "old content that is longer";
  {
    TFileStream stream(path.string());
    EXPECT_EQ(stream.FileName(), path.string());
    stream.WriteBuffer("new", 3);
    stream.Close();
    stream.Close();  // closing twice is harmless
    // A closed stream accepts nothing and returns 0; the "x" must not show up in the file either.
    EXPECT_EQ(stream.Write("x", 1), 0u);
  }
  EXPECT_EQ(ReadFile(path), "new");
  {
    // No Close here: leaving the scope must bring the buffered bytes to the file.
    TFileStream stream(path.string());
    stream.WriteBuffer("closed by the destructor", 24);
  }
  EXPECT_EQ(ReadFile(path), "closed by the destructor");
}

TEST_F(FileStreamTest, ErrorNamesTheFileThatCannotBeCreated) {
  const std::string name = (dir_ / "missing" / "out.xml").string();
  try {
    TFileStream stream(name);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
  }
}

TEST_F(FileStreamTest, CloseReportsAFailedWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // On Linux this device opens normally but fails writes as if the disk were full, so the error
  // can surface only when the buffer is flushed.
  TFileStream stream("/dev/full");
  stream.WriteBuffer("buffered", 8);  // sits in the file buffer until Close
  try {
    stream.Close();
    ADD_FAILURE() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace kelvane
