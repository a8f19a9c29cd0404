// The encrypted archive's segments and its libzip write source.
#include "kelvane/zip/detail/encryptedarchive.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelvane/toolkit/errors.h"

namespace kelvane {

namespace {

using crypto::kAgileSegmentSize;

// A result of -1 is not an error for the caller: Store and Fetch then keep the segments in memory_
// instead of a file.
int OpenSegmentFile() {
  const char* folder = std::getenv("TMPDIR");
  const std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
#ifdef O_TMPFILE
  // O_TMPFILE makes a file that never has a name, so nothing stays behind if the process dies.
  // Where the file system refuses it, the named file below is tried.
  const int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = base + "/.kelvane-encrypted-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  // Once unlinked, the file is reachable through its descriptor alone, and its space is freed when
  // the destructor closes it.
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

[[noreturn]] void ThrowSegmentError() {
  throw EFileError(std::string("Cannot write the encrypted package's temporary file: ") +
                   std::strerror(errno));
}

}  // namespace

// The encryptor is built without padding (false), so a segment encrypts to exactly its own length.
// Flush replaces the IV given here with each segment's own before encrypting.
TKEncryptedArchive::TKEncryptedArchive(const crypto::TKAgileKeys& keys)
    : keys_(keys),
      encryptor_(keys.packageKey, keys.keyDataSalt.data(), false),
      file_(OpenSegmentFile()),
      plain_(kAgileSegmentSize) {
  zip_error_init(&error_);
}

TKEncryptedArchive::~TKEncryptedArchive() {
  if (file_ >= 0) ::close(file_);
  zip_error_fini(&error_);
}

// Whole segments count as they are; the rest is rounded up to full cipher blocks. With 16-byte
// blocks a rest of 20 gives (20 + 15) / 16 * 16 = 32, and a rest of 0 stays 0.
uint64_t TKEncryptedArchive::EncryptedSize() const {
  const uint64_t whole = size_ / kAgileSegmentSize * kAgileSegmentSize;
  const uint64_t rest = size_ - whole;
  return whole + (rest + crypto::TKAesCbcEncryptor::kBlockSize - 1) /
                     crypto::TKAesCbcEncryptor::kBlockSize * crypto::TKAesCbcEncryptor::kBlockSize;
}

void TKEncryptedArchive::Reset() {
  stored_ = 0;
  size_ = 0;
  position_ = 0;
  // UINT64_MAX means that plain_ holds no segment, so the next Load cannot mistake old contents
  // for the segment it wants.
  loaded_ = UINT64_MAX;
  dirty_ = false;
  memory_.clear();
  if (file_ >= 0 && ::ftruncate(file_, 0) != 0) ThrowSegmentError();
}

void TKEncryptedArchive::Store(uint64_t segment, const uint8_t* encrypted) {
  const uint64_t offset = segment * kAgileSegmentSize;
  if (file_ < 0) {
    if (memory_.size() < offset + kAgileSegmentSize) memory_.resize(offset + kAgileSegmentSize);
    std::memcpy(memory_.data() + offset, encrypted, kAgileSegmentSize);
    return;
  }
  std::size_t done = 0;
  while (done < kAgileSegmentSize) {
    // pwrite may take fewer bytes than asked, so the loop goes on from done. An interrupted call
    // is repeated, and a result of 0 counts as a failure, which keeps the loop from spinning.
    const ssize_t written = ::pwrite(file_, encrypted + done, kAgileSegmentSize - done,
                                     static_cast<off_t>(offset + done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) ThrowSegmentError();
    done += static_cast<std::size_t>(written);
  }
}

// The segment must have been stored before: Load compares it with stored_ first, and
// WriteEncrypted relies on an earlier Flush.
void TKEncryptedArchive::Fetch(uint64_t segment, uint8_t* encrypted) const {
  const uint64_t offset = segment * kAgileSegmentSize;
  if (file_ < 0) {
    std::memcpy(encrypted, memory_.data() + offset, kAgileSegmentSize);
    return;
  }
  std::size_t done = 0;
  while (done < kAgileSegmentSize) {
    const ssize_t read = ::pread(file_, encrypted + done, kAgileSegmentSize - done,
                                 static_cast<off_t>(offset + done));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) ThrowSegmentError();
    done += static_cast<std::size_t>(read);
  }
}

// Every segment is stored whole, zeros after the archive's end: CBC encrypts a prefix of the
// blocks alike, so the last segment is cut to its blocks when it is put out.
void TKEncryptedArchive::Flush() {
  if (!dirty_) return;
  uint8_t encrypted[kAgileSegmentSize];
  // Each segment is encrypted from its own IV, derived from its number, so one can be rewritten
  // without touching its neighbours.
  const auto encryptSegment = [&](uint64_t segment, const uint8_t* plain) {
    const crypto::TKSalt iv = crypto::SegmentIv(keys_.keyDataSalt, static_cast<uint32_t>(segment));
    encryptor_.Restart(iv.data());
    encryptor_.Update(plain, kAgileSegmentSize, encrypted);
    Store(segment, encrypted);
  };
  // A gap left by a seek past the end holds zeros.
  if (stored_ < loaded_) {
    const crypto::TKSecret zeros(kAgileSegmentSize);
    std::memset(const_cast<uint8_t*>(zeros.Data()), 0, kAgileSegmentSize);
    // With stored_ 2 and loaded_ 5, segments 2, 3 and 4 become zeros, then 5 is written and
    // stored_ becomes 6.
    for (uint64_t segment = stored_; segment < loaded_; ++segment)
      encryptSegment(segment, zeros.Data());
  }
  encryptSegment(loaded_, plain_.Data());
  stored_ = std::max(stored_, loaded_ + 1);
  dirty_ = false;
}

void TKEncryptedArchive::Load(uint64_t segment) {
  if (segment == loaded_) return;
  // Changes in the old segment must be stored before plain_ is overwritten, or they would be lost.
  Flush();
  if (segment < stored_) {
    uint8_t encrypted[kAgileSegmentSize];
    Fetch(segment, encrypted);
    const crypto::TKSalt iv = crypto::SegmentIv(keys_.keyDataSalt, static_cast<uint32_t>(segment));
    crypto::AesCbcDecryptBlocks(keys_.packageKey, iv.data(), encrypted, kAgileSegmentSize,
                                plain_.Data());
  } else {
    std::memset(plain_.Data(), 0, kAgileSegmentSize);
  }
  loaded_ = segment;
}

// Splits the bytes at segment borders: with 10 bytes left in a segment, a write of 30 puts 10
// there and 20 into the next. Rewriting earlier bytes leaves size_ as it is.
void TKEncryptedArchive::Write(const uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    Load(position_ / kAgileSegmentSize);
    const auto at = static_cast<std::size_t>(position_ % kAgileSegmentSize);
    const std::size_t piece = std::min(count, kAgileSegmentSize - at);
    std::memcpy(plain_.Data() + at, bytes, piece);
    dirty_ = true;
    bytes += piece;
    count -= piece;
    position_ += piece;
    size_ = std::max(size_, position_);
  }
}

void TKEncryptedArchive::WriteEncrypted(TStream& out) const {
  const uint64_t total = EncryptedSize();
  uint8_t encrypted[kAgileSegmentSize];
  for (uint64_t offset = 0, segment = 0; offset < total; offset += kAgileSegmentSize, ++segment) {
    Fetch(segment, encrypted);
    out.WriteBuffer(
        encrypted, static_cast<std::size_t>(std::min<uint64_t>(kAgileSegmentSize, total - offset)));
  }
}

// The source keeps a plain pointer to this object and freeing it releases nothing here, so the
// object must outlive the source.
zip_source_t* TKEncryptedArchive::Source(zip_error_t* error) {
  return zip_source_function_create(&TKEncryptedArchive::Callback, this, error);
}

zip_int64_t TKEncryptedArchive::Callback(void* userdata, void* data, zip_uint64_t length,
                                         zip_source_cmd_t command) {
  TKEncryptedArchive& archive = *static_cast<TKEncryptedArchive*>(userdata);
  try {
    switch (command) {
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_REMOVE:
        return 0;
      case ZIP_SOURCE_READ:  // the archive is read only when it is opened, empty
        return 0;
      case ZIP_SOURCE_STAT: {
        zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &archive.error_);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL:
        return 0;
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:
        archive.Reset();
        return 0;
      case ZIP_SOURCE_WRITE:
        archive.Write(static_cast<const uint8_t*>(data), static_cast<std::size_t>(length));
        return static_cast<zip_int64_t>(length);
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t offset = zip_source_seek_compute_offset(archive.position_, archive.size_,
                                                                  data, length, &archive.error_);
        if (offset < 0) return -1;
        archive.position_ = static_cast<uint64_t>(offset);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(archive.position_);
      case ZIP_SOURCE_COMMIT_WRITE:
        archive.Flush();
        // The last segment is stored by now, so its plaintext is wiped. plain_ then matches no
        // segment, which loaded_ has to say.
        OPENSSL_cleanse(archive.plain_.Data(), kAgileSegmentSize);
        archive.loaded_ = UINT64_MAX;
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&archive.error_, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      default:
        zip_error_set(&archive.error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::exception&) {
    // An exception must not pass through libzip's C code, so it becomes -1, with the error kept
    // for ZIP_SOURCE_ERROR to hand over.
    zip_error_set(&archive.error_, ZIP_ER_WRITE, errno);
    return -1;
  }
}

}  // namespace kelvane
