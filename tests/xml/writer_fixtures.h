// Streams and converters that make the XML writer's behaviour visible.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane::testing {

// Keeps the bytes and the size of every write.
class CountingStream : public TStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
    sizes.push_back(count);
    return count;
  }
  std::string bytes;
  std::vector<std::size_t> sizes;
};

// Writes nothing while failing is set (a short write of zero bytes), else everything.
class FlakyStream : public TStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    ++calls;
    if (failing) return 0;
    bytes.append(static_cast<const char*>(buffer), count);
    return count;
  }
  bool failing = false;
  int calls = 0;
  std::string bytes;
};

// Wraps each piece in brackets, so that the piece boundaries show in the output.
inline std::string Bracket(const std::string& piece) {
  return "[" + piece + "]";
}

// Fails for every piece that contains "bad".
inline std::string RefuseBad(const std::string& piece) {
  if (piece.find("bad") != std::string::npos) throw std::runtime_error("cannot convert");
  return piece;
}

}  // namespace kelvane::testing
