/*
 * Runs a program as a child process and collects its exit code, output and errors, using scratch
 * folders that vanish with their objects. RunIn supplies all of standard input from a file and
 * waits for the end, while HeldRun starts the child on an open pipe and lets Finish feed it, close
 * the pipe and wait. Both send the child's output to files, so a program that writes a lot cannot
 * block on a full pipe.
 */
#include "program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvane::convert::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the chosen name over the six X, so it needs a string of its own that it may
  // change.
  std::string pattern = (fs::temp_directory_path() / "kconvert-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(*this / name, std::ios::binary);
  file << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream file(*this / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::string> ScratchFolder::List(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(sub.empty() ? path_ : *this / sub))
    names.push_back(entry.path().filename().string());
  // The order of a directory listing is unspecified; sorting makes it comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

RunResult RunIn(const std::string& folder, const std::string& program,
                const std::vector<std::string>& args, const RunOptions& options) {
  // The stream files live outside the working folder, so they do not show up when a test lists
  // what the program wrote there.
  ScratchFolder io;
  io.Write("stdin", options.stdinText);
  const std::string in = io / "stdin", out = io / "stdout", err = io / "stderr";

  // The pointers below lead into these strings, so the vector must be complete before the first is
  // taken. execv also needs the null pointer at the end.
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvStrings)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int inFd = ::open(in.c_str(), O_RDONLY);
    // With a path of the caller's own, the out field of the result stays empty. The files are
    // opened before the chdir, so a relative path counts from the test's own folder.
    const std::string& outPath = options.stdoutPath.empty() ? out : options.stdoutPath;
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 stands for a failed setup and 127 for a failed start, as in a shell. _exit keeps the
    // child from running the exit handlers and flushing the buffers it inherited from the test.
    if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(inFd, STDIN_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    // As in a shell with "ulimit -f": a write past the limit raises SIGXFSZ, which ends
    // the program unless it ignores the signal itself.
    std::signal(SIGXFSZ, SIG_DFL);
    // A negative value means no limit, while 0 is a real one. It also holds for the files that
    // take standard output and errors.
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // Tries again when a signal interrupts the wait.
  while (::waitpid(child, &status, 0) < 0) {
  }
  RunResult result;
  // -1 marks a child that a signal ended, for example SIGXFSZ at the size limit.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

HeldRun::HeldRun(const std::string& folder, const std::string& program,
                 const std::vector<std::string>& args) {
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvStrings)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = io_ / "stdout", err = io_ / "stderr";
  int toChild[2];
  if (::pipe(toChild) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child closes its copy of the write end; if it kept it, its own standard input would never
  // reach the end.
  if (pid_ == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(toChild[0], STDIN_FILENO);
    ::close(toChild[1]);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  // The open write end is what holds the program: it waits for input until Finish writes and
  // closes.
  input_ = toChild[1];
}

HeldRun::~HeldRun() {
  // After Finish both members are -1 and nothing happens here. Otherwise the child is still
  // running and is killed and waited for, so that no process is left behind.
  if (input_ >= 0) ::close(input_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

RunResult HeldRun::Finish(const std::string& stdinText) {
  // The converter may stop reading early; a closed pipe is no failure of the test.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  // A write may take fewer bytes than offered, so the loop goes on from the count done. With
  // SIGPIPE ignored, a child that has gone shows as an error and ends the loop.
  for (std::size_t done = 0; done < stdinText.size();) {
    const ssize_t n = ::write(input_, stdinText.data() + done, stdinText.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::signal(SIGPIPE, previous);
  ::close(input_);
  // Closing gave the child its end of input; -1 keeps the destructor from closing the descriptor
  // again. Finish can therefore be called only once.
  input_ = -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
  }
  // The child has been waited for and its number may be given to another process, so the
  // destructor must not signal it.
  pid_ = -1;
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(io_ / "stdout");
  result.err = Slurp(io_ / "stderr");
  return result;
}

std::string ConverterPath() {
  return KELVANE_CONVERT_PROGRAM;
}

}  // namespace kelvane::convert::testing
