/*
 * Checks when the XML writer hands its buffer to the stream and what becomes of the data if that
 * fails. Pieces collect in the buffer until it holds 4096 bytes, then go out in a single write;
 * Flush and Finish send out what is left. CountingStream shows the size of each write, while
 * FlakyStream refuses writes on demand. A failed write must lose nothing, and the destructor must
 * finish a started writer without letting an error out.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"
#include "tests/xml/writer_fixtures.h"

namespace kelvane {
namespace {

using testing::CountingStream;
using testing::FlakyStream;

// The whole buffer goes out, not just 4096 bytes of it: with three pieces of 3000, the second
// brings it to 6000 and one write takes all; the third waits until Finish adds 2 and writes 3002.
TEST(WriterFlushTest, BufferIsWrittenOnceItHolds4096Bytes) {
  struct Case {
    std::vector<std::size_t> pieces;
    std::vector<std::size_t> beforeFinish;
    std::vector<std::size_t> afterFinish;  // Finish adds its final CR LF
  };
  const Case cases[] = {
      {{4095}, {}, {4097}},
      {{4096}, {4096}, {4096, 2}},
      {{4000, 95}, {}, {4097}},
      {{4000, 96}, {4096}, {4096, 2}},
      {{5000, 10}, {5000}, {5000, 12}},
      {{3000, 3000, 3000}, {6000}, {6000, 3002}},
      {{4094}, {}, {4096}},
  };
  for (const Case& c : cases) {
    CountingStream stream;
    TKsspXMLWriter writer;
    ASSERT_TRUE(writer.StartToStream(&stream));
    std::string expected;
    for (std::size_t size : c.pieces) {
      const std::string piece(size, 'x');
      writer.WriteRaw(piece, true, false);
      expected += piece;
    }
    EXPECT_EQ(stream.sizes, c.beforeFinish) << c.pieces.size() << " pieces, first " << c.pieces[0];
    writer.Finish();
    EXPECT_EQ(stream.sizes, c.afterFinish) << c.pieces.size() << " pieces, first " << c.pieces[0];
    EXPECT_EQ(stream.bytes, expected + "\r\n");
  }
}

TEST(WriterFlushTest, TagsFlushLikeAnyOtherPiece) {
  CountingStream stream;
  TKsspXMLWriter writer;
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.WriteRaw(std::string(4090, 'x'), true, false);
  writer.WriteEmptyTag("ab", false, true);  // 5 bytes: 4095 in the buffer
  EXPECT_TRUE(stream.sizes.empty());
  writer.WriteStartTag("c", false, false, true);  // 3 bytes: 4098
  EXPECT_EQ(stream.sizes, std::vector<std::size_t>{4098});
  // The buffer has just been emptied, so this call adds no size; the 4 bytes expected below are
  // the end tag </c>.
  writer.Flush();  // an explicit flush writes what is there now
  writer.WriteEndTag();
  writer.Flush();
  writer.Flush();  // nothing left: no write at all
  EXPECT_EQ(stream.sizes, (std::vector<std::size_t>{4098, 4}));
}

TEST(WriterFlushTest, FinishWithNothingBufferedWritesNothing) {
  CountingStream stream;
  TKsspXMLWriter writer;
  // Without this, Finish would add its CR LF and there would be two bytes to write.
  writer.SetNewLine(false);
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.Finish();
  EXPECT_TRUE(stream.sizes.empty());
}

TEST(WriterStreamErrorTest, FailedFlushKeepsTheBufferAndTheWriterStarted) {
  FlakyStream stream;
  TKsspXMLWriter writer;
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.WriteStartTag("a", false, false, true);
  // The 3 bytes of <a> and these 4090 make 4093, so the next three-byte tag reaches 4096 and
  // triggers the first write.
  writer.WriteRaw(std::string(4090, 'x'), true, false);
  stream.failing = true;
  // The start tag that fills the buffer raises; the element is open all the same.
  try {
    writer.WriteStartTag("b", false, false, true);
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& error) {
    EXPECT_STREQ(error.what(), "Stream write error");
  }
  EXPECT_TRUE(writer.Started());
  EXPECT_EQ(writer.Depth(), 2);
  EXPECT_THROW(writer.WriteRaw(std::string(100, 'y'), true, false), EWriteError);
  // The end tag </b> is buffered and the depth lowered before the write fails, so a second Finish
  // goes on with </a> and does not repeat it.
  EXPECT_THROW(writer.Finish(), EWriteError);  // raised by the first end tag
  EXPECT_TRUE(writer.Started());
  EXPECT_EQ(writer.Depth(), 1);
  // One failed attempt each for the tag b, the 100 bytes and Finish.
  EXPECT_EQ(stream.calls, 3);
  EXPECT_TRUE(stream.bytes.empty());
  // Once the stream works again, nothing written so far is lost.
  stream.failing = false;
  writer.Finish();
  EXPECT_FALSE(writer.Started());
  EXPECT_EQ(stream.bytes,
            "<a>" + std::string(4090, 'x') + "<b>" + std::string(100, 'y') + "</b></a>\r\n");
}

TEST(WriterStreamErrorTest, WritingContinuesAfterARecoveredFailure) {
  FlakyStream stream;
  TKsspXMLWriter writer;
  ASSERT_TRUE(writer.StartToStream(&stream));
  stream.failing = true;
  EXPECT_THROW(writer.WriteRaw(std::string(5000, 'x'), true, false), EWriteError);
  stream.failing = false;
  // The 5000 bytes are still held, so one more byte makes 5001, above the limit, and triggers the
  // write.
  writer.WriteRaw("z", true, false);  // the next full buffer goes out whole
  EXPECT_EQ(stream.bytes, std::string(5000, 'x') + "z");
}

TEST(WriterDestructorTest, FinishesAStartedWriter) {
  TMemoryStream stream;
  {
    TKsspXMLWriter writer;
    ASSERT_TRUE(writer.StartToStream(&stream));
    writer.WriteStartTag("a", false, true, true);
    writer.WriteEmptyTag("b", false, true);
  }
  EXPECT_EQ(stream.Bytes(), "<a><b/>\r\n</a>\r\n");
}

TEST(WriterDestructorTest, SwallowsAStreamErrorSoTheFirstErrorArrives) {
  FlakyStream stream;
  try {
    TKsspXMLWriter writer;
    ASSERT_TRUE(writer.StartToStream(&stream));
    writer.WriteStartTag("a", false, false, true);
    stream.failing = true;
    // Unwinding destroys the writer while this error is in flight; a second exception leaving its
    // destructor would end the program through std::terminate.
    throw std::runtime_error("first error");
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "first error");
  }
  EXPECT_EQ(stream.calls, 1);  // the destructor did try to finish
}

TEST(WriterDestructorTest, SwallowsAStreamErrorOnNormalExit) {
  FlakyStream stream;
  stream.failing = true;
  EXPECT_NO_THROW({
    TKsspXMLWriter writer;
    ASSERT_TRUE(writer.StartToStream(&stream));
    writer.WriteEmptyTag("a");
  });
  // The four bytes of <a/> stay buffered, so the one call comes from the destructor.
  EXPECT_EQ(stream.calls, 1);
}

}  // namespace
}  // namespace kelvane
