// A ZIP archive as libzip writes it, kept encrypted in the agile scheme's 4096-byte
// segments: the plain archive never reaches the disk. libzip writes front to back and then
// goes back to complete each entry's local header; a segment written again is read back,
// decrypted, changed and encrypted anew. Only the segment being written is held in the
// clear (and wiped afterwards); the encrypted segments go to an unnamed temporary file (in
// TMPDIR, else /tmp), or stay in memory when none can be made.
#pragma once

#include <zip.h>

#include <cstdint>
#include <vector>

#include "kelvane/crypto/detail/agile.h"
#include "kelvane/toolkit/streams.h"

namespace kelvane {

class TKEncryptedArchive {
 public:
  explicit TKEncryptedArchive(const crypto::TKAgileKeys& keys);
  TKEncryptedArchive(const TKEncryptedArchive&) = delete;
  TKEncryptedArchive& operator=(const TKEncryptedArchive&) = delete;
  ~TKEncryptedArchive();

  // A writable libzip source for zip_open_from_source. The archive must outlive it.
  zip_source_t* Source(zip_error_t* error);

  // After the archive is closed: the size of the plain archive, and of its encrypted
  // segments (the last one cut after the 16-byte block that holds its last byte).
  uint64_t Size() const { return size_; }
  uint64_t EncryptedSize() const;
  // Puts out the encrypted segments in order, EncryptedSize bytes.
  void WriteEncrypted(TStream& out) const;

 private:
  void Reset();
  void Write(const uint8_t* bytes, std::size_t count);
  void Load(uint64_t segment);
  void Flush();
  void Store(uint64_t segment, const uint8_t* encrypted);
  void Fetch(uint64_t segment, uint8_t* encrypted) const;
  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);

  const crypto::TKAgileKeys& keys_;
  crypto::TKAesCbcEncryptor encryptor_;
  int file_ = -1;
  std::vector<uint8_t> memory_;  // the segments when there is no file
  uint64_t stored_ = 0;          // segments stored so far
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  uint64_t loaded_ = UINT64_MAX;  // the segment in plain_, if any
  bool dirty_ = false;
  crypto::TKSecret plain_;
  zip_error_t error_;
};

}  // namespace kelvane
