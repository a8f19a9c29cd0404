/*
 * Saves a file by writing its new content under a temporary name and swapping it in at the end, or
 * by writing into a device or pipe. A constructor opens the folder and Find settles which way
 * applies; the content then goes through Fd, or to the path from TemporaryPath, and Commit
 * finishes the job. An empty temporary_ means there is nothing to rename or remove.
 * TKReplacementStream puts a buffer in front of Fd.
 */
#include "kelvane/toolkit/detail/filereplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kelvane::detail {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which the constructor refuses as a folder.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside name that no earlier call gave.
std::string HiddenName(const std::string& name) {
  static std::atomic<uint32_t> counter{0};
  // Process id, counter and clock together make a clash unlikely; CreateBeside still relies on
  // O_EXCL to notice one.
  const uint64_t tag =
      (static_cast<uint64_t>(::getpid()) << 32) ^ (static_cast<uint64_t>(counter++) << 12) ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(tag));
  return "." + name + ".kelvane-" + suffix;
}

// Writes all of count bytes to fd; 0 or the system's reason.
int WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that takes nothing would repeat forever.
    if (written == 0) return EIO;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The folder for a writer's file when the target is written in place: a private folder
// in the temporary folder, removed with the file.
std::string PrivateTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelvane-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

}  // namespace

TKFd& TKFd::operator=(TKFd&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor and keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

TKFd::~TKFd() {
  if (fd_ >= 0) ::close(fd_);
}

int TKFd::Release() {
  return std::exchange(fd_, -1);
}

TKFileReplacement::TKFileReplacement(const std::string& fileName, bool sync)
    : shown_(fileName), name_(BaseName(fileName)), sync_(sync) {
  folder_ = TKFd(::open(ParentFolder(fileName).c_str(), kFolderFlags));
  if (!folder_.Valid()) Fail("Cannot create file", errno);
  if (name_.empty()) Fail("Cannot create file", EISDIR);
  inPlacePath_ = fileName;
  folderPath_ = ParentFolder(fileName);
  Find(false);
}

TKFileReplacement::TKFileReplacement(int folder, const std::string& name, const std::string& shown,
                                     bool sync)
    : shown_(shown), name_(name), sync_(sync) {
  // Works on a duplicate, so the caller keeps its own descriptor. folderPath_ stays empty, which
  // TemporaryPath checks.
  folder_ = TKFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!folder_.Valid()) Fail("Cannot create file", errno);
  Find(true);
}

TKFileReplacement::~TKFileReplacement() {
  Discard();
}

void TKFileReplacement::Find(bool replaceEntry) {
  struct stat entry {};
  if (::fstatat(folder_.Get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(entry.st_mode)) Fail("Cannot create file", EISDIR);
  if (S_ISREG(entry.st_mode)) {
    // Set only when the entry itself is a regular file, so a replaced link passes on no owner or
    // mode.
    hadOld_ = true;
    old_ = entry;
    return;
  }
  if (replaceEntry) return;
  // What a link names decides between in place and beside; the link itself is replaced.
  struct stat named = entry;
  if (S_ISLNK(entry.st_mode) && ::fstatat(folder_.Get(), name_.c_str(), &named, 0) != 0) return;
  if (S_ISDIR(named.st_mode)) Fail("Cannot create file", EISDIR);
  inPlace_ = !S_ISREG(named.st_mode);
}

void TKFileReplacement::Fail(const char* what, int error) const {
  throw EFileError(std::string(what) + " \"" + shown_ + "\": " + std::strerror(error));
}

int TKFileReplacement::Fd() {
  if (file_.Valid()) return file_.Get();
  if (inPlace_) {
    // No O_CREAT, since Find saw the target exist. The path is used as given, so links such as
    // /dev/stdout are followed.
    file_ = TKFd(::open(inPlacePath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!file_.Valid()) Fail("Cannot create file", errno);
  } else {
    CreateBeside();
  }
  return file_.Get();
}

void TKFileReplacement::CreateBeside() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = HiddenName(name_);
    // Working from folder_ keeps to the same folder even if its path is renamed meanwhile. The
    // umask cuts 0666 down, and Commit later applies the old file's mode if there was one.
    file_ = TKFd(::openat(folder_.Get(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file_.Valid()) {
      temporary_ = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  Fail("Cannot create file", errno);
}

std::string TKFileReplacement::TemporaryPath() {
  adopting_ = true;
  if (inPlace_) {
    const std::string folder = PrivateTemporaryFolder();
    if (folder.empty()) Fail("Cannot create file", errno);
    // Here temporary_ is a full path, while below it is only a name in folder_; Discard tells them
    // apart by inPlace_ and adopting_.
    temporary_ = folder + "/package";
    return temporary_;
  }
  temporary_ = HiddenName(name_);
  // Without a path for the folder, /proc/self/fd gives one that leads through the open descriptor.
  const std::string folder =
      folderPath_.empty() ? "/proc/self/fd/" + std::to_string(folder_.Get()) : folderPath_;
  return folder + "/" + temporary_;
}

void TKFileReplacement::AdoptTemporary() {
  // The writer made the file by path: it must still be a file of this process's user.
  file_ = TKFd(::openat(folder_.Get(), temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file_.Valid()) Fail("Cannot write file", errno);
  struct stat info {};
  if (::fstat(file_.Get(), &info) != 0) Fail("Cannot write file", errno);
  // The link count must be 1, so that no other name leads to the file about to be put in place.
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1)
    Fail("Cannot write file", EEXIST);
  adopting_ = false;
}

void TKFileReplacement::CopyInPlace() {
  const TKFd written(::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!written.Valid()) Fail("Cannot write file", errno);
  // Opened only after the written file, so when that one is missing the target is left untouched.
  const int target = Fd();
  auto chunk = std::make_unique<char[]>(kBufferSize);
  for (;;) {
    const ssize_t read = ::read(written.Get(), chunk.get(), kBufferSize);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) Fail("Cannot write file", errno);
    if (read == 0) break;
    if (const int error = WriteAll(target, chunk.get(), static_cast<std::size_t>(read)))
      Fail("Cannot write file", error);
  }
  // adopting_ is still set, so Discard removes the private folder as well.
  Discard();
}

void TKFileReplacement::Commit(bool syncFolder) {
  if (adopting_ && inPlace_) {
    CopyInPlace();
    return;
  }
  if (adopting_) AdoptTemporary();
  if (inPlace_ || temporary_.empty()) {
    // A device or pipe: nothing to rename; a file written in place is flushed all the same.
    if (sync_ && file_.Valid() && ::fsync(file_.Get()) != 0 && errno != EINVAL && errno != EROFS)
      Fail("Cannot write file", errno);
    return;
  }
  const int fd = Fd();
  if (hadOld_) {
    // As far as the process may: the old file's owner and group, then its mode without
    // the set-user-ID and set-group-ID bits, which a file of new contents does not inherit.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
        ::fchown(fd, old_.st_uid, old_.st_gid) != 0) {
      // An owner of -1 means unchanged: a process that may not give files away can often still set
      // a group it belongs to.
      [[maybe_unused]] const int group = ::fchown(fd, static_cast<uid_t>(-1), old_.st_gid);
    }
    // Mode 04755 becomes 0755. A failure here or above is ignored and the save goes on.
    [[maybe_unused]] const int mode = ::fchmod(fd, old_.st_mode & 01777);
  }
  // The data goes to disk before the rename; otherwise a crash could leave the target's name on
  // incomplete content.
  if (sync_ && ::fsync(fd) != 0) {
    // Discard may change errno, so the reason is kept first.
    const int error = errno;
    Discard();
    Fail("Cannot write file", error);
  }
  if (::renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
    const int error = errno;
    Discard();
    Fail("Cannot write file", error);
  }
  temporary_.clear();
  if (syncFolder) SyncFolder();
}

void TKFileReplacement::SyncFolder() const {
  // Some file systems refuse fsync on a folder; that is no reason to fail a written save.
  if (sync_) ::fsync(folder_.Get());
}

void TKFileReplacement::Discard() noexcept {
  if (temporary_.empty()) return;
  if (inPlace_ && adopting_) {
    ::unlink(temporary_.c_str());
    ::rmdir(ParentFolder(temporary_).c_str());
  } else {
    ::unlinkat(folder_.Get(), temporary_.c_str(), 0);
  }
  // file_ stays open, but with no temporary name a later Commit renames nothing.
  temporary_.clear();
}

TKReplacementStream::TKReplacementStream(std::unique_ptr<TKFileReplacement> replacement)
    : replacement_(std::move(replacement)), buffer_(std::make_unique<char[]>(kBufferSize)) {
  // Opens now, so a target that cannot be created fails here and not at the first write.
  replacement_->Fd();
}

// Does not flush: without Close or Commit the buffered bytes are lost, and replacement_ removes an
// uncommitted new version.
TKReplacementStream::~TKReplacementStream() = default;

std::size_t TKReplacementStream::Write(const void* buffer, std::size_t count) {
  if (closed_) return 0;
  const char* bytes = static_cast<const char*>(buffer);
  // Large blocks skip the buffer; flushing first keeps the bytes in order.
  if (count >= kBufferSize) {
    Flush();
    if (const int error = WriteAll(replacement_->Fd(), bytes, count)) {
      replacement_->Discard();
      replacement_->Fail("Cannot write file", error);
    }
    return count;
  }
  // count is below kBufferSize here, so it fits after a flush: with 60000 bytes held, 10000 more
  // would pass 65536, so the 60000 go out first.
  if (used_ + count > kBufferSize) Flush();
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ += count;
  return count;
}

void TKReplacementStream::Flush() {
  const std::size_t used = std::exchange(used_, 0);
  if (used == 0) return;
  if (const int error = WriteAll(replacement_->Fd(), buffer_.get(), used)) {
    replacement_->Discard();
    replacement_->Fail("Cannot write file", error);
  }
}

void TKReplacementStream::Close() {
  if (closed_) return;
  // Set before Flush, so a second Close after a failed one returns at once instead of writing
  // again.
  closed_ = true;
  Flush();
}

void TKReplacementStream::Commit(bool syncFolder) {
  Close();
  if (committed_) return;
  committed_ = true;
  replacement_->Commit(syncFolder);
}

}  // namespace kelvane::detail
