// Runs kelvane-convert in a scratch folder of its own and collects what it said.
#pragma once

#include <string>
#include <vector>

namespace kelvane::convert::testing {

struct RunResult {
  int exitCode = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string stdinText;
  long fileSizeLimit = -1;  // bytes a written file may reach; -1: no limit
  std::string stdoutPath;   // standard output goes there instead of RunResult::out
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // Names in the folder (not recursive), sorted.
  std::vector<std::string> List(const std::string& sub = "") const;

 private:
  std::string path_;
};

// Runs program with args in folder (its working directory) and waits for it.
RunResult RunIn(const std::string& folder, const std::string& program,
                const std::vector<std::string>& args, const RunOptions& options = {});

// The program started with standard input on a pipe the test holds open, so that a
// conversion reading "-" waits at that read, its staging folder ready, until Finish.
class HeldRun {
 public:
  HeldRun(const std::string& folder, const std::string& program,
          const std::vector<std::string>& args);
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  ~HeldRun();  // ends and reaps a program still running

  int Pid() const { return pid_; }
  // Writes stdinText, closes standard input and waits for the program to end.
  RunResult Finish(const std::string& stdinText = "");

 private:
  ScratchFolder io_;
  int pid_ = -1;
  int input_ = -1;
};

// The converter under test, built next to the tests.
std::string ConverterPath();

}  // namespace kelvane::convert::testing
