// Writing OUTPUT so that a failed conversion leaves no trace under its name.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/options.h"

namespace kelvane::convert {

// OUTPUT cannot be prepared or put in place; what() names it and says why.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open file descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// While it lives, an interrupting signal (SIGINT, SIGTERM, SIGHUP) runs cleanup and then
// ends the program as the signal would have; one that was ignored when the program started
// stays ignored. The signals are blocked in the creating
// thread (and the threads it starts later) and taken by a watcher thread, so the cleanup
// runs in ordinary code rather than in a signal handler.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(std::function<void()> cleanup);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();

 private:
  void Watch(const std::stop_token& stop);

  std::function<void()> cleanup_;
  sigset_t signals_;
  sigset_t previous_;
  std::jthread watcher_;
};

// A hidden staging folder for the writer and the step that moves its result into place.
//
// A file OUTPUT is written into a staging folder beside it and renamed over OUTPUT. A
// folder OUTPUT that does not exist yet is built as a staging folder beside it and renamed
// into place; one that exists is built in a staging folder inside it and its members are
// then renamed over the old ones, so other files in that folder stay; when one of them
// cannot be replaced, those already replaced are put back. Until Commit, destruction (or
// an interrupting signal, see InterruptCleanup) removes the staging folder and OUTPUT is
// as it was. Commit and that cleanup exclude each other: a signal during Commit waits until
// the commit is complete or undone.
//
// Every step works relative to descriptors of the folders involved, opened once: another
// user who can write in OUTPUT's folder cannot redirect the writes by swapping the staging
// folder for a symbolic link. The result is flushed to the disk (file and folders) before
// and after it is renamed into place, and a replaced file's owner, group and mode pass to
// the new one where the process may set them. The staging folder is named after the
// process and locked while it is used, so that a later run removes the folders of runs
// that were killed (only folders of this user, only when no process holds their lock).
class StagedOutput {
 public:
  // Checks that OUTPUT can be written and creates the staging folder. Throws OutputError.
  StagedOutput(std::string output, OutputKind kind);
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // Where a writer that takes a path writes: a file path, or a folder path ending in "/".
  const std::string& Target() const { return target_; }
  // Creates the file a stream writer writes (a file OUTPUT only): new, private to this
  // user, never through a symbolic link. Throws OutputError.
  UniqueFd CreateTargetFile() const;
  // Moves the result into place. Throws OutputError.
  void Commit();
  // message with the staging paths in it replaced by OUTPUT, for a writer's error.
  std::string InTermsOfOutput(std::string message) const;
  // Staging folders of killed earlier runs that were removed, for a note to the user.
  const std::vector<std::string>& RemovedStale() const { return removedStale_; }

 private:
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void FailErrno(int error) const;
  void PrepareFile();
  void PrepareFolder();
  void CleanStale();
  void MakeStagingFolder();
  void RemoveStaging() noexcept;
  void CommitFile();
  void CommitNewFolder();
  void CommitMembers();
  void KeepMembersOwnerAndMode() const;

  std::string output_;  // as given, for messages
  OutputKind kind_;
  bool folderExists_ = false;
  UniqueFd home_;          // the folder that holds the staging folder
  std::string finalName_;  // OUTPUT's name in home_ (a file, or a new folder)
  UniqueFd staging_;
  std::string stagingName_;  // in home_; empty once nothing is left to remove
  std::string homePath_;     // home_ as a path, for messages
  std::string target_;
  std::vector<std::string> removedStale_;
  std::mutex removing_;  // the watcher thread and the destructor may both remove
  // Still watching while the destructor removes the staging folder.
  std::unique_ptr<InterruptCleanup> cleanup_;
};

}  // namespace kelvane::convert
