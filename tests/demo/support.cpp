/*
 * Starts programs in scratch folders and compares the files they leave behind. ChildProcess forks
 * with output redirected into its own ScratchDir, and Wait is the one place that reaps the child
 * and records its status; Running, Terminate and RunProgram build on it. OutputDifferences reads
 * two result folders through ReadFile, ZipEntries and FolderMembers and blanks time stamps before
 * comparing. Setup failures are thrown as exceptions, while the folder guards' destructors swallow
 * file system errors.
 */
#include "tests/demo/support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace demotest {

// ---- folders and files

ScratchDir::ScratchDir(const std::string& label) {
  std::string pattern = (fs::temp_directory_path() / ("kelvane-" + label + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
  // path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which would end the program if it
  // left a destructor.
  fs::remove_all(path_, ignored);
}

// The old folder is stored before the switch. If the switch throws, the destructor does not run
// and there is nothing to restore.
CurrentDirGuard::CurrentDirGuard(const fs::path& folder) : previous_(fs::current_path()) {
  fs::current_path(folder);
}

CurrentDirGuard::~CurrentDirGuard() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  // Inserting an empty file's buffer sets the fail bit of bytes, not of in, so an empty file
  // simply yields "".
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::pair<std::string, std::string>> ZipEntries(const fs::path& package) {
  int error = 0;
  // zip_discard closes the archive without writing anything back, which suits a read-only open.
  // ZIP_CHECKCONS makes the open fail on an inconsistent archive.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open(package.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error), &zip_discard);
  if (!archive) throw std::runtime_error("cannot open ZIP package " + package.string());
  std::vector<std::pair<std::string, std::string>> entries;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      throw std::runtime_error("cannot read entry of " + package.string());
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    // Declared after archive, so it is closed first, while the archive is still open.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    // A short read counts as a failure; an empty entry passes with 0 bytes read.
    if (!file ||
        zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
      throw std::runtime_error(std::string("cannot unpack ") + stat.name);
    }
    entries.emplace_back(stat.name, std::move(bytes));
  }
  return entries;
}

std::map<std::string, std::string> FolderMembers(const fs::path& folder) {
  std::map<std::string, std::string> members;
  for (const char* name : {"mimetype", "content.xml", "meta.xml", "settings.xml", "styles.xml",
                           "META-INF/manifest.xml"}) {
    members[name] = ReadFile(folder / name);
  }
  return members;
}

std::string WithoutTimeStamps(std::string text) {
  for (const std::string tag :
       {"Created", "meta:creation-date", "dc:date", "dcterms:created xsi:type=\"dcterms:W3CDTF\"",
        "dcterms:modified xsi:type=\"dcterms:W3CDTF\""}) {
    const std::string open = "<" + tag + ">";
    // A closing tag carries no attributes, so the name is cut at the first space: the entry for
    // dcterms:created with its xsi:type closes with just dcterms:created.
    const std::string close = "</" + tag.substr(0, tag.find(' ')) + ">";
    // Only the text between the tags is erased and the opening tag stays, so the search resumes
    // one character past its start to avoid finding it again.
    for (std::size_t start = text.find(open); start != std::string::npos;
         start = text.find(open, start + 1)) {
      const std::size_t from = start + open.size();
      const std::size_t end = text.find(close, from);
      if (end == std::string::npos) break;
      text.erase(from, end - from);
    }
  }
  return text;
}

std::vector<std::string> OutputDifferences(const fs::path& first, const fs::path& second) {
  std::vector<std::string> differences;
  for (const char* file : {"save_test.xml", "excelxml_formula.xml"}) {
    // A missing file is not listed as a difference: ReadFile throws and ends the comparison.
    if (WithoutTimeStamps(ReadFile(first / file)) != WithoutTimeStamps(ReadFile(second / file))) {
      differences.emplace_back(file);
    }
  }
  for (const char* package :
       {"save_test.ods", "ods_formula.ods", "save_test.xlsx", "excelxml_formula.xlsx"}) {
    auto a = ZipEntries(first / package);
    auto b = ZipEntries(second / package);
    for (auto* entries : {&a, &b}) {
      for (auto& entry : *entries)
        entry.second = WithoutTimeStamps(entry.second);
    }
    // Compares names and order of the entries as well as their bytes.
    if (a != b) differences.emplace_back(package);
  }
  auto a = FolderMembers(first / "ods_path");
  auto b = FolderMembers(second / "ods_path");
  for (auto& [name, bytes] : a) {
    // FolderMembers fills the same fixed keys for both folders, so b[name] finds an existing
    // entry.
    if (WithoutTimeStamps(bytes) != WithoutTimeStamps(b[name])) {
      differences.push_back("ods_path/" + name);
    }
  }
  return differences;
}

std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An absolute program replaces the folder when joined: "/usr/bin" / "/opt/tool" is
    // "/opt/tool". Such paths are therefore checked as they stand.
    const fs::path candidate = fs::path(folder) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// ---- child processes

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& workDir,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           int keepOpenFd) {
  // execve does not search PATH, so the lookup happens here, before the fork. A program that is
  // not found keeps its given name and fails at execve with status 127.
  const std::string program = FindProgram(argv.at(0)).empty() ? argv[0] : FindProgram(argv[0]);
  const std::string out = (logs_ / "stdout").string();
  const std::string err = (logs_ / "stderr").string();
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The environment of this process with env's variables replaced or added.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& extra : env)
      replaced = replaced || extra.first == name;
    if (!replaced) variables.push_back(variable);
  }
  for (const auto& [name, value] : env)
    variables.push_back(name + "=" + value);
  std::vector<char*> environment;
  // These pointers refer to the strings in variables, which must not grow or change from here
  // until execve.
  for (std::string& variable : variables)
    environment.push_back(variable.data());
  environment.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed for " + argv[0]);
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = open("/dev/null", O_RDONLY);
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent. The
    // parent sees 126 for failed setup and 127 for a failed execve as ordinary exit statuses.
    if (outFd < 0 || errFd < 0 || nullFd < 0 || chdir(workDir.c_str()) != 0) _exit(126);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    // Drops descriptors inherited from the parent, so the child does not hold pipes or files open
    // by accident. Descriptors 0 to 2 already point to their targets.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepOpenFd) close(fd);
    }
    execve(program.c_str(), args.data(), environment.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  // Members are destroyed after this body, so the child is ended before logs_ removes the folder
  // it writes to.
  Terminate();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A child can be reaped only once, so the status is kept and later calls return it without
  // asking again.
  while (!status_) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // Death by a signal has no exit status and is recorded as -1.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    // The deadline is checked after waitpid, so a zero timeout still polls once; Running relies on
    // this.
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

bool ChildProcess::Running() {
  return !Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Terminate() {
  // Once the child is reaped its pid may belong to another process, and kill treats zero or
  // negative pids as groups.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (!Wait(std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    // Waits again after SIGKILL so that the child is reaped and does not stay a zombie.
    Wait(std::chrono::seconds(5));
  }
}

std::string ChildProcess::Out() const {
  return ReadFile(logs_ / "stdout");
}
std::string ChildProcess::Err() const {
  return ReadFile(logs_ / "stderr");
}

RunResult RunProgram(const std::vector<std::string>& argv, const fs::path& workDir,
                     std::chrono::seconds timeout,
                     const std::vector<std::pair<std::string, std::string>>& env) {
  ChildProcess child(argv, workDir, env);
  RunResult result;
  const std::optional<int> status = child.Wait(timeout);
  // Ends a child that ran out of time before its output is read. The status was taken earlier, so
  // a timeout gives -1 even if the child exits normally on SIGTERM.
  child.Terminate();
  result.status = status.value_or(-1);
  result.out = child.Out();
  result.err = child.Err();
  return result;
}

}  // namespace demotest
