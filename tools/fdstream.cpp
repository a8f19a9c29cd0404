/*
 * Gathers small writes in a fixed buffer, passes large ones straight to the descriptor, and keeps
 * the error of a failed write so that later writes fail without touching the file. Close must be
 * called to get the last buffered bytes written, since the destructor does not flush them.
 */
#include "tools/fdstream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvane::convert {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

}  // namespace

FdStream::FdStream(UniqueFd file)
    : file_(std::move(file)), buffer_(std::make_unique<char[]>(kBufferSize)) {}

FdStream::~FdStream() = default;

std::size_t FdStream::Write(const void* buffer, std::size_t count) {
  if (error_ != 0) {
    errno = error_;
    return 0;
  }
  const char* data = static_cast<const char*>(buffer);
  if (used_ + count <= kBufferSize) {
    std::memcpy(buffer_.get() + used_, data, count);
    used_ += count;
    return count;
  }
  if (!Flush()) return 0;
  // Flush has just emptied the buffer, so writing these bytes directly keeps them in order.
  if (count >= kBufferSize) return WriteAll(data, count) ? count : 0;
  std::memcpy(buffer_.get(), data, count);
  used_ = count;
  return count;
}

bool FdStream::Close() {
  const bool flushed = Flush();
  if (file_.Valid() && ::close(file_.Release()) != 0 && flushed) {
    error_ = errno;
    return false;
  }
  return flushed;
}

bool FdStream::Flush() {
  if (error_ != 0) return false;
  const bool written = WriteAll(buffer_.get(), used_);
  used_ = 0;
  return written;
}

bool FdStream::WriteAll(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(file_.Get(), data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO is reported for it.
      error_ = n < 0 ? errno : EIO;
      errno = error_;
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace kelvane::convert
