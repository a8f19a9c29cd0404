#include "tools/staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

namespace kelvane::convert {

namespace fs = std::filesystem;

namespace {

// The files an unpacked ODS package consists of.
constexpr std::array<const char*, 5> kOdsFiles = {"mimetype", "content.xml", "meta.xml",
                                                  "settings.xml", "styles.xml"};
constexpr const char* kManifestFolder = "META-INF";
constexpr const char* kManifestName = "manifest.xml";
constexpr const char* kManifest = "META-INF/manifest.xml";
// Followed by the process id, "-" and six letters or digits.
constexpr std::string_view kStagingPrefix = ".kelvane-convert-";
// In an existing folder's staging folder: the members it replaced, until they are removed.
constexpr const char* kReplacedFolder = "replaced";

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string ParentOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

// The stat of name in folder; nullopt when there is nothing under that name.
std::optional<struct stat> StatAt(int folder, const std::string& name, bool follow) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return info;
}

bool IsFolderAt(int folder, const std::string& name, bool follow) {
  const auto info = StatAt(folder, name, follow);
  return info && S_ISDIR(info->st_mode);
}

// name in folder is the folder fd is open on, not something put there in its place.
bool SameEntry(int folder, const std::string& name, int fd) {
  struct stat open {};
  const auto named = StatAt(folder, name, false);
  return named && ::fstat(fd, &open) == 0 && named->st_dev == open.st_dev &&
         named->st_ino == open.st_ino;
}

std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  const int copy = ::openat(folder, ".", kFolderFlags);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes everything in folder, never following a symbolic link out of it.
void RemoveContents(int folder) noexcept {
  for (const std::string& name : NamesIn(folder)) {
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR) continue;
    const UniqueFd sub(::openat(folder, name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (!sub.Valid()) continue;
    RemoveContents(sub.Get());
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

// fsync on a folder is refused by some file systems; that is no reason to fail.
void SyncFolder(int folder) {
  ::fsync(folder);
}

// Flushes every file below folder, and the folders, to the disk. Returns 0 or an errno.
int SyncTree(int folder) {
  for (const std::string& name : NamesIn(folder)) {
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) {
      if (const int error = SyncTree(fd.Get()); error != 0) return error;
    } else if (::fsync(fd.Get()) != 0) {
      return errno;
    }
  }
  SyncFolder(folder);
  return 0;
}

// Gives file the owner, group and mode of the file it replaces, as far as the process may.
// The set-user-ID and set-group-ID bits are not passed on to a file of new contents.
void KeepOwnerAndMode(int file, const struct stat& old) {
  struct stat now {};
  if (::fstat(file, &now) != 0) return;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(file, old.st_uid, old.st_gid) != 0) {
    // Not allowed to give the file away: the group alone may still be ours to set.
    if (::fchown(file, static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
  }
  ::fchmod(file, old.st_mode & 01777);
}

// The same for the file name in newFolder, replacing the regular file name in oldFolder.
void KeepOwnerAndModeAt(int oldFolder, int newFolder, const char* name) {
  const auto old = StatAt(oldFolder, name, false);
  if (!old || !S_ISREG(old->st_mode)) return;
  const UniqueFd file(::openat(newFolder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.Valid()) KeepOwnerAndMode(file.Get(), *old);
}

// "/proc/self/fd/N": a path to the open folder that does not look up its name again.
std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

bool DescriptorPathsWork() {
  struct stat info {};
  return ::stat("/proc/self/fd", &info) == 0;
}

// The process id in a staging folder's name, or 0 when name is no staging folder's.
pid_t StagingOwner(std::string_view name) {
  if (!name.starts_with(kStagingPrefix)) return 0;
  name.remove_prefix(kStagingPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : name.substr(dash + 1))
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return 0;
  return static_cast<pid_t>(pid);
}

std::string RandomSuffix() {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kLetters[pick(device)];
  return suffix;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// Sent by the destructor to the watcher alone, so that it stops at once.
constexpr int kWakeSignal = SIGUSR1;

InterruptCleanup::InterruptCleanup(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored when the program started (nohup, a shell's background job) stays
    // ignored: it is not taken from the system's handling.
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    sigaddset(&signals_, signal);
  }
  sigaddset(&signals_, kWakeSignal);
  ::pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  watcher_ = std::jthread([this](std::stop_token stop) { Watch(stop); });
}

InterruptCleanup::~InterruptCleanup() {
  watcher_.request_stop();
  ::pthread_kill(watcher_.native_handle(), kWakeSignal);
  watcher_.join();
  // A signal that came after the watcher stopped takes its usual course now.
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void InterruptCleanup::Watch(const std::stop_token& stop) {
  constexpr timespec kPoll = {0, 100'000'000};
  while (!stop.stop_requested()) {
    const int signal = ::sigtimedwait(&signals_, nullptr, &kPoll);
    if (signal <= 0 || signal == kWakeSignal) continue;
    cleanup_();
    // End the way the signal would have ended the program.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
  }
}

StagedOutput::StagedOutput(std::string output, OutputKind kind)
    : output_(std::move(output)), kind_(kind) {
  if (kind_ == OutputKind::kOdsFolder)
    PrepareFolder();
  else
    PrepareFile();
}

StagedOutput::~StagedOutput() {
  RemoveStaging();
}

void StagedOutput::RemoveStaging() noexcept {
  const std::lock_guard lock(removing_);
  if (stagingName_.empty()) return;
  RemoveContents(staging_.Get());
  // Only the folder made here: a link put in its place stays.
  if (SameEntry(home_.Get(), stagingName_, staging_.Get()))
    ::unlinkat(home_.Get(), stagingName_.c_str(), AT_REMOVEDIR);
  stagingName_.clear();
}

void StagedOutput::Fail(const std::string& reason) const {
  throw OutputError("cannot write '" + output_ + "': " + reason);
}

void StagedOutput::FailErrno(int error) const {
  Fail(std::strerror(error));
}

void StagedOutput::CleanStale() {
  const pid_t self = ::getpid();
  for (const std::string& name : NamesIn(home_.Get())) {
    const pid_t owner = StagingOwner(name);
    // A process that is alive, or that we may not signal, still owns its folder.
    if (owner <= 0 || owner == self || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const auto info = StatAt(home_.Get(), name, false);
    if (!info || !S_ISDIR(info->st_mode) || info->st_uid != ::geteuid()) continue;
    const UniqueFd folder(::openat(home_.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
    // The lock of a live run (another process under the same number, say) keeps it.
    if (!folder.Valid() || ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (!SameEntry(home_.Get(), name, folder.Get())) continue;
    RemoveContents(folder.Get());
    if (::unlinkat(home_.Get(), name.c_str(), AT_REMOVEDIR) == 0)
      removedStale_.push_back(homePath_ + "/" + name);
  }
}

void StagedOutput::MakeStagingFolder() {
  const std::string prefix = std::string(kStagingPrefix) + std::to_string(::getpid()) + "-";
  // The watcher comes first and waits for the lock until the folder is recorded, so an
  // interrupt that arrives while the folder is being made still removes it.
  cleanup_ = std::make_unique<InterruptCleanup>([this] { RemoveStaging(); });
  const std::lock_guard lock(removing_);
  std::string name;
  for (int attempt = 0;; ++attempt) {
    name = prefix + RandomSuffix();
    if (::mkdirat(home_.Get(), name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 100) FailErrno(errno);
  }
  UniqueFd folder(::openat(home_.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
  struct stat info {};
  if (!folder.Valid() || ::fstat(folder.Get(), &info) != 0 || info.st_uid != ::geteuid() ||
      (info.st_mode & 0777) != 0700)
    Fail("its staging folder was replaced by another program");
  // Held until the process ends: a later run sees that this folder is in use.
  ::flock(folder.Get(), LOCK_EX | LOCK_NB);
  staging_ = std::move(folder);
  stagingName_ = name;
  target_ = DescriptorPathsWork() ? DescriptorPath(staging_.Get()) : homePath_ + "/" + name;
}

void StagedOutput::PrepareFile() {
  homePath_ = ParentOf(output_);
  finalName_ = fs::path(output_).filename().string();
  home_ = UniqueFd(::open(homePath_.c_str(), kFolderFlags));
  if (!home_.Valid()) FailErrno(errno);
  if (const auto info = StatAt(home_.Get(), finalName_, true)) {
    if (S_ISDIR(info->st_mode)) Fail("it is a folder");
    if (::faccessat(home_.Get(), finalName_.c_str(), W_OK, 0) != 0) FailErrno(errno);
  }
  CleanStale();
  MakeStagingFolder();
  target_ += "/" + finalName_;
}

void StagedOutput::PrepareFolder() {
  std::error_code error;
  const fs::path normal = fs::absolute(output_, error).lexically_normal();
  if (error) FailErrno(error.value());
  std::string final = normal.string();
  while (final.size() > 1 && final.back() == '/')
    final.pop_back();
  if (final == "/") Fail("the root folder cannot be replaced");

  struct stat info {};
  folderExists_ = ::lstat(final.c_str(), &info) == 0;
  if (folderExists_) {
    if (::stat(final.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      Fail("it exists and is not a folder");
    homePath_ = final;
    home_ = UniqueFd(::open(final.c_str(), kFolderFlags));
    if (!home_.Valid() || ::faccessat(home_.Get(), ".", W_OK | X_OK, 0) != 0) FailErrno(errno);
    // Every member must be replaceable before any of them is replaced.
    for (const char* name : kOdsFiles)
      if (IsFolderAt(home_.Get(), name, false)) Fail(std::string(name) + " is a folder");
    // A link is never followed out of OUTPUT: another user who may write in it could point
    // META-INF at a folder of theirs choosing.
    if (const auto meta = StatAt(home_.Get(), kManifestFolder, false)) {
      if (S_ISLNK(meta->st_mode))
        Fail(std::string(kManifestFolder) + " is a symbolic link, which is not followed");
      if (!S_ISDIR(meta->st_mode)) Fail(std::string(kManifestFolder) + " is not a folder");
    }
    if (IsFolderAt(home_.Get(), kManifest, false)) Fail(std::string(kManifest) + " is a folder");
  } else {
    homePath_ = ParentOf(final);
    finalName_ = fs::path(final).filename().string();
    fs::create_directories(homePath_, error);
    if (error) FailErrno(error.value());
    home_ = UniqueFd(::open(homePath_.c_str(), kFolderFlags));
    if (!home_.Valid()) FailErrno(errno);
  }
  CleanStale();
  MakeStagingFolder();
  target_ += "/";
}

UniqueFd StagedOutput::CreateTargetFile() const {
  UniqueFd file(::openat(staging_.Get(), finalName_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.Valid()) FailErrno(errno);
  return file;
}

void StagedOutput::Commit() {
  // An interrupt that arrives meanwhile waits for the commit to finish (or to be undone)
  // before it removes the staging folder: never half of each.
  const std::lock_guard lock(removing_);
  if (kind_ != OutputKind::kOdsFolder)
    CommitFile();
  else if (folderExists_)
    CommitMembers();
  else
    CommitNewFolder();
}

void StagedOutput::CommitFile() {
  const UniqueFd file(
      ::openat(staging_.Get(), finalName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) FailErrno(errno);
  if (const auto old = StatAt(home_.Get(), finalName_, false); old && S_ISREG(old->st_mode))
    KeepOwnerAndMode(file.Get(), *old);
  if (::fsync(file.Get()) != 0) FailErrno(errno);
  if (::renameat(staging_.Get(), finalName_.c_str(), home_.Get(), finalName_.c_str()) != 0)
    FailErrno(errno);
  SyncFolder(home_.Get());
}

void StagedOutput::CommitNewFolder() {
  if (const int error = SyncTree(staging_.Get()); error != 0) FailErrno(error);
  // mkdirat made the staging folder private; the result gets a folder's usual mode.
  ::fchmod(staging_.Get(), 0777 & ~CurrentUmask());
  if (!SameEntry(home_.Get(), stagingName_, staging_.Get()))
    Fail("its staging folder was moved by another program");
  // Never over a folder that another program has made meanwhile.
  int result = ::renameat2(home_.Get(), stagingName_.c_str(), home_.Get(), finalName_.c_str(),
                           RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS))
    result = ::renameat(home_.Get(), stagingName_.c_str(), home_.Get(), finalName_.c_str());
  if (result != 0) FailErrno(errno);
  stagingName_.clear();  // it is OUTPUT now
  SyncFolder(home_.Get());
}

// Each new member takes the owner, group and mode of the regular file it replaces.
void StagedOutput::KeepMembersOwnerAndMode() const {
  for (const char* name : kOdsFiles)
    KeepOwnerAndModeAt(home_.Get(), staging_.Get(), name);
  const UniqueFd oldFolder(::openat(home_.Get(), kManifestFolder, kFolderFlags | O_NOFOLLOW));
  const UniqueFd newFolder(::openat(staging_.Get(), kManifestFolder, kFolderFlags | O_NOFOLLOW));
  if (oldFolder.Valid() && newFolder.Valid())
    KeepOwnerAndModeAt(oldFolder.Get(), newFolder.Get(), kManifestName);
}

void StagedOutput::CommitMembers() {
  KeepMembersOwnerAndMode();
  if (const int error = SyncTree(staging_.Get()); error != 0) FailErrno(error);
  struct Move {
    int fromFolder;
    std::string from;
    int toFolder;
    std::string to;
    std::string shown;  // the member, for a message
    bool hadOld = false;
    bool moved = false;
  };
  std::vector<Move> moves;
  for (const char* name : kOdsFiles)
    moves.push_back({staging_.Get(), name, home_.Get(), name, name});
  UniqueFd manifestFolder;
  UniqueFd stagedManifestFolder;
  if (IsFolderAt(home_.Get(), kManifestFolder, false)) {
    // Opened without following a link put there since: that one is replaced as an entry.
    manifestFolder = UniqueFd(::openat(home_.Get(), kManifestFolder, kFolderFlags | O_NOFOLLOW));
    stagedManifestFolder =
        UniqueFd(::openat(staging_.Get(), kManifestFolder, kFolderFlags | O_NOFOLLOW));
    if (!manifestFolder.Valid() || !stagedManifestFolder.Valid())
      Fail(std::string("cannot replace ") + kManifest + ": " + std::strerror(errno));
    moves.push_back({stagedManifestFolder.Get(), kManifestName, manifestFolder.Get(), kManifestName,
                     kManifest});
  } else {
    moves.push_back(
        {staging_.Get(), kManifestFolder, home_.Get(), kManifestFolder, kManifestFolder});
  }
  if (::mkdirat(staging_.Get(), kReplacedFolder, 0700) != 0) FailErrno(errno);
  const UniqueFd replaced(::openat(staging_.Get(), kReplacedFolder, kFolderFlags | O_NOFOLLOW));
  if (!replaced.Valid()) FailErrno(errno);

  // Puts back what the moves before index changed, the last first.
  const auto undo = [&](std::size_t index) {
    for (std::size_t i = index + 1; i-- > 0;) {
      const Move& move = moves[i];
      const std::string aside = std::to_string(i);
      if (move.hadOld)  // the old member back, over the new one when that was moved
        ::renameat(replaced.Get(), aside.c_str(), move.toFolder, move.to.c_str());
      else if (move.moved)
        ::renameat(move.toFolder, move.to.c_str(), move.fromFolder, move.from.c_str());
    }
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    Move& move = moves[i];
    // The old member waits in the staging folder until every new one is in place.
    const std::string aside = std::to_string(i);
    if (::renameat(move.toFolder, move.to.c_str(), replaced.Get(), aside.c_str()) == 0) {
      move.hadOld = true;
    } else if (errno != ENOENT) {
      const int error = errno;
      undo(i);
      Fail("cannot replace " + move.shown + ": " + std::strerror(error));
    }
    if (::renameat(move.fromFolder, move.from.c_str(), move.toFolder, move.to.c_str()) != 0) {
      const int error = errno;
      undo(i);
      Fail("cannot replace " + move.shown + ": " + std::strerror(error));
    }
    move.moved = true;
  }
  SyncFolder(home_.Get());
  if (manifestFolder.Valid()) SyncFolder(manifestFolder.Get());
}

std::string StagedOutput::InTermsOfOutput(std::string message) const {
  // A folder target ends with "/" like a folder OUTPUT; a file target is replaced whole.
  const std::string& staged = target_;
  std::string shown = output_;
  if (kind_ == OutputKind::kOdsFolder && !shown.ends_with('/')) shown += '/';
  for (std::size_t at = message.find(staged); at != std::string::npos;
       at = message.find(staged, at + shown.size()))
    message.replace(at, staged.size(), shown);
  return message;
}

}  // namespace kelvane::convert
