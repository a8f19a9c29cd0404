#include "tools/staging.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace kelvane::convert {

namespace fs = std::filesystem;

namespace {

// The files an unpacked ODS package consists of.
constexpr std::array<const char*, 4> kOdsFiles = {"content.xml", "meta.xml", "settings.xml",
                                                  "styles.xml"};
constexpr const char* kManifestFolder = "META-INF";
constexpr const char* kManifest = "META-INF/manifest.xml";
constexpr const char* kStagingPrefix = ".kelvane-convert-";

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string ParentOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Absent, or something rename can replace with a file.
bool ReplaceableByFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !fs::exists(status) || !fs::is_directory(status);
}

}  // namespace

StagedOutput::StagedOutput(std::string output, OutputKind kind)
    : output_(std::move(output)), kind_(kind) {
  if (kind_ == OutputKind::kOdsFolder)
    PrepareFolder();
  else
    PrepareFile();
}

// Sent by the destructor to the watcher alone, so that it stops at once.
constexpr int kWakeSignal = SIGUSR1;

InterruptCleanup::InterruptCleanup(std::string folder) : folder_(std::move(folder)) {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, kWakeSignal})
    sigaddset(&signals_, signal);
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
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    // End the way the signal would have ended the program.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
  }
}

StagedOutput::~StagedOutput() {
  if (!staging_.empty()) {
    std::error_code ignored;
    fs::remove_all(staging_, ignored);
  }
}

void StagedOutput::Fail(const std::string& reason) const {
  throw OutputError("cannot write '" + output_ + "': " + reason);
}

void StagedOutput::FailErrno(int error) const {
  Fail(std::strerror(error));
}

void StagedOutput::MakeStagingFolder(const std::string& inside) {
  std::string pattern = inside + "/" + kStagingPrefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) FailErrno(errno);
  staging_ = std::move(pattern);
  cleanup_ = std::make_unique<InterruptCleanup>(staging_);
}

void StagedOutput::PrepareFile() {
  final_ = output_;
  if (IsFolder(final_)) Fail("it is a folder");
  if (::access(final_.c_str(), F_OK) == 0 && ::access(final_.c_str(), W_OK) != 0) FailErrno(errno);
  MakeStagingFolder(ParentOf(final_));
  target_ = staging_ + "/" + fs::path(final_).filename().string();
}

void StagedOutput::PrepareFolder() {
  std::error_code error;
  const fs::path normal = fs::absolute(output_, error).lexically_normal();
  if (error) FailErrno(error.value());
  final_ = normal.string();
  while (final_.size() > 1 && final_.back() == '/')
    final_.pop_back();
  if (final_ == "/") Fail("the root folder cannot be replaced");

  folderExists_ = fs::exists(fs::symlink_status(final_, error));
  if (folderExists_) {
    if (!IsFolder(final_)) Fail("it exists and is not a folder");
    if (::access(final_.c_str(), W_OK | X_OK) != 0) FailErrno(errno);
    // Every member must be replaceable before any of them is replaced.
    for (const char* name : kOdsFiles)
      if (!ReplaceableByFile(final_ + "/" + name)) Fail(std::string(name) + " is a folder");
    const std::string manifestFolder = final_ + "/" + kManifestFolder;
    if (fs::exists(fs::symlink_status(manifestFolder, error)) && !IsFolder(manifestFolder))
      Fail(std::string(kManifestFolder) + " is not a folder");
    if (!ReplaceableByFile(final_ + "/" + kManifest)) Fail(std::string(kManifest) + " is a folder");
    MakeStagingFolder(final_);
  } else {
    const std::string parent = ParentOf(final_);
    fs::create_directories(parent, error);
    if (error) FailErrno(error.value());
    MakeStagingFolder(parent);
  }
  target_ = staging_ + "/";
}

void StagedOutput::Commit() {
  if (kind_ == OutputKind::kOdsFolder && folderExists_) {
    CommitMembers();
  } else if (kind_ == OutputKind::kOdsFolder) {
    // mkdtemp made the staging folder private; the result gets a folder's usual mode.
    ::chmod(staging_.c_str(), 0777 & ~CurrentUmask());
    if (::rename(staging_.c_str(), final_.c_str()) != 0) FailErrno(errno);
    staging_.clear();
  } else {
    struct stat old {};
    if (::stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
      ::chmod(target_.c_str(), old.st_mode & 07777);  // keep the permissions it had
    if (::rename(target_.c_str(), final_.c_str()) != 0) FailErrno(errno);
  }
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

void StagedOutput::CommitMembers() {
  const auto move = [this](const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) FailErrno(errno);
  };
  for (const char* name : kOdsFiles)
    move(target_ + name, final_ + "/" + name);
  if (IsFolder(final_ + "/" + kManifestFolder))
    move(target_ + kManifest, final_ + "/" + kManifest);
  else
    move(target_ + kManifestFolder, final_ + "/" + kManifestFolder);
}

}  // namespace kelvane::convert
