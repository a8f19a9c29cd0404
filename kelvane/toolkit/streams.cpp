#include "kelvane/toolkit/streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace kelvane {

namespace {

std::string FileErrorText(const char* what, const std::string& fileName, int error) {
  return std::string(what) + " \"" + fileName + "\": " + std::strerror(error);
}

constexpr std::size_t kFileBufferSize = 1 << 16;
constexpr std::size_t kMemoryStreamMinimum = 1 << 12;
// A large memory stream asks the system for the pages it is about to fill a little ahead
// of the writes, in one call, instead of taking a page fault per page: about a third less
// time for a stream of hundreds of MiB. The step is small enough that the freshly zeroed
// pages are still in the core's cache when the writes reach them (8 MiB ahead wrote about
// 10% slower). Small streams do not bother.
constexpr std::size_t kPopulateFrom = std::size_t{1} << 20;
constexpr std::size_t kPopulateAhead = std::size_t{256} << 10;
constexpr std::size_t kPageSize = 4096;  // the smallest page; the system rounds to its own
// From this capacity on, a memory stream's block is a mapping of its own, which grows by
// moving its pages (mremap) instead of copying its bytes, whatever thresholds malloc keeps.
// Below it the block stays malloc's, which hands a process that saves again and again the
// pages it already has (32 MiB is the largest block glibc keeps on its heap that way).
constexpr std::size_t kMapFrom = std::size_t{32} << 20;

// Makes the pages of [begin, end) present and writable, where the system can; a system
// without the request simply faults them in as they are written.
void PopulatePages(char* begin, char* end) {
#if defined(MADV_POPULATE_WRITE)
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPageSize - 1) & ~(kPageSize - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kPageSize - 1);
  if (last > first)
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)end;
#endif
}

// Writes to an open file stream (nothing once it is closed); a short write names the file.
std::size_t WriteToFile(std::FILE* file, const void* buffer, std::size_t count,
                        const std::string& fileName) {
  if (file == nullptr) return 0;  // closed
  if (std::fwrite(buffer, 1, count, file) != count)
    throw EFileError(FileErrorText("Cannot write file", fileName, errno));
  return count;
}

// Flushes and closes file, leaving it nullptr; the system's reason when either failed, else
// 0 (also for a file already closed).
int CloseFile(std::FILE*& file) {
  if (file == nullptr) return 0;
  std::FILE* closing = file;
  file = nullptr;
  const bool flushed = std::fflush(closing) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(closing) == 0;
  if (flushed && closed) return 0;
  const int reason = flushed ? errno : flushError;
  return reason != 0 ? reason : EIO;
}

}  // namespace

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

TMemoryStream::~TMemoryStream() {
  Release();
}

void TMemoryStream::Release() {
#if defined(__linux__)
  if (mapped_) {
    (void)::munmap(bytes_, capacity_);
  } else {
    std::free(bytes_);
  }
#else
  std::free(bytes_);
#endif
  bytes_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  populated_ = 0;
  mapped_ = false;
}

void TMemoryStream::Grow(std::size_t needed) {
  std::size_t capacity = std::max({2 * capacity_, needed, kMemoryStreamMinimum});
#if defined(__linux__)
  if (capacity >= kMapFrom) {
    capacity = (capacity + kPageSize - 1) & ~(kPageSize - 1);
    void* grown = MAP_FAILED;
    if (mapped_) {
      grown = ::mremap(bytes_, capacity_, capacity, MREMAP_MAYMOVE);
      if (grown == MAP_FAILED) throw std::bad_alloc();
    } else {
      grown = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (grown == MAP_FAILED) throw std::bad_alloc();
      // The bytes so far move into pages asked for at once, not faulted in one by one.
      populated_ = std::min(capacity, size_ + kPopulateAhead);
      PopulatePages(static_cast<char*>(grown), static_cast<char*>(grown) + populated_);
      if (size_ != 0) std::memcpy(grown, bytes_, size_);
      std::free(bytes_);
      mapped_ = true;
    }
    bytes_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return;
  }
#endif
  char* grown = static_cast<char*>(std::realloc(bytes_, capacity));
  if (grown == nullptr) throw std::bad_alloc();
  bytes_ = grown;
  capacity_ = capacity;
  populated_ = size_;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (count > capacity_ - size_) {
    if (count > std::numeric_limits<std::size_t>::max() / 4 - size_) throw std::bad_alloc();
    Grow(size_ + count);
  }
  if (size_ + count > populated_ && capacity_ >= kPopulateFrom) {
    const std::size_t end = std::min(capacity_, size_ + count + kPopulateAhead);
    PopulatePages(bytes_ + populated_, bytes_ + end);
    populated_ = end;
  }
  std::memcpy(bytes_ + size_, buffer, count);
  size_ += count;
  return count;
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes(Bytes());
  Release();
  return bytes;
}

TFileStream::TFileStream(const std::string& fileName)
    : fileName_(fileName), buffer_(std::make_unique<char[]>(kFileBufferSize)) {
  file_ = std::fopen(fileName.c_str(), "wb");
  if (file_ == nullptr) throw EFileError(FileErrorText("Cannot create file", fileName, errno));
  std::setvbuf(file_, buffer_.get(), _IOFBF, kFileBufferSize);
}

TFileStream::~TFileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  return WriteToFile(file_, buffer, count, fileName_);
}

void TFileStream::Close() {
  if (const int reason = CloseFile(file_))
    throw EFileError(FileErrorText("Cannot write file", fileName_, reason));
}

namespace {

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a file of a fresh hidden name beside target, with the permissions the process
// gives new files (0666 less the umask); -1 with errno set when none can be created.
int CreateBeside(const std::string& target, std::string& name) {
  static std::atomic<uint32_t> counter{0};
  const std::string stem = ParentFolder(target) + "/." + BaseName(target) + ".kelvane-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t tag =
        (static_cast<uint64_t>(::getpid()) << 32) ^ (static_cast<uint64_t>(counter++) << 12) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(tag));
    name = stem + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& fileName)
    : fileName_(fileName), target_(fileName), buffer_(std::make_unique<char[]>(kFileBufferSize)) {
  struct stat link {};
  if (::lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // A link's target is replaced; a dangling link is written through, in place.
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (resolved != nullptr) {
      target_ = resolved;
      std::free(resolved);
    }
  }
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if ((exists && !S_ISREG(existing.st_mode)) || (target_ != fileName && !exists)) {
    file_ = std::fopen(fileName.c_str(), "wb");
    if (file_ == nullptr) throw EFileError(FileErrorText("Cannot create file", fileName, errno));
  } else {
    const int fd = CreateBeside(target_, temporary_);
    if (fd < 0) {
      const int error = errno;
      temporary_.clear();
      throw EFileError(FileErrorText("Cannot create file", fileName, error));
    }
    if (exists) {
      // As far as the process may: the old file's owner, group and permissions.
      [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
      [[maybe_unused]] const int moded = ::fchmod(fd, existing.st_mode & 07777);
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      ::close(fd);
      Discard();
      throw EFileError(FileErrorText("Cannot create file", fileName, error));
    }
  }
  std::setvbuf(file_, buffer_.get(), _IOFBF, kFileBufferSize);
}

TReplacingFileStream::~TReplacingFileStream() {
  if (file_ != nullptr) std::fclose(file_);
  Discard();
}

void TReplacingFileStream::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::size_t TReplacingFileStream::Write(const void* buffer, std::size_t count) {
  return WriteToFile(file_, buffer, count, fileName_);
}

void TReplacingFileStream::Close() {
  if (const int reason = CloseFile(file_)) {
    Discard();
    throw EFileError(FileErrorText("Cannot write file", fileName_, reason));
  }
}

void TReplacingFileStream::Commit() {
  Close();
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int reason = errno;
    Discard();
    throw EFileError(FileErrorText("Cannot write file", fileName_, reason));
  }
  temporary_.clear();
}

}  // namespace kelvane
