#include "kelvane/toolkit/streams.h"

#include <algorithm>
#include <cerrno>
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

}  // namespace

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

void TMemoryStream::TKFree::operator()(char* bytes) const {
  std::free(bytes);
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (count > capacity_ - size_) {
    if (count > std::numeric_limits<std::size_t>::max() / 2 - size_) throw std::bad_alloc();
    const std::size_t capacity = std::max({2 * capacity_, size_ + count, kMemoryStreamMinimum});
    char* grown = static_cast<char*>(std::realloc(bytes_.get(), capacity));
    if (grown == nullptr) throw std::bad_alloc();
    (void)bytes_.release();  // realloc has taken it over
    bytes_.reset(grown);
    capacity_ = capacity;
  }
  std::memcpy(bytes_.get() + size_, buffer, count);
  size_ += count;
  return count;
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes(Bytes());
  bytes_.reset();
  size_ = 0;
  capacity_ = 0;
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
  if (file_ == nullptr) return 0;
  return std::fwrite(buffer, 1, count, file_);
}

void TFileStream::Close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(file) == 0;
  const int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed)
    throw EFileError(FileErrorText("Cannot write file", fileName_, flushed ? errno : error));
}

}  // namespace kelvane
