// The password kelvane-convert encrypts its output with: the bytes of --password-file, else
// the environment variable KELVANE_PASSWORD. Never a command-line argument, which other
// users of the machine can read.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvane::convert {

// Why no password could be had; what() says it without the password.
class PasswordError : public std::runtime_error {
 public:
  PasswordError(int exitCode, const std::string& message)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

// The password from passwordFile (its bytes, one trailing line feed dropped) when that is
// not empty, else from KELVANE_PASSWORD; empty when neither is given. A file that cannot be
// read, or a password given but empty, raises PasswordError: asked for, a password is never
// left out silently.
std::string LoadPassword(const std::string& passwordFile);

// Overwrites the password's bytes before it goes.
void WipePassword(std::string& password);

}  // namespace kelvane::convert
