#include "kelvane/toolkit/streams.h"

#include <cerrno>
#include <cstring>

namespace kelvane {

namespace {

std::string FileErrorText(const char* what, const std::string& fileName, int error) {
  return std::string(what) + " \"" + fileName + "\": " + std::strerror(error);
}

constexpr std::size_t kFileBufferSize = 1 << 16;

}  // namespace

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  bytes_.append(static_cast<const char*>(buffer), count);
  return count;
}

std::string TMemoryStream::TakeBytes() {
  std::string bytes = std::move(bytes_);
  bytes_.clear();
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
