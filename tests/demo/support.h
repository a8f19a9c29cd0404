// Test support for the demo: scratch folders, files and ZIP packages, child processes.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demotest {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& label);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Makes folder the current directory for the guard's lifetime.
class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const fs::path& folder);
  ~CurrentDirGuard();
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  fs::path previous_;
};

// The whole file; throws std::runtime_error naming it when it cannot be read.
std::string ReadFile(const fs::path& file);
void WriteFile(const fs::path& file, const std::string& bytes);

// The entries of a ZIP package in their stored order: name and uncompressed bytes.
std::vector<std::pair<std::string, std::string>> ZipEntries(const fs::path& package);

// The members of an unpacked ODS folder (the mimetype and the five XML members), by their
// package names.
std::map<std::string, std::string> FolderMembers(const fs::path& folder);

// The texts of SpreadsheetML, ODS and .xlsx outputs with their creation time stamps blanked.
std::string WithoutTimeStamps(std::string text);

// What differs between the demo outputs of two folders (both XML files, the four packages
// entry by entry, the unpacked folder), time stamps ignored; empty when they are the same.
std::vector<std::string> OutputDifferences(const fs::path& first, const fs::path& second);

// The full path of program found on PATH, or "" when it is not installed.
std::string FindProgram(const std::string& program);

struct RunResult {
  int status = -1;  // exit status; -1 when it did not exit in time or died of a signal
  std::string out;
  std::string err;
};

// A program started in workDir with extra environment variables; keepOpenFd stays open in
// it. Its output is collected in a scratch folder of its own. The destructor ends it if it
// still runs.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const fs::path& workDir,
               const std::vector<std::pair<std::string, std::string>>& env = {},
               int keepOpenFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status once the program has ended within timeout; nullopt when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  void Terminate();
  std::string Out() const;
  std::string Err() const;

 private:
  ScratchDir logs_{"child"};
  int pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end (or kills it after timeout) and collects its output.
RunResult RunProgram(const std::vector<std::string>& argv, const fs::path& workDir,
                     std::chrono::seconds timeout,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace demotest
