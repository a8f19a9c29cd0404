// A library stream over an open file descriptor.
#pragma once

#include <cstddef>
#include <memory>

#include <kelvane/kelvane.h>

#include "tools/staging.h"

namespace kelvane::convert {

// Collects writes in a 64 KiB buffer and hands them to the file in large system calls. A
// failed write leaves errno set and Error() returning it; the stream writes nothing more.
class FdStream : public TStream {
 public:
  explicit FdStream(UniqueFd file);
  ~FdStream() override;  // closes without reporting; call Close to learn of failures

  std::size_t Write(const void* buffer, std::size_t count) override;
  // Writes what is buffered and closes the file; false (with Error() set) when that fails.
  bool Close();
  int Error() const { return error_; }

 private:
  bool WriteAll(const char* data, std::size_t count);
  bool Flush();

  UniqueFd file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace kelvane::convert
