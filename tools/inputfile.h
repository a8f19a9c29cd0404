// An input file of the converter, or standard input, with its bytes in memory.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvane::convert {

// An input that cannot be opened or read; what() names it and says why.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opened at construction so that a missing input is reported before any work; Load reads
// the bytes. A regular file that is shorter than it was when it was opened is an error.
class InputFile {
 public:
  // path "-" is standard input. Throws InputError.
  explicit InputFile(std::string path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  const std::string& Path() const { return path_; }
  // "standard input" for "-", else the path.
  std::string DisplayName() const;

  // All bytes of the input; valid until Release. Throws InputError.
  std::string_view Load();
  // Gives the bytes back and closes the input.
  void Release();

 private:
  [[noreturn]] void Fail(int error) const;
  void Close();

  std::string path_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool regular_ = false;
  std::size_t size_ = 0;  // of a regular file, when it was opened
  std::string buffer_;
};

}  // namespace kelvane::convert
