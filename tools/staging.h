// Writing OUTPUT so that a failed conversion leaves no trace under its name.
#pragma once

#include <signal.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "tools/options.h"

namespace kelvane::convert {

// OUTPUT cannot be prepared or put in place; what() names it and says why.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// While it lives, an interrupting signal (SIGINT, SIGTERM, SIGHUP) removes folder with
// everything in it and then ends the program as the signal would have. The signals are
// blocked in the creating thread (and the threads it starts later) and taken by a watcher
// thread, so the removal runs in ordinary code rather than in a signal handler.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(std::string folder);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup();

 private:
  void Watch(const std::stop_token& stop);

  std::string folder_;
  sigset_t signals_;
  sigset_t previous_;
  std::jthread watcher_;
};

// A hidden staging folder for the writer and the step that moves its result into place.
//
// A file OUTPUT is written into a staging folder beside it and renamed over OUTPUT. A
// folder OUTPUT that does not exist yet is built as a staging folder beside it and renamed
// into place; one that exists is built in a staging folder inside it and its members are
// then renamed over the old ones, so other files in that folder stay. Until Commit,
// destruction (or an interrupting signal, see InterruptCleanup) removes the staging folder and
// OUTPUT is as it was.
class StagedOutput {
 public:
  // Checks that OUTPUT can be written and creates the staging folder. Throws OutputError.
  StagedOutput(std::string output, OutputKind kind);
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput();

  // Where the writer writes: a file path, or a folder path ending in "/".
  const std::string& Target() const { return target_; }
  // Moves the result into place. Throws OutputError.
  void Commit();
  // message with the staging paths in it replaced by OUTPUT, for a writer's error.
  std::string InTermsOfOutput(std::string message) const;

 private:
  [[noreturn]] void Fail(const std::string& reason) const;
  [[noreturn]] void FailErrno(int error) const;
  void PrepareFile();
  void PrepareFolder();
  void CommitMembers();
  void MakeStagingFolder(const std::string& inside);

  std::string output_;  // as given, for messages
  std::string final_;   // the path OUTPUT names, without a trailing "/"
  OutputKind kind_;
  bool folderExists_ = false;
  std::string staging_;
  std::string target_;
  // Still watching while the destructor removes the staging folder.
  std::unique_ptr<InterruptCleanup> cleanup_;
};

}  // namespace kelvane::convert
