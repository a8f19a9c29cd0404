// A compound file (the structured storage that holds an encrypted Office package), version 3
// with 512-byte sectors, written front to back in one pass: every stream's size is known
// before the file is written, so the header, the allocation tables and the directory are
// laid out first and the streams' bytes go out in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelvane/toolkit/streams.h"

namespace kelvane::crypto {

class TKCompoundFile {
 public:
  // Streams smaller than this live in the mini stream, in 64-byte sectors.
  static constexpr uint64_t kMiniStreamCutoff = 4096;
  // A version 3 file holds streams below 2 GiB.
  static constexpr uint64_t kMaxStreamSize = (uint64_t{1} << 31) - 1;

  // A stream at path ("storage/stream"; storages are created as needed; names are ASCII of
  // at most 31 characters) with its bytes.
  void AddStream(const std::string& path, std::string bytes);
  // A stream of `size` bytes that `write` puts out, exactly, when the file is written.
  void AddStream(const std::string& path, uint64_t size, std::function<void(TStream&)> write);
  // Writes the whole file to out. EKelvaneError for a stream too large for the format.
  void Write(TStream& out) const;

 private:
  struct TKNode {
    std::string name;
    bool storage = false;
    std::vector<std::size_t> children;
    uint64_t size = 0;
    std::string bytes;
    std::function<void(TStream&)> write;
  };

  std::size_t Node(const std::string& path, bool storage);

  std::vector<TKNode> nodes_{TKNode{"Root Entry", true, {}, 0, {}, {}}};
};

}  // namespace kelvane::crypto
