// Collecting a package's entries and writing them with libzip in one go.
#include "kelvane/zip/detail/package.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "kelvane/toolkit/detail/filereplacement.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/zip/detail/deflatestream.h"
#include "kelvane/zip/detail/encryptedarchive.h"

namespace kelvane {

namespace {

// The level libzip is told for deflated entries. They arrive deflated (TKDeflateStream) and
// are copied as they are, so it only marks them as normally compressed.
constexpr zip_uint32_t kDefaultDeflateLevel = 6;

// External attributes of an ordinary archived file: the archive bit.
constexpr zip_uint32_t kArchiveAttribute = 32;

struct TKZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TKZipArchive = std::unique_ptr<zip_t, TKZipDiscard>;

[[noreturn]] void ThrowZipError(const std::string& fileName, zip_error_t* error) {
  const std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  throw EFileError("Cannot write package \"" + fileName + "\": " + text);
}

[[noreturn]] void ThrowArchiveError(const std::string& fileName, zip_t* archive) {
  throw EFileError("Cannot write package \"" + fileName +
                   "\": " + zip_error_strerror(zip_get_error(archive)));
}

struct TKZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TKZipSource = std::unique_ptr<zip_source_t, TKZipSourceFree>;

// Closes an opened source for reading on every path.
class TKZipSourceReading {
 public:
  explicit TKZipSourceReading(zip_source_t* source) : source_(source) {}
  TKZipSourceReading(const TKZipSourceReading&) = delete;
  TKZipSourceReading& operator=(const TKZipSourceReading&) = delete;
  ~TKZipSourceReading() { zip_source_close(source_); }

 private:
  zip_source_t* source_;
};

[[noreturn]] void ThrowSourceError(const std::string& fileName, zip_source_t* source) {
  throw EFileError("Cannot write package \"" + fileName +
                   "\": " + zip_error_strerror(zip_source_error(source)));
}

// The archive libzip writes at path (a new file); errors name the package as fileName.
TKZipArchive OpenArchive(const std::string& path, const std::string& fileName) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    ThrowZipError(fileName, &error);
  }
  return TKZipArchive(archive);
}

// The deflated bytes encrypted in one call.
constexpr std::size_t kEncryptPiece = std::size_t{16} << 10;

// An entry's deflated bytes encrypted as libzip reads them: AES-256-CBC with PKCS #7
// padding, so the entry is a whole number of blocks, at least one more than it deflated to.
struct TKEncryptedEntry {
  TKDeflateStream& deflated;
  crypto::TKSecret key;
  std::array<uint8_t, crypto::TKAesCbcEncryptor::kBlockSize> iv{};
  std::unique_ptr<crypto::TKAesCbcEncryptor> encryptor;
  // Only while libzip reads the entry, which it does one entry at a time.
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  std::size_t pending = 0;  // encrypted bytes in output not yet read, from outputAt
  std::size_t outputAt = 0;
  bool ended = false;
  zip_error_t error;

  explicit TKEncryptedEntry(TKDeflateStream& stream) : deflated(stream) { zip_error_init(&error); }
  ~TKEncryptedEntry() { zip_error_fini(&error); }

  uint64_t Size() const {
    const uint64_t block = crypto::TKAesCbcEncryptor::kBlockSize;
    return (deflated.CompressedSize() / block + 1) * block;
  }

  // Encrypts the next piece of the deflated bytes; false on a read error.
  bool Refill() {
    const std::size_t read = deflated.Read(input.data(), input.size());
    if (read == static_cast<std::size_t>(-1)) return false;
    outputAt = 0;
    pending = read > 0 ? encryptor->Update(input.data(), read, output.data()) : 0;
    if (read == 0) {
      pending = encryptor->Final(output.data());
      ended = true;
    }
    return true;
  }

  zip_int64_t ReadEncrypted(uint8_t* out, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count) {
      if (pending == 0) {
        if (ended) break;
        if (!Refill()) {
          zip_error_set(&error, ZIP_ER_READ, errno);
          return -1;
        }
        continue;
      }
      const std::size_t part = std::min(count - copied, pending);
      std::memcpy(out + copied, output.data() + outputAt, part);
      copied += part;
      outputAt += part;
      pending -= part;
    }
    return static_cast<zip_int64_t>(copied);
  }

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    TKEncryptedEntry& entry = *static_cast<TKEncryptedEntry*>(userdata);
    try {
      switch (command) {
        case ZIP_SOURCE_OPEN:
          entry.deflated.Rewind();
          entry.encryptor =
              std::make_unique<crypto::TKAesCbcEncryptor>(entry.key, entry.iv.data(), true);
          entry.input.resize(kEncryptPiece);
          entry.output.resize(kEncryptPiece + crypto::TKAesCbcEncryptor::kBlockSize);
          entry.pending = 0;
          entry.ended = false;
          return 0;
        case ZIP_SOURCE_READ:
          return entry.ReadEncrypted(static_cast<uint8_t*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_CLOSE:
          entry.encryptor.reset();
          entry.input = {};
          entry.output = {};
          return 0;
        case ZIP_SOURCE_FREE:
          return 0;
        case ZIP_SOURCE_STAT: {
          zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &entry.error);
          if (stat == nullptr) return -1;
          zip_stat_init(stat);
          stat->size = entry.Size();
          stat->valid |= ZIP_STAT_SIZE;
          return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
          return zip_error_to_data(&entry.error, data, length);
        case ZIP_SOURCE_SUPPORTS:
          return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                ZIP_SOURCE_SUPPORTS, -1);
        default:
          zip_error_set(&entry.error, ZIP_ER_OPNOTSUPP, 0);
          return -1;
      }
    } catch (const std::exception&) {
      zip_error_set(&entry.error, ZIP_ER_INTERNAL, 0);
      return -1;
    }
  }
};

}  // namespace

struct TKZipPackage::TKEntry {
  std::string name;
  std::string stored;                           // the bytes of a stored entry
  std::unique_ptr<TKDeflateStream> deflated;    // null for a stored entry
  std::unique_ptr<TKEncryptedEntry> encrypted;  // for an entry encrypted after deflating
  bool finished = false;
};

TKZipPackage::TKZipPackage(std::string fileName, unsigned workers)
    : fileName_(std::move(fileName)), workers_(workers) {}

TKZipPackage::~TKZipPackage() = default;

void TKZipPackage::AddStored(const std::string& entryName, std::string_view bytes) {
  auto entry = std::make_unique<TKEntry>();
  entry->name = entryName;
  entry->stored = bytes;
  entries_.push_back(std::move(entry));
}

TStream& TKZipPackage::AddDeflated(const std::string& entryName) {
  auto entry = std::make_unique<TKEntry>();
  entry->name = entryName;
  entry->deflated = std::make_unique<TKDeflateStream>(workers_);
  TStream& stream = *entry->deflated;
  entries_.push_back(std::move(entry));
  return stream;
}

TStream& TKZipPackage::AddEncrypted(const std::string& entryName) {
  TStream& stream = AddDeflated(entryName);
  TKEntry& entry = *entries_.back();
  entry.encrypted = std::make_unique<TKEncryptedEntry>(*entry.deflated);
  return stream;
}

TKZipPackage::TKEntry& TKZipPackage::EntryOf(const TStream& stream) {
  for (const std::unique_ptr<TKEntry>& entry : entries_)
    if (entry->deflated.get() == &stream) return *entry;
  throw EKelvaneError("package \"" + fileName_ + "\": a stream that is none of its entries");
}

void TKZipPackage::SetEntryKey(const TStream& stream, crypto::TKSecret key, const uint8_t* iv) {
  TKEntry& entry = EntryOf(stream);
  if (!entry.encrypted) throw EKelvaneError("package entry " + entry.name + " is not encrypted");
  entry.encrypted->key = std::move(key);
  std::memcpy(entry.encrypted->iv.data(), iv, entry.encrypted->iv.size());
}

TKZipPackage::TKEntryFacts TKZipPackage::FinishEntry(const TStream& stream, std::size_t headSize) {
  TKEntry& entry = EntryOf(stream);
  if (!entry.finished) entry.deflated->Finish();
  entry.finished = true;
  TKEntryFacts facts;
  facts.size = entry.deflated->Size();
  facts.head.resize(
      static_cast<std::size_t>(std::min<uint64_t>(headSize, entry.deflated->CompressedSize())));
  entry.deflated->Rewind();
  if (entry.deflated->Read(facts.head.data(), facts.head.size()) != facts.head.size())
    throw EFileError("Cannot write package \"" + fileName_ + "\": cannot read back " + entry.name);
  return facts;
}

void TKZipPackage::FinishEntries() {
  for (const std::unique_ptr<TKEntry>& entry : entries_)
    if (entry->deflated && !entry->finished) {
      entry->deflated->Finish();
      entry->finished = true;
    }
}

void TKZipPackage::Commit() {
  FinishEntries();
  // Only now, with every entry complete, is the package file touched: libzip writes a new
  // file beside it, which then replaces it as a SpreadsheetML file is replaced.
  detail::TKFileReplacement replacement(fileName_, sync_);
  TKZipArchive archive = OpenArchive(replacement.TemporaryPath(), fileName_);
  AddEntries(archive.get());
  if (zip_close(archive.get()) != 0) ThrowArchiveError(fileName_, archive.get());
  archive.release();  // zip_close has freed it
  replacement.Commit();
}

void TKZipPackage::Commit(TStream& stream) {
  FinishEntries();
  zip_error_t error;
  zip_error_init(&error);
  TKZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) ThrowZipError(fileName_, &error);
  // The archive releases its source when it closes; the buffer is kept to be read after.
  zip_source_keep(buffer.get());
  TKZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(buffer.get());
    ThrowZipError(fileName_, &error);
  }
  zip_error_fini(&error);
  AddEntries(archive.get());
  if (zip_close(archive.get()) != 0) ThrowArchiveError(fileName_, archive.get());
  archive.release();
  if (zip_source_open(buffer.get()) != 0) ThrowSourceError(fileName_, buffer.get());
  TKZipSourceReading reading(buffer.get());
  std::vector<char> chunk(std::size_t{1} << 20);
  for (;;) {
    const zip_int64_t read = zip_source_read(buffer.get(), chunk.data(), chunk.size());
    if (read < 0) ThrowSourceError(fileName_, buffer.get());
    if (read == 0) break;
    stream.WriteBuffer(chunk.data(), static_cast<std::size_t>(read));
  }
}

void TKZipPackage::Commit(TKEncryptedArchive& encrypted) {
  FinishEntries();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = encrypted.Source(&error);
  if (source == nullptr) ThrowZipError(fileName_, &error);
  TKZipArchive archive(zip_open_from_source(source, ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(source);
    ThrowZipError(fileName_, &error);
  }
  zip_error_fini(&error);
  AddEntries(archive.get());
  if (zip_close(archive.get()) != 0) ThrowArchiveError(fileName_, archive.get());
  archive.release();
}

void TKZipPackage::AddEntries(zip_t* archive) {
  for (const std::unique_ptr<TKEntry>& entry : entries_) {
    // Both kinds of source leave their bytes in the entry (not copied) until the archive
    // closes.
    if (entry->encrypted && entry->encrypted->key.Size() == 0)
      throw EKelvaneError("package entry " + entry->name + " has no key");
    zip_source_t* source =
        entry->encrypted
            ? zip_source_function(archive, &TKEncryptedEntry::Callback, entry->encrypted.get())
        : entry->deflated
            ? entry->deflated->Source(archive)
            : zip_source_buffer(archive, entry->stored.data(), entry->stored.size(), 0);
    if (source == nullptr) ThrowArchiveError(fileName_, archive);
    const zip_int64_t index = zip_file_add(archive, entry->name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      zip_source_free(source);
      ThrowArchiveError(fileName_, archive);
    }
    const auto added = static_cast<zip_uint64_t>(index);
    // A deflated entry's source yields deflated bytes: libzip copies them without
    // recompressing.
    const bool deflated = entry->deflated != nullptr && !entry->encrypted;
    if (zip_set_file_compression(archive, added, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflated ? kDefaultDeflateLevel : 0) != 0 ||
        zip_file_set_external_attributes(archive, added, 0, ZIP_OPSYS_DOS, kArchiveAttribute) != 0)
      ThrowArchiveError(fileName_, archive);
  }
}

}  // namespace kelvane
