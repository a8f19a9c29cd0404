/*
 * Reads an input through a file descriptor, either whole into one buffer or block by block with a
 * rewind. Both ways share the descriptor, and closing sets it to -1, after which reads find
 * nothing more. Block reading keeps a position and tells the first reading from later ones: the
 * first copies a non-regular input to a temporary file, and later ones read that copy, or the
 * regular file itself, up to the length first found. Failures leave as InputError.
 */
#include "tools/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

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
    // Saved first because close may change errno; Close is called by hand since the destructor
    // does not run when a constructor throws.
    const int error = errno;
    Close();
    Fail(error);
  }
  // open with O_RDONLY succeeds on a directory, so without this test the error would only come at
  // the first read.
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
    // An input of unknown size starts at 1 MiB and doubles: 1, 2, 4 MiB.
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
  // The swap frees the memory, which clear() need not do.
  std::string().swap(buffer_);
  Close();
}

void InputFile::Close() {
  // Standard input is not owned and stays open.
  if (ownsFd_) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  if (copy_ >= 0) ::close(copy_);
  copy_ = -1;
}

namespace {

// An unnamed file in the temporary folder, gone when it is closed.
int OpenTemporaryCopy() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Reached when O_TMPFILE fails, as on file systems without it; unlinking at once leaves the file
  // reachable only through its descriptor.
  std::string name = std::string(folder) + "/kelvane-convert-XXXXXX";
  const int named = ::mkstemp(name.data());
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

void WriteAll(int fd, const char* bytes, std::size_t count) {
  // write may take fewer bytes than asked, so the rest is offered again.
  while (count > 0) {
    const ssize_t done = ::write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) throw std::system_error(errno != 0 ? errno : EIO, std::generic_category());
    bytes += done;
    count -= static_cast<std::size_t>(done);
  }
}

}  // namespace

std::size_t InputFile::ReadSome(char* buffer, std::size_t size) {
  const bool fromCopy = !firstReading_ && !regular_;
  const int fd = fromCopy ? copy_ : fd_;
  if (fd < 0) return 0;
  // After a first reading of 10 bytes, a request for 4096 at position 8 becomes 2 and the next one
  // 0, so a file that has grown still ends at the same byte.
  if (!firstReading_)
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, readSize_ - position_));
  if (size == 0) return 0;
  if (firstReading_ && !regular_ && copy_ < 0) {
    copy_ = OpenTemporaryCopy();
    if (copy_ < 0)
      throw InputError("cannot keep a copy of '" + DisplayName() +
                       "' in the temporary folder: " + std::strerror(errno));
  }
  ssize_t got = 0;
  do {
    got = ::read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) Fail(errno);
  position_ += static_cast<std::uint64_t>(got);
  if (firstReading_ && !regular_ && got > 0) {
    try {
      WriteAll(copy_, buffer, static_cast<std::size_t>(got));
    } catch (const std::system_error& error) {
      throw InputError("cannot keep a copy of '" + DisplayName() +
                       "' in the temporary folder: " + std::strerror(error.code().value()));
    }
  }
  if (got == 0 && firstReading_ && regular_ && position_ < size_)
    throw InputError("cannot read '" + DisplayName() + "': it became shorter while it was read (" +
                     std::to_string(size_) + " bytes before, " + std::to_string(position_) +
                     " now)");
  return static_cast<std::size_t>(got);
}

void InputFile::Restart() {
  // With nothing read yet this stays the first reading, so a pipe is still copied when its bytes
  // come.
  if (firstReading_ && position_ == 0) return;
  // Bytes beyond this position are out of reach from now on, so the first reading must get to the
  // end before a restart if all of the input is wanted.
  if (firstReading_) readSize_ = position_;
  firstReading_ = false;
  position_ = 0;
  const int fd = regular_ ? fd_ : copy_;
  // The copy's offset stands at its end after the writes, so it needs the rewind as much as a
  // regular file does.
  if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) < 0) Fail(errno);
}

void InputFile::Fail(int error) const {
  throw InputError("cannot read '" + DisplayName() + "': " + std::strerror(error));
}

// Answers false once the input is closed.
bool InputFile::IsFile(const struct stat& info) const {
  struct stat own {};
  return fd_ >= 0 && ::fstat(fd_, &own) == 0 && own.st_dev == info.st_dev &&
         own.st_ino == info.st_ino;
}

}  // namespace kelvane::convert
