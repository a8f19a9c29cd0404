// Byte streams the writers write to.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "kelvane/export.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

/// Raised when a stream writes fewer bytes than asked.
class KELVANE_API EWriteError : public EKelvaneError {
 public:
  EWriteError() : EKelvaneError("Stream write error") {}
};

/// Raised when a file cannot be created, written or closed; the message names the file.
class KELVANE_API EFileError : public EKelvaneError {
 public:
  using EKelvaneError::EKelvaneError;
};

/// A sink of bytes. A stream of one's own overrides Write only.
class KELVANE_API TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  /// Writes up to count bytes; returns how many were written.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  /// Writes all count bytes or throws EWriteError.
  void WriteBuffer(const void* buffer, std::size_t count);
};

/// Keeps everything written in memory, in one block that grows geometrically. A large
/// block is a mapping of its own that grows by moving its pages instead of copying them, so
/// writing into memory costs about what writing a file does. Throws std::bad_alloc when memory runs
/// out; the bytes written before stay.
class KELVANE_API TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::size_t Write(const void* buffer, std::size_t count) override;
  std::string_view Bytes() const { return {bytes_, size_}; }
  std::size_t Size() const { return size_; }
  /// Empties the stream; the block stays for the next writes.
  void Clear() { size_ = 0; }
  /// Hands the bytes over (as a copy) and leaves the stream empty.
  std::string TakeBytes();

 private:
  // Makes room for at least needed bytes; throws std::bad_alloc, keeping the block.
  void Grow(std::size_t needed);
  void Release();

  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t populated_ = 0;  // the pages before it were asked for ahead of the writes
  bool mapped_ = false;        // bytes_ is a mapping of its own, not a heap block
};

/// Creates a file (or truncates an existing one) and writes to it. Close reports a failure
/// to write the last bytes; the destructor closes silently.
class KELVANE_API TFileStream : public TStream {
 public:
  /// Throws EFileError naming the file when it cannot be created.
  explicit TFileStream(const std::string& fileName);
  ~TFileStream() override;

  // Writes all count bytes or throws EFileError naming the file, with the system's reason;
  // 0 once closed.
  std::size_t Write(const void* buffer, std::size_t count) override;
  /// Flushes and closes; throws EFileError naming the file when that fails.
  void Close();
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  /// stdio keeps its own small buffer unless it is given one: large writes need this one.
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_ = nullptr;
};

namespace detail {
class TKReplacementStream;
}

// Writes a new version of a file and puts it in the file's place only on Commit. Until then
// (and when Commit fails, or when the stream is destroyed without it) the file keeps its old
// content, or stays absent: a failed save leaves no partial file. The new version is
// written beside the file (a hidden name in the same folder), flushed to the disk (unless
// sync is false), given the old file's owner, group and permissions as far as the process
// may (without set-user-ID and set-group-ID bits) and renamed over it, after which the
// folder is flushed too. Hard links to the old file keep the old content. A symbolic link
// is not followed: the link is replaced by the new file and the file it named stays as it
// was. A target that exists and is not a regular file (a device, a pipe, also reached
// through a link) is written in place; a folder is refused. Every error names the file
// and gives the system's reason.
class KELVANE_API TReplacingFileStream : public TStream {
 public:
  // Throws EFileError when the new version cannot be created.
  explicit TReplacingFileStream(const std::string& fileName, bool sync = true);
  ~TReplacingFileStream() override;

  // Writes all count bytes or throws EFileError; 0 once closed.
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Writes the last bytes of the new version; throws EFileError on failure (the file then
  // keeps its old content). Closing twice is harmless.
  void Close();
  // Closes, then puts the new version in place; throws EFileError on failure (the file
  // then keeps its old content).
  void Commit();
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::unique_ptr<detail::TKReplacementStream> stream_;
};

}  // namespace kelvane
