#include "tools/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelvane::convert {

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    ownsFd_ = true;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    Close();
    Fail(error);
  }
  if (S_ISDIR(info.st_mode)) {
    Close();
    Fail(EISDIR);
  }
  regular_ = S_ISREG(info.st_mode);
  size_ = regular_ ? static_cast<std::size_t>(info.st_size) : 0;
}

InputFile::~InputFile() {
  Release();
}

std::string InputFile::DisplayName() const {
  return path_ == "-" ? std::string("standard input") : path_;
}

std::string_view InputFile::Load() {
  // Read, not mapped: a mapped file that shrinks while it is read ends the program with
  // SIGBUS, a read one just comes to its end early.
  if (fd_ < 0) return buffer_;
  if (regular_) buffer_.resize(size_ + 1);  // one more byte sees a file that grew
  std::size_t used = 0;
  for (;;) {
    if (used == buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), used + kReadBlock));
    const ssize_t got = ::read(fd_, buffer_.data() + used, buffer_.size() - used);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    used += static_cast<std::size_t>(got);
  }
  buffer_.resize(used);
  Close();
  if (regular_ && used < size_)
    throw InputError("cannot read '" + DisplayName() + "': it became shorter while it was read (" +
                     std::to_string(size_) + " bytes before, " + std::to_string(used) + " now)");
  return buffer_;
}

void InputFile::Release() {
  std::string().swap(buffer_);
  Close();
}

void InputFile::Close() {
  if (ownsFd_) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
}

void InputFile::Fail(int error) const {
  throw InputError("cannot read '" + DisplayName() + "': " + std::strerror(error));
}

}  // namespace kelvane::convert
