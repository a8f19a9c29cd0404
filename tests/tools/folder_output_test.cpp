// An existing ODS output folder and the signals around its commit: links planted inside the
// folder, the members' owners and modes, and interrupts while the result is put in place.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "program.h"

namespace kelvane::convert::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Paths relative to the package folder, so one list serves both to plant old members and to check
// them after a run. notes.txt is left out because the converter does not write it.
const std::vector<std::string> kMembers = {"content.xml",  "meta.xml",   "mimetype",
                                           "settings.xml", "styles.xml", "META-INF/manifest.xml"};

RunResult Convert(const ScratchFolder& folder, const std::vector<std::string>& args) {
  return RunIn(folder.Path(), ConverterPath(), args);
}

// Each member holds "OLD", so its content alone tells whether a run replaced it. notes.txt stands
// for a user's own file, which has to be in the listing after a commit.
void MakeOldFolder(const ScratchFolder& folder, const std::string& name) {
  fs::create_directories(folder / (name + "/META-INF"));
  for (const std::string& member : kMembers)
    folder.Write(name + "/" + member, "OLD");
  folder.Write(name + "/notes.txt", "mine");
}

TEST(ConvertFolderOutput, ALinkPlantedInTheFolderIsNeverFollowed) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  fs::create_directory(folder / "victim");
  folder.Write("victim/manifest.xml", "PRECIOUS");
  folder.Write("victim/content.xml", "PRECIOUS");
  // META-INF a link to a folder of someone else's: refused, nothing written anywhere.
  MakeOldFolder(folder, "pkg");
  // The real folder, with its manifest, has to go before a link can take its name.
  fs::remove_all(folder / "pkg/META-INF");
  fs::create_directory_symlink(folder / "victim", folder / "pkg/META-INF");
  RunResult result = Convert(folder, {"in.csv", "pkg/"});
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.err,
            "kelvane-convert: cannot write 'pkg/': META-INF is a symbolic link, which is not "
            "followed\n");
  // The old content shows that the refusal came before this member was replaced, not halfway
  // through the commit.
  EXPECT_EQ(folder.Read("pkg/content.xml"), "OLD");
  EXPECT_EQ(folder.Read("victim/manifest.xml"), "PRECIOUS");
  // Comparing the whole listing also catches an extra file left behind the link, which reading the
  // two known files would miss.
  EXPECT_EQ(folder.List("victim"), (std::vector<std::string>{"content.xml", "manifest.xml"}));

  // A member that is a link is replaced as an entry; the file it named stays.
  fs::remove(folder / "pkg/META-INF");
  // The remove above took away only the link, not the folder it named, so victim is still whole
  // for the second run.
  fs::create_directory(folder / "pkg/META-INF");
  fs::remove(folder / "pkg/content.xml");
  fs::create_symlink(folder / "victim/content.xml", folder / "pkg/content.xml");
  result = Convert(folder, {"in.csv", "pkg/"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // is_symlink looks at the entry itself; reading the file would follow a link and could not tell
  // the two apart.
  EXPECT_FALSE(fs::is_symlink(folder / "pkg/content.xml"));
  EXPECT_THAT(folder.Read("pkg/content.xml"), StartsWith("<?xml"));
  EXPECT_EQ(folder.Read("victim/content.xml"), "PRECIOUS");
}

TEST(ConvertFolderOutput, ReplacedMembersKeepTheirOwnerGroupAndMode) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  MakeOldFolder(folder, "pkg");
  // Root may give files to any user, so it takes an id unlike its own: a new file left as root's
  // would then fail the check. Another user can't give files away, so the ids are its own and the
  // chown changes nothing.
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
  for (const std::string& member : kMembers) {
    // The owner is set before the mode because chown can clear the set-user-ID bit on an
    // executable file, and the test needs its starting mode exact.
    ASSERT_EQ(::chown((folder / ("pkg/" + member)).c_str(), owner, group), 0);
    ASSERT_EQ(::chmod((folder / ("pkg/" + member)).c_str(), 04600), 0);
  }
  const RunResult result = Convert(folder, {"in.csv", "pkg/"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const std::string& member : kMembers) {
    struct stat info {};
    ASSERT_EQ(::stat((folder / ("pkg/" + member)).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner) << member;
    EXPECT_EQ(info.st_gid, group) << member;
    // The mask keeps the permission bits and the three special bits and drops the file type, so a
    // mode still at 04600 would not equal 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << member;  // without the set-user-ID bit
    EXPECT_NE(folder.Read("pkg/" + member), "OLD") << member;
  }
}

// Makes the folder refuse new entries: immutable for root, read-only for anyone else.
bool LockFolder(const std::string& path, bool locked) {
  // Permission bits do not hold root back, so only another user can lock with them; root needs the
  // immutable flag below.
  if (::geteuid() != 0) return ::chmod(path.c_str(), locked ? 0555 : 0755) == 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first so that only the immutable one changes. If reading fails, the
  // && below skips the write, and flags still at 0 never reach the folder.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

TEST(ConvertFolderOutput, AFolderWhoseManifestCannotBeReplacedKeepsEveryMember) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  MakeOldFolder(folder, "pkg");
  // Only META-INF is locked. pkg itself still takes new entries, so the manifest is the one member
  // that cannot be replaced.
  if (!LockFolder(folder / "pkg/META-INF", true))
    GTEST_SKIP() << "this system lets no folder refuse its root user new entries";
  const RunResult result = Convert(folder, {"in.csv", "pkg/"});
  // Unlocked before any check of the result, since not even root can remove entries from an
  // immutable folder.
  ASSERT_TRUE(LockFolder(folder / "pkg/META-INF", false));
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_THAT(result.err, StartsWith("kelvane-convert: cannot write 'pkg/': cannot replace "
                                     "META-INF/manifest.xml: "));
  // The exact listing also shows that no staging folder stays behind in pkg.
  EXPECT_EQ(folder.List("pkg"),
            (std::vector<std::string>{"META-INF", "content.xml", "meta.xml", "mimetype",
                                      "notes.txt", "settings.xml", "styles.xml"}));
  for (const std::string& member : kMembers)
    EXPECT_EQ(folder.Read("pkg/" + member), "OLD") << member;
}

// The converter under strace, the calls named in inject delayed as it says, so that a
// signal can arrive while the result is put in place. Pid() is the converter's process.
class DelayedRun {
 public:
  DelayedRun(const ScratchFolder& folder, const std::vector<std::string>& args,
             const std::string& inject) {
    // LeakSanitizer does not work under ptrace, which strace uses, so -E turns leak detection off
    // for the converter. Only the two rename calls are traced, and inject picks the one to delay.
    std::vector<std::string> argvStrings = {"/usr/bin/strace",
                                            "-f",
                                            "-qq",
                                            "-o",
                                            "/dev/null",
                                            "-E",
                                            "ASAN_OPTIONS=detect_leaks=0",
                                            "-e",
                                            "trace=renameat,renameat2",
                                            "-e",
                                            inject,
                                            ConverterPath()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // argv points into the strings of argvStrings, so that vector must not grow or go away between
    // here and execv.
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    tracer_ = ::fork();
    if (tracer_ == 0) {
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      // Relative arguments such as in.csv are then found in the scratch folder. Each failure
      // leaves through _exit, so the forked copy never runs on into the tests.
      if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // The kernel lists a thread's children here: for tracer 4242 the path is
    // /proc/4242/task/4242/children. The first number in it is taken as the converter.
    const std::string children =
        "/proc/" + std::to_string(tracer_) + "/task/" + std::to_string(tracer_) + "/children";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file is empty until strace has forked, so it is opened afresh every 5 ms until a
    // positive number can be read, for 30 seconds at most.
    while (pid_ <= 0 && std::chrono::steady_clock::now() < deadline) {
      std::ifstream(children) >> pid_;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  DelayedRun(const DelayedRun&) = delete;
  DelayedRun& operator=(const DelayedRun&) = delete;
  ~DelayedRun() { Wait(); }

  pid_t Pid() const { return pid_; }
  // Returns when strace has ended, which it does after the converter it follows. Setting tracer_
  // to -1 makes the destructor's call do nothing after an explicit one.
  void Wait() {
    if (tracer_ <= 0) return;
    int status = 0;
    ::waitpid(tracer_, &status, 0);
    tracer_ = -1;
  }

 private:
  pid_t tracer_ = -1;
  pid_t pid_ = -1;
};

// Polls every 2 ms. The condition is tested before the deadline, so it is tried at least once, and
// false means about 30 seconds passed without it.
template <typename Condition>
bool AwaitFor(const Condition& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Gives the path of the first entry with the staging prefix, or "" if there is none. The error
// code makes a folder that can't be opened count as empty instead of throwing; an empty sub
// searches the scratch folder itself.
std::string StagingIn(const ScratchFolder& folder, const std::string& sub) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder / sub, error))
    if (entry.path().filename().string().starts_with(".kelvane-convert-"))
      return entry.path().string();
  return "";
}

void ExpectNewMembers(const ScratchFolder& folder, const std::string& name) {
  for (const std::string& member : kMembers) {
    const std::string bytes = folder.Read(name + "/" + member);
    EXPECT_FALSE(bytes.empty() || bytes == "OLD") << member << ": " << bytes;
  }
}

TEST(ConvertFolderOutput, AnInterruptDuringTheCommitFinishesIt) {
  ScratchFolder folder;
  folder.Write("in.csv", "a,1\n");
  {
    // A new folder: the signal comes right after the staging folder was renamed into place.
    DelayedRun run(folder, {"in.csv", "new/"}, "inject=renameat2:delay_exit=1500000");
    // delay_exit counts microseconds and starts once the call has done its work. The new folder is
    // thus visible while the converter is held in renameat2 for 1.5 s, and a signal 100 ms later
    // falls inside that time.
    ASSERT_TRUE(AwaitFor([&] { return fs::exists(folder / "new"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(run.Pid(), SIGINT);
    run.Wait();
    ExpectNewMembers(folder, "new");
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"in.csv", "new"}));
  }
  {
    // An existing folder: the signal comes while its members are being replaced.
    MakeOldFolder(folder, "pkg");
    DelayedRun run(folder, {"in.csv", "pkg/"}, "inject=renameat:delay_exit=150000");
    ASSERT_TRUE(AwaitFor([&] {
      const std::string staging = StagingIn(folder, "pkg");
      // Without the test for empty, the path would become /replaced at the root of the file
      // system.
      return !staging.empty() && fs::exists(staging + "/replaced");
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(run.Pid(), SIGINT);
    run.Wait();
    ExpectNewMembers(folder, "pkg");
    EXPECT_EQ(folder.List("pkg"),
              (std::vector<std::string>{"META-INF", "content.xml", "meta.xml", "mimetype",
                                        "notes.txt", "settings.xml", "styles.xml"}));
  }
}

TEST(ConvertSignal, ASignalIgnoredAtTheStartStaysIgnored) {
  ScratchFolder folder;
  for (const int signal : {SIGHUP, SIGINT}) {
    // As nohup and a shell's background job start a program.
    struct sigaction ignore {
    }, previous{};
    // An ignored signal stays ignored across fork and exec, unlike a handler, which exec resets.
    // So it is set in the test process before the converter starts and put back right after.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(signal, &ignore, &previous);
    HeldRun run(folder.Path(), ConverterPath(), {"-", "out.xml"});
    ::sigaction(signal, &previous, nullptr);
    // The staging folder shows that the converter is past its start, so the signal meets a program
    // already at work.
    ASSERT_TRUE(AwaitFor([&] { return !StagingIn(folder, "").empty(); }));
    ::kill(run.Pid(), signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The input is handed over only after the signal, so exit code 0 and a full result show that
    // the converter lived through it.
    const RunResult result = run.Finish("a,1\n");
    EXPECT_EQ(result.exitCode, 0) << strsignal(signal) << ": " << result.err;
    EXPECT_THAT(folder.Read("out.xml"), HasSubstr("<ss:Data ss:Type=\"String\">a</ss:Data>"));
    // Removed so that the pass for SIGINT cannot succeed on the output of the pass for SIGHUP.
    fs::remove(folder / "out.xml");
  }
}

}  // namespace
}  // namespace kelvane::convert::testing
