// Whole-buffer deflate outputs chained into one stream: the block walker must find the end
// of whatever blocks a compressor writes, and refuse what is not a complete stream.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/zip/detail/deflateblocks.h"

namespace kelvane {
namespace {

using TBytes = std::vector<uint8_t>;

// Pieces that make libdeflate write each kind of block: stored (tiny or incompressible),
// fixed codes (short and repetitive), dynamic codes (text), and several blocks in one
// buffer (large).
std::string Piece(const std::string& kind) {
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::string bytes;
  if (kind == "empty") return bytes;
  if (kind == "one byte") return "x";
  if (kind == "repeated") return std::string(300, 'a');
  if (kind == "incompressible") {
    for (int i = 0; i < 70000; ++i)
      bytes += static_cast<char>(next() >> 7);
  } else if (kind == "text") {
    for (int i = 0; i < 5000; ++i)
      bytes += "<cell v=\"" + std::to_string(next() % 1000) + "\"/>";
  } else if (kind == "large") {
    for (int i = 0; i < 120000; ++i)
      bytes += "<row r=\"" + std::to_string(i) + "\"><c>" + std::to_string(next()) + "</c></row>\n";
  }
  return bytes;
}

TBytes Compress(libdeflate_compressor* compressor, const std::string& piece) {
  TBytes out(libdeflate_deflate_compress_bound(compressor, piece.size()) + kDeflateContinueExtra);
  out.resize(
      libdeflate_deflate_compress(compressor, piece.data(), piece.size(), out.data(), out.size()));
  return out;
}

std::string Inflate(const TBytes& deflated, std::size_t size) {
  std::string out(size + 1, '\0');
  z_stream zlib{};
  EXPECT_EQ(inflateInit2(&zlib, -MAX_WBITS), Z_OK);
  zlib.next_in = const_cast<Bytef*>(deflated.data());
  zlib.avail_in = static_cast<uInt>(deflated.size());
  zlib.next_out = reinterpret_cast<Bytef*>(out.data());
  zlib.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&zlib, Z_FINISH);
  EXPECT_EQ(result, Z_STREAM_END) << "not one complete deflate stream";
  EXPECT_EQ(zlib.avail_in, 0u) << "bytes after the end of the stream";
  out.resize(out.size() - zlib.avail_out);
  inflateEnd(&zlib);
  return out;
}

TEST(DeflateBlocks, ContinuedOutputsJoinIntoOneStream) {
  TKDeflateWalker walker;  // one for every walk, as a deflating thread keeps it
  const std::vector<std::vector<std::string>> sequences = {
      {"text", "text"},
      {"empty", "one byte", "empty"},
      {"repeated", "incompressible", "text"},
      {"large", "repeated", "large"},
      {"incompressible", "one byte", "incompressible", "empty"},
  };
  for (const int level : {1, 6, 7, 12}) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    ASSERT_NE(compressor, nullptr);
    for (const auto& sequence : sequences) {
      std::string whole;
      TBytes joined;
      for (std::size_t i = 0; i < sequence.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(level) + ", piece " + std::to_string(i) + " (" +
                     sequence[i] + ")");
        const std::string piece = Piece(sequence[i]);
        TBytes deflated = Compress(compressor, piece);
        if (i + 1 < sequence.size()) {
          const std::size_t complete = deflated.size();
          deflated.resize(complete + kDeflateContinueExtra);
          const std::optional<std::size_t> size = walker.Continue(deflated.data(), complete);
          ASSERT_TRUE(size.has_value());
          deflated.resize(*size);
          // Every continued piece ends with an empty stored block on a byte boundary.
          ASSERT_GE(deflated.size(), 4u);
          EXPECT_EQ(TBytes(deflated.end() - 4, deflated.end()), (TBytes{0, 0, 0xFF, 0xFF}));
        }
        whole += piece;
        joined.insert(joined.end(), deflated.begin(), deflated.end());
      }
      EXPECT_TRUE(Inflate(joined, whole.size()) == whole);
    }
    libdeflate_free_compressor(compressor);
  }
}

TEST(DeflateBlocks, FindsTheEndOfAStreamAndNothingInPartsOfOne) {
  TKDeflateWalker walker;  // one for every walk, as a deflating thread keeps it
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(7);
  ASSERT_NE(compressor, nullptr);
  for (const char* kind : {"one byte", "repeated", "text", "incompressible"}) {
    SCOPED_TRACE(kind);
    const TBytes deflated = Compress(compressor, Piece(kind));
    const std::optional<TKDeflateEnd> end = walker.FindEnd(deflated.data(), deflated.size());
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ((end->endBit + 7) / 8, deflated.size());
    EXPECT_LT(end->lastHeaderBit, end->endBit);
    // Every shorter prefix cuts the last block: nothing is found, and nothing is read past it.
    for (std::size_t size = 0; size < deflated.size(); ++size) {
      const TBytes prefix(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(size));
      ASSERT_FALSE(walker.FindEnd(prefix.data(), prefix.size()).has_value()) << size << " bytes";
    }
  }
  libdeflate_free_compressor(compressor);

  // Hand-made blocks that are no stream.
  const std::vector<std::pair<const char*, TBytes>> bad = {
      {"block type 3", {0x07, 0x00}},
      {"stored block whose length check fails", {0x01, 0x05, 0x00, 0x00, 0x00, 'a'}},
      {"stored block longer than the bytes", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}},
      {"no final block: an empty stored block only", {0x00, 0x00, 0x00, 0xFF, 0xFF}},
      {"dynamic block with too many length codes", {0xFD, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(walker.FindEnd(bytes.data(), bytes.size()).has_value());
    TBytes copy = bytes;
    copy.resize(bytes.size() + kDeflateContinueExtra);
    EXPECT_FALSE(walker.Continue(copy.data(), bytes.size()).has_value());
  }
  // The smallest streams: an empty stored and an empty fixed-code final block.
  const TBytes stored = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  const TBytes fixed = {0x03, 0x00};
  EXPECT_EQ(walker.FindEnd(stored.data(), stored.size())->endBit, 40u);
  EXPECT_EQ(walker.FindEnd(fixed.data(), fixed.size())->endBit, 10u);
}

}  // namespace
}  // namespace kelvane
