// Finding the end of a raw deflate stream (RFC 1951) without inflating it, so that the
// outputs of a whole-buffer compressor can be chained into one stream.
#include "kelvane/zip/detail/deflateblocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace kelvane {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kLengthCodes = 286;  // literal/length symbols that may occur in a stream
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr std::array<uint8_t, 29> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, 30> kDistanceExtraBits = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of the code-length code.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads bits from the low end of each byte, at an absolute bit position. Reading past the
// end yields zero bits; the caller checks the position against the end afterwards.
class TKBitReader {
 public:
  TKBitReader(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // At least the next 57 bits, lowest first.
  uint64_t Peek() const {
    const std::size_t at = static_cast<std::size_t>(position_ >> 3);
    uint64_t word = 0;
    if (at + sizeof word <= size_) {
      std::memcpy(&word, bytes_ + at, sizeof word);  // little-endian machines only
    } else {
      for (std::size_t i = 0; at + i < size_ && i < sizeof word; ++i)
        word |= static_cast<uint64_t>(bytes_[at + i]) << (8 * i);
    }
    return word >> (position_ & 7);
  }
  void Skip(uint64_t bits) { position_ += bits; }
  uint32_t Take(int bits) {
    const uint32_t value = static_cast<uint32_t>(Peek() & ((uint64_t{1} << bits) - 1));
    position_ += static_cast<uint64_t>(bits);
    return value;
  }
  void AlignToByte() { position_ = (position_ + 7) & ~uint64_t{7}; }
  uint64_t Position() const { return position_; }
  bool Overran() const { return position_ > uint64_t{size_} * 8; }
  const uint8_t* BytesAt(uint64_t position) const { return bytes_ + (position >> 3); }

 private:
  const uint8_t* bytes_;
  std::size_t size_;
  uint64_t position_ = 0;
};

// A canonical Huffman code as a table indexed by the next bits of the stream: each entry
// holds the symbol and its code length (0 where no code starts with those bits).
class TKHuffmanTable {
 public:
  // False for lengths that over-subscribe the code.
  bool Build(const uint8_t* lengths, int count) {
    std::array<int, kMaxCodeBits + 1> perLength{};
    bits_ = 1;
    for (int s = 0; s < count; ++s) {
      ++perLength[lengths[s]];
      if (lengths[s] > bits_) bits_ = lengths[s];
    }
    perLength[0] = 0;
    std::array<uint32_t, kMaxCodeBits + 2> next{};
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
      code = (code + static_cast<uint32_t>(perLength[length - 1])) << 1;
      next[length] = code;
    }
    const std::size_t size = std::size_t{1} << bits_;
    std::fill_n(entries_.begin(), size, uint16_t{0});
    for (int s = 0; s < count; ++s) {
      const int length = lengths[s];
      if (length == 0) continue;
      const uint32_t assigned = next[length]++;
      if (assigned >= (uint32_t{1} << length)) return false;
      // The stream holds the code's bits from its highest one down.
      uint32_t reversed = 0;
      for (int b = 0; b < length; ++b)
        reversed |= ((assigned >> b) & 1U) << (length - 1 - b);
      const uint16_t entry = static_cast<uint16_t>(s | (length << 9));
      for (std::size_t i = reversed; i < size; i += std::size_t{1} << length)
        entries_[i] = entry;
    }
    return true;
  }

  // The next symbol, or -1 where no code matches.
  int Decode(TKBitReader& reader) const {
    const uint16_t entry = entries_[reader.Peek() & ((uint64_t{1} << bits_) - 1)];
    const int length = entry >> 9;
    if (length == 0) return -1;
    reader.Skip(static_cast<uint64_t>(length));
    return entry & 0x1FF;
  }

 private:
  int bits_ = 1;
  std::array<uint16_t, std::size_t{1} << kMaxCodeBits> entries_;  // filled by Build
};

}  // namespace

struct TKDeflateCodes {
  TKHuffmanTable codeLengths;
  TKHuffmanTable literals;
  TKHuffmanTable distances;
};

namespace {

bool ReadFixedCodes(TKDeflateCodes& codes) {
  std::array<uint8_t, 288 + 32> lengths{};
  std::fill(lengths.begin(), lengths.begin() + 144, uint8_t{8});
  std::fill(lengths.begin() + 144, lengths.begin() + 256, uint8_t{9});
  std::fill(lengths.begin() + 256, lengths.begin() + 280, uint8_t{7});
  std::fill(lengths.begin() + 280, lengths.begin() + 288, uint8_t{8});
  std::fill(lengths.begin() + 288, lengths.end(), uint8_t{5});
  return codes.literals.Build(lengths.data(), 288) &&
         codes.distances.Build(lengths.data() + 288, 32);
}

bool ReadDynamicCodes(TKBitReader& reader, TKDeflateCodes& codes) {
  const int literalCount = static_cast<int>(reader.Take(5)) + 257;
  const int distanceCount = static_cast<int>(reader.Take(5)) + 1;
  const int codeLengthCount = static_cast<int>(reader.Take(4)) + 4;
  if (literalCount > kLengthCodes || distanceCount > kDistanceCodes) return false;
  std::array<uint8_t, 19> codeLengthLengths{};
  for (int i = 0; i < codeLengthCount; ++i)
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(reader.Take(3));
  TKHuffmanTable& codeLengths = codes.codeLengths;
  if (!codeLengths.Build(codeLengthLengths.data(), 19)) return false;

  std::array<uint8_t, kLengthCodes + kDistanceCodes> lengths{};
  const int total = literalCount + distanceCount;
  for (int i = 0; i < total;) {
    const int symbol = codeLengths.Decode(reader);
    if (symbol < 0 || reader.Overran()) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    int times = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      repeated = lengths[i - 1];
      times = 3 + static_cast<int>(reader.Take(2));
    } else if (symbol == 17) {
      times = 3 + static_cast<int>(reader.Take(3));
    } else {
      times = 11 + static_cast<int>(reader.Take(7));
    }
    if (i + times > total) return false;
    std::fill_n(lengths.begin() + i, times, repeated);
    i += times;
  }
  if (lengths[kEndOfBlock] == 0) return false;
  return codes.literals.Build(lengths.data(), literalCount) &&
         codes.distances.Build(lengths.data() + literalCount, distanceCount);
}

// Decodes symbols up to and including the end of the block.
bool SkipCompressedData(TKBitReader& reader, const TKDeflateCodes& codes) {
  for (;;) {
    const int symbol = codes.literals.Decode(reader);
    if (symbol < 0 || reader.Overran()) return false;
    if (symbol < kEndOfBlock) continue;
    if (symbol == kEndOfBlock) return true;
    const int lengthCode = symbol - 257;
    if (lengthCode >= static_cast<int>(kLengthExtraBits.size())) return false;
    reader.Skip(kLengthExtraBits[static_cast<std::size_t>(lengthCode)]);
    const int distance = codes.distances.Decode(reader);
    if (distance < 0 || distance >= kDistanceCodes) return false;
    reader.Skip(kDistanceExtraBits[static_cast<std::size_t>(distance)]);
  }
}

}  // namespace

TKDeflateWalker::TKDeflateWalker() : codes_(std::make_unique_for_overwrite<TKDeflateCodes>()) {}

TKDeflateWalker::~TKDeflateWalker() = default;

std::optional<TKDeflateEnd> TKDeflateWalker::FindEnd(const uint8_t* bytes, std::size_t size) {
  TKBitReader reader(bytes, size);
  for (;;) {
    const uint64_t header = reader.Position();
    const uint32_t final = reader.Take(1);
    const uint32_t type = reader.Take(2);
    if (type == 0) {
      reader.AlignToByte();
      if (reader.Overran() || uint64_t{size} * 8 - reader.Position() < 32) return std::nullopt;
      const uint8_t* at = reader.BytesAt(reader.Position());
      const uint32_t length = at[0] | (at[1] << 8);
      const uint32_t check = at[2] | (at[3] << 8);
      if ((length ^ check) != 0xFFFF) return std::nullopt;
      reader.Skip(32 + uint64_t{length} * 8);
    } else if (type == 1) {
      if (!ReadFixedCodes(*codes_) || !SkipCompressedData(reader, *codes_)) return std::nullopt;
    } else if (type == 2) {
      if (!ReadDynamicCodes(reader, *codes_) || !SkipCompressedData(reader, *codes_))
        return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (reader.Overran()) return std::nullopt;
    if (final != 0) return TKDeflateEnd{header, reader.Position()};
  }
}

std::optional<std::size_t> TKDeflateWalker::Continue(uint8_t* bytes, std::size_t size) {
  const std::optional<TKDeflateEnd> end = FindEnd(bytes, size);
  if (!end) return std::nullopt;
  bytes[end->lastHeaderBit >> 3] &= static_cast<uint8_t>(~(1U << (end->lastHeaderBit & 7)));
  std::size_t used = static_cast<std::size_t>((end->endBit + 7) >> 3);
  const unsigned usedBits = static_cast<unsigned>(end->endBit & 7);
  // The empty stored block's three header bits: in the zero bits left in the last byte
  // when three fit, else in a byte of their own; then the padding to the byte boundary.
  if (usedBits != 0) bytes[used - 1] &= static_cast<uint8_t>((1U << usedBits) - 1);
  if (usedBits == 0 || usedBits > 5) bytes[used++] = 0x00;
  const uint8_t emptyLength[] = {0x00, 0x00, 0xFF, 0xFF};
  std::memcpy(bytes + used, emptyLength, sizeof emptyLength);
  return used + sizeof emptyLength;
}

}  // namespace kelvane
