#include "kelvane/toolkit/streams.h"

#include "kelvane/toolkit/detail/filereplacement.h"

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

TReplacingFileStream::TReplacingFileStream(const std::string& fileName, bool sync)
    : fileName_(fileName),
      stream_(std::make_unique<detail::TKReplacementStream>(
          std::make_unique<detail::TKFileReplacement>(fileName, sync))) {}

TReplacingFileStream::~TReplacingFileStream() = default;

std::size_t TReplacingFileStream::Write(const void* buffer, std::size_t count) {
  return stream_->Write(buffer, count);
}

void TReplacingFileStream::Close() {
  stream_->Close();
}

void TReplacingFileStream::Commit() {
  stream_->Commit();
}

}  // namespace kelvane
