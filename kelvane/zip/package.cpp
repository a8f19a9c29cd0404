// Collecting a package's entries and writing them with libzip in one go.
#include "kelvane/zip/detail/package.h"

#include <zip.h>

#include <utility>
#include <vector>

#include "kelvane/toolkit/detail/filereplacement.h"
#include "kelvane/zip/detail/deflatestream.h"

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

}  // namespace

struct TKZipPackage::TKEntry {
  std::string name;
  std::string stored;                         // the bytes of a stored entry
  std::unique_ptr<TKDeflateStream> deflated;  // null for a stored entry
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

void TKZipPackage::Commit() {
  for (const std::unique_ptr<TKEntry>& entry : entries_)
    if (entry->deflated) entry->deflated->Finish();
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
  for (const std::unique_ptr<TKEntry>& entry : entries_)
    if (entry->deflated) entry->deflated->Finish();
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

void TKZipPackage::AddEntries(zip_t* archive) {
  for (const std::unique_ptr<TKEntry>& entry : entries_) {
    // Both kinds of source leave their bytes in the entry (not copied) until the archive
    // closes.
    zip_source_t* source =
        entry->deflated ? entry->deflated->Source(archive)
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
    const bool deflated = entry->deflated != nullptr;
    if (zip_set_file_compression(archive, added, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflated ? kDefaultDeflateLevel : 0) != 0 ||
        zip_file_set_external_attributes(archive, added, 0, ZIP_OPSYS_DOS, kArchiveAttribute) != 0)
      ThrowArchiveError(fileName_, archive);
  }
}

}  // namespace kelvane
