// Joining whole-buffer deflate outputs into one deflate stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelvane {

// Where the last block of a complete raw deflate stream starts and where the stream ends,
// in bits from the start of its first byte (bits count from the low bit of each byte).
struct TKDeflateEnd {
  uint64_t lastHeaderBit = 0;
  uint64_t endBit = 0;
};

constexpr std::size_t kDeflateContinueExtra = 5;

struct TKDeflateCodes;

// Walks raw deflate streams; its code tables (about 200 KiB) are made once and serve every
// walk, so one walker is kept by a caller that walks many streams. Not shared by threads.
class TKDeflateWalker {
 public:
  TKDeflateWalker();
  ~TKDeflateWalker();
  TKDeflateWalker(const TKDeflateWalker&) = delete;
  TKDeflateWalker& operator=(const TKDeflateWalker&) = delete;

  // Walks the blocks of the raw deflate stream in bytes[0, size) up to the end of its final
  // block, decoding the Huffman codes only as far as needed to find where each block ends.
  // Returns nothing for bytes that are not such a stream (malformed, or cut short).
  std::optional<TKDeflateEnd> FindEnd(const uint8_t* bytes, std::size_t size);

  // Turns a complete raw deflate stream of bytes[0, size) into the start of a longer one:
  // clears the final flag of its last block, and after that block appends an empty stored
  // block, so that it ends on a byte boundary and another stream's blocks can follow (what
  // zlib's sync flush writes). bytes must have room for kDeflateContinueExtra more bytes.
  // Returns the new size, or nothing when the bytes are not a complete deflate stream.
  std::optional<std::size_t> Continue(uint8_t* bytes, std::size_t size);

 private:
  std::unique_ptr<TKDeflateCodes> codes_;
};

}  // namespace kelvane
