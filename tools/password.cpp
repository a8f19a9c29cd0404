// Reading the password from its file or the environment.
#include "tools/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/options.h"

namespace kelvane::convert {

namespace {

// More than any password needs; a larger file is likely the wrong one.
constexpr std::size_t kMaxPasswordFile = 64 << 10;

// Owns one file descriptor and closes it on every way out, exceptions included. Copying is deleted
// because two owners would close the same number twice.
class TKDescriptor {
 public:
  explicit TKDescriptor(int fd) : fd_(fd) {}
  TKDescriptor(const TKDescriptor&) = delete;
  TKDescriptor& operator=(const TKDescriptor&) = delete;
  ~TKDescriptor() {
    // A failed open leaves -1 here, which is nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string ReadPasswordFile(const std::string& path) {
  const TKDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0)
    throw PasswordError(kExitInputUnreadable,
                        "cannot read the password file '" + path + "': " + std::strerror(errno));
  // Read into room that never moves, so that no copy of the password is left behind.
  std::string password(kMaxPasswordFile + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    // The buffer is one byte larger than the limit, so there is always room for a read, and a file
    // that is too large shows itself by filling that byte.
    const ssize_t got = ::read(file.Get(), password.data() + size, password.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      WipePassword(password);
      throw PasswordError(kExitInputUnreadable,
                          "cannot read the password file '" + path + "': " + std::strerror(errno));
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
    if (size > kMaxPasswordFile) {
      WipePassword(password);
      throw PasswordError(kExitUsage, "the password file '" + path + "' is larger than 64 KiB");
    }
  }
  // Only one line feed goes; a carriage return before it stays part of the password.
  if (size > 0 && password[size - 1] == '\n') --size;
  // Must come before the resize, after which these bytes lie outside the string.
  explicit_bzero(password.data() + size, password.size() - size);
  password.resize(size);
  if (password.empty())
    throw PasswordError(kExitUsage, "the password file '" + path + "' holds no password");
  return password;
}

}  // namespace

std::string LoadPassword(const std::string& passwordFile) {
  if (!passwordFile.empty()) return ReadPasswordFile(passwordFile);
  const char* fromEnvironment = std::getenv("KELVANE_PASSWORD");
  if (fromEnvironment == nullptr) return {};
  // Unset means no encryption was asked for; set but empty is an error.
  if (*fromEnvironment == '\0')
    throw PasswordError(kExitUsage, "KELVANE_PASSWORD is set but empty");
  return fromEnvironment;
}

void WipePassword(std::string& password) {
  // Wiping has to precede clear(), which sets the size to 0. Unlike memset, explicit_bzero is not
  // optimized away.
  explicit_bzero(password.data(), password.size());
  password.clear();
}

}  // namespace kelvane::convert
