// An input file of the converter, or standard input, with its bytes in memory.
#pragma once

#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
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
// the bytes, or ReadSome reads them block by block. A regular file that is shorter than it
// was when it was opened is an error.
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

  // The next bytes of the input, at most size; 0 at its end. Standard input and other
  // inputs that cannot be read twice are copied into an unnamed temporary file as they are
  // read, so that Restart works for them too. Throws InputError.
  std::size_t ReadSome(char* buffer, std::size_t size);
  // The size of a regular file when it was opened; 0 for other inputs.
  std::size_t Size() const { return size_; }
  // Reads from the start again, up to the size the first reading found.
  void Restart();
  // Whether the input is the file info describes (the same device and inode).
  bool IsFile(const struct stat& info) const;

 private:
  [[noreturn]] void Fail(int error) const;
  void Close();

  std::string path_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool regular_ = false;
  std::size_t size_ = 0;  // of a regular file, when it was opened
  std::string buffer_;
  // ReadSome's state: the copy of an input that cannot be read twice, the bytes read in
  // this reading and the size the first complete reading found.
  int copy_ = -1;
  std::uint64_t position_ = 0;
  std::uint64_t readSize_ = 0;
  bool firstReading_ = true;
};

}  // namespace kelvane::convert
