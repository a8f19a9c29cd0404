// Putting a new version of a file in place all at once: written beside it under a hidden
// name, flushed, then renamed over it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

#include "kelvane/toolkit/streams.h"

namespace kelvane::detail {

// An open file descriptor, closed with its owner.
class TKFd {
 public:
  TKFd() = default;
  explicit TKFd(int fd) : fd_(fd) {}
  TKFd(TKFd&& other) noexcept : fd_(other.Release()) {}
  TKFd& operator=(TKFd&& other) noexcept;
  TKFd(const TKFd&) = delete;
  TKFd& operator=(const TKFd&) = delete;
  ~TKFd();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// The new version of one file. The target is found once, relative to a descriptor of its
// folder, and never through a link inside that folder:
// - a regular file, a symbolic link or nothing: the new version is created beside it (a
//   hidden name, O_EXCL) and Commit renames it over the entry, so a link is replaced by the
//   file and what it named stays as it was; hard links to the old file keep the old content;
// - a device or a pipe (also named by a link, /dev/stdout say): written in place;
// - a folder: refused (EFileError, "Is a directory").
// Until Commit, and when it fails, the target keeps its old content; destruction removes
// an uncommitted new version. Every error is an EFileError naming the file as shown and
// giving the system's reason.
class TKFileReplacement {
 public:
  // fileName, its folder opened by path (the folder itself may be reached through links).
  TKFileReplacement(const std::string& fileName, bool sync);
  // The entry name in the open folder folder, always replaced as an entry (never written
  // in place); shown names it in errors.
  TKFileReplacement(int folder, const std::string& name, const std::string& shown, bool sync);
  TKFileReplacement(const TKFileReplacement&) = delete;
  TKFileReplacement& operator=(const TKFileReplacement&) = delete;
  ~TKFileReplacement();

  // The file written: the new version (created on the first call) or the target itself.
  int Fd();
  // For a writer that creates its file by path (libzip): a fresh hidden path beside the
  // target, not yet created; Commit takes what was written there.
  std::string TemporaryPath();
  // Gives the new version the replaced file's owner, group and mode as far as the process
  // may (never the set-user-ID and set-group-ID bits), flushes it to the disk when sync,
  // renames it over the target and, when syncFolder too, flushes the folder.
  void Commit(bool syncFolder = true);
  // Flushes the folder that holds the target (when sync); for a writer of several files.
  void SyncFolder() const;
  // Removes the new version, if any. Harmless when committed.
  void Discard() noexcept;
  const std::string& Shown() const { return shown_; }
  [[noreturn]] void Fail(const char* what, int error) const;

 private:
  void Find(bool replaceEntry);
  void CreateBeside();
  void AdoptTemporary();
  void CopyInPlace();

  std::string shown_;
  TKFd folder_;
  std::string name_;         // the target's name in folder_
  std::string temporary_;    // the new version's name in folder_; empty once committed
  std::string inPlacePath_;  // the target as given, for a device or pipe
  std::string folderPath_;   // folder_ as a path, when it was opened by one
  TKFd file_;
  bool sync_ = true;
  bool inPlace_ = false;
  bool adopting_ = false;  // temporary_ is written by path, not yet opened here
  bool hadOld_ = false;
  struct stat old_ {};
};

// A stream into a TKFileReplacement, buffered; Close writes the buffer, Commit puts the
// file in place.
class TKReplacementStream : public TStream {
 public:
  explicit TKReplacementStream(std::unique_ptr<TKFileReplacement> replacement);
  ~TKReplacementStream() override;

  std::size_t Write(const void* buffer, std::size_t count) override;
  // Writes what is buffered; throws EFileError (and discards the new version) on failure.
  void Close();
  void Commit(bool syncFolder = true);
  TKFileReplacement& Replacement() { return *replacement_; }

 private:
  void Flush();

  std::unique_ptr<TKFileReplacement> replacement_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool closed_ = false;
  bool committed_ = false;
};

}  // namespace kelvane::detail
