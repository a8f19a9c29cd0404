// Deflating a member on a worker thread while it is written, and the libzip source that
// passes the deflated bytes on unchanged.
#include "kelvane/ods/odsdeflate.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>

namespace kelvane {

namespace {

// Input chunks in existence at most: the markup waiting for compression stays at a couple
// of MiB.
constexpr int kMaxChunks = 8;
// The deflated bytes grow in pieces of this size; a piece is never copied.
constexpr std::size_t kOutputChunkSize = std::size_t{256} << 10;

// zlib's default level with the default window and memory use; raw deflate, since the
// ZIP entry carries neither a zlib header nor an Adler checksum.
constexpr int kDeflateLevel = Z_DEFAULT_COMPRESSION;
// A negative window size is how zlib is asked for raw output; the magnitude still selects the full
// window.
constexpr int kRawWindowBits = -MAX_WBITS;
constexpr int kMemLevel = 8;

// What the entry needs to be extracted: deflate, version 2.0; bits 1 and 2 of the general
// purpose flags stay 0, the mark of normal compression.
constexpr zip_uint8_t kDeflateVersionNeeded = 20;
constexpr zip_uint16_t kLevelFlagsMask = 0x0006;

}  // namespace

TKDeflateStream::TKDeflateStream() {
  zip_error_init(&sourceError_);
  free_.reserve(kMaxChunks);
  // zlib_ is value-initialised, so its null allocator hooks select zlib's own allocator, and
  // avail_out starts at 0, which makes the first Deflate call allocate an output piece.
  const int result = deflateInit2(&zlib_, kDeflateLevel, Z_DEFLATED, kRawWindowBits, kMemLevel,
                                  Z_DEFAULT_STRATEGY);
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  if (result != Z_OK) throw std::runtime_error("Cannot start deflate compression");
  crc_ = crc32(0L, Z_NULL, 0);
}

TKDeflateStream::~TKDeflateStream() {
  // A worker is still joinable here only if Finish did not join it. It has to end before
  // deflateEnd, because it may be inside deflate on the same zlib_ state.
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  deflateEnd(&zlib_);
  zip_error_fini(&sourceError_);
}

// Fills chunks and submits each one the moment it is full. With 262000 bytes held, a write of 500
// copies 144 to reach 262144, submits, then acquires another chunk for the remaining 356.
std::size_t TKDeflateStream::Write(const void* buffer, std::size_t count) {
  const Bytef* bytes = static_cast<const Bytef*>(buffer);
  std::size_t left = count;
  while (left > 0) {
    if (!filling_) Acquire();
    const std::size_t part = std::min(left, kChunkSize - filled_);
    std::memcpy(filling_.get() + filled_, bytes, part);
    filled_ += part;
    bytes += part;
    left -= part;
    if (filled_ == kChunkSize) Submit();
  }
  return count;
}

// Limits memory by blocking the writer: once eight chunks exist and none is free, it waits until
// Run returns one. A failed worker returns no more chunks, so failure_ must also end the wait.
void TKDeflateStream::Acquire() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock,
                  [this] { return failure_ || !free_.empty() || chunksCreated_ < kMaxChunks; });
    if (failure_) std::rethrow_exception(failure_);
    if (!free_.empty()) {
      filling_ = std::move(free_.back());
      free_.pop_back();
      return;
    }
  }
  // Allocation happens outside the lock, and the count rises only after it succeeds. The counter
  // needs no lock because only the writing thread changes it.
  filling_ = std::make_unique_for_overwrite<Bytef[]>(kChunkSize);
  ++chunksCreated_;
}

void TKDeflateStream::Submit() {
  // The checksum is taken here, on the writing thread, which has time to spare beside
  // the compression.
  crc_ = crc32(crc_, filling_.get(), static_cast<uInt>(filled_));
  size_ += filled_;
  // The thread may start before anything is queued; it then simply waits in Run for the push
  // below.
  if (!worker_.joinable()) worker_ = std::thread(&TKDeflateStream::Run, this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The move leaves filling_ null, which is what makes the next Write call Acquire.
    queue_.push_back({std::move(filling_), filled_});
  }
  filled_ = 0;
  changed_.notify_all();
}

// Takes chunks in order, deflates each without holding the lock so the writer can go on queueing,
// and recycles the buffer. Exceptions are stored for the writing thread, since one leaving a
// thread function would terminate the program.
void TKDeflateStream::Run() {
  try {
    for (;;) {
      TKPending next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return cancelled_ || inputDone_ || !queue_.empty(); });
        // Cancellation is tested before the queue, so waiting chunks are dropped. Past this test,
        // an empty queue can only mean inputDone_ is set, so input queued before the end is still
        // compressed.
        if (cancelled_) return;
        if (queue_.empty()) break;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      Deflate(next.bytes.get(), next.size, Z_NO_FLUSH);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(next.bytes));  // never reallocates: reserved for all
      }
      changed_.notify_all();
    }
    Deflate(nullptr, 0, Z_FINISH);
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
    }
    changed_.notify_all();
  }
}

// Output position persists in zlib_ between calls, so successive chunks form one continuous stream
// across the pieces.
void TKDeflateStream::Deflate(const Bytef* bytes, std::size_t size, int flush) {
  zlib_.next_in = const_cast<Bytef*>(bytes);  // zlib's interface; it only reads them
  zlib_.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  do {
    if (zlib_.avail_out == 0) {
      output_.push_back(std::make_unique_for_overwrite<Bytef[]>(kOutputChunkSize));
      zlib_.next_out = output_.back().get();
      zlib_.avail_out = static_cast<uInt>(kOutputChunkSize);
    }
    result = deflate(&zlib_, flush);
    // Z_BUF_ERROR is deliberately not an error: if a piece was filled exactly and nothing was
    // pending, the extra call makes no progress, leaves avail_out nonzero and ends the loop. While
    // finishing, the loop runs until Z_STREAM_END instead.
    if (result == Z_STREAM_ERROR) throw std::runtime_error("Deflate compression failed");
  } while (flush == Z_FINISH ? result != Z_STREAM_END : zlib_.avail_out == 0);
}

void TKDeflateStream::Finish() {
  if (!worker_.joinable()) {
    // Everything fits the first chunk: no worker is worth starting.
    if (filled_ > 0) {
      crc_ = crc32(crc_, filling_.get(), static_cast<uInt>(filled_));
      size_ += filled_;
      Deflate(filling_.get(), filled_, Z_NO_FLUSH);
    }
    // This also runs for an empty member, which still needs a valid, terminated deflate stream.
    Deflate(nullptr, 0, Z_FINISH);
    filling_.reset();
    filled_ = 0;
    return;
  }
  // The partial chunk must be queued before inputDone_ is set, or the worker could finish the
  // stream without it.
  if (filled_ > 0) Submit();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inputDone_ = true;
  }
  changed_.notify_all();
  worker_.join();
  filling_.reset();
  queue_.clear();
  free_.clear();
  // After the join, failure_ can be read without the lock.
  if (failure_) std::rethrow_exception(failure_);
}

// Only the last piece can be partly filled. Three pieces with 100000 bytes unused in the last give
// 2 * 262144 + 162144 = 686432.
uint64_t TKDeflateStream::CompressedSize() const {
  if (output_.empty()) return 0;
  return (output_.size() - 1) * uint64_t{kOutputChunkSize} + (kOutputChunkSize - zlib_.avail_out);
}

// Copies across piece boundaries: at position 262100, a request for 1000 takes 44 bytes from piece
// 0 and 956 from piece 1, if that many remain. At the end it returns 0, which libzip reads as end
// of data.
std::size_t TKDeflateStream::ReadCompressed(void* out, std::size_t count) {
  Bytef* target = static_cast<Bytef*>(out);
  const uint64_t total = CompressedSize();
  std::size_t copied = 0;
  while (copied < count && readPosition_ < total) {
    const std::size_t chunk = static_cast<std::size_t>(readPosition_ / kOutputChunkSize);
    const std::size_t offset = static_cast<std::size_t>(readPosition_ % kOutputChunkSize);
    const std::size_t part = static_cast<std::size_t>(
        std::min<uint64_t>({count - copied, kOutputChunkSize - offset, total - readPosition_}));
    std::memcpy(target + copied, output_[chunk].get() + offset, part);
    copied += part;
    readPosition_ += part;
  }
  return copied;
}

zip_source_t* TKDeflateStream::Source(zip_t* archive) {
  return zip_source_function(archive, &TKDeflateStream::SourceCallback, this);
}

zip_int64_t TKDeflateStream::SourceCallback(void* userdata, void* data, zip_uint64_t length,
                                            zip_source_cmd_t command) {
  TKDeflateStream& stream = *static_cast<TKDeflateStream*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // Rewinding on open lets the source be read again from the start.
      stream.readPosition_ = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return static_cast<zip_int64_t>(
          stream.ReadCompressed(data, static_cast<std::size_t>(length)));
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) break;
      zip_stat_t* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
      // Size and checksum describe the uncompressed member, while comp_size counts what the read
      // command delivers.
      stat->size = stream.Size();
      stat->comp_size = stream.CompressedSize();
      stat->crc = stream.Crc();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->encryption_method = ZIP_EM_NONE;
      stat->mtime = std::time(nullptr);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
      if (length < sizeof(zip_file_attributes_t)) break;
      zip_file_attributes_t* attributes = static_cast<zip_file_attributes_t*>(data);
      attributes->valid |=
          ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
      attributes->version_needed = kDeflateVersionNeeded;
      attributes->general_purpose_bit_flags = 0;
      // The mask marks which flag bits the zero above applies to: 0x0006 covers bits 1 and 2 and
      // leaves the others to libzip.
      attributes->general_purpose_bit_mask = kLevelFlagsMask;
      return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&stream.sourceError_, data, length);
    case ZIP_SOURCE_SUPPORTS:
      // The -1 ends the variable argument list. Seeking is not offered, so the data is read
      // sequentially.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
      zip_error_set(&stream.sourceError_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
  // Reached only through the breaks above, when the buffer is too small for the requested
  // structure. The stored error is fetched through ZIP_SOURCE_ERROR.
  zip_error_set(&stream.sourceError_, ZIP_ER_INVAL, 0);
  return -1;
}

}  // namespace kelvane
