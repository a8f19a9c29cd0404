// Deflating an entry on worker threads while it is written, and the libzip source that
// passes the deflated bytes on unchanged.
#include "kelvane/zip/detail/deflatestream.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <string>

#include "kelvane/toolkit/errors.h"
#include "kelvane/zip/detail/deflateblocks.h"

namespace kelvane {

namespace {

// Blocks in existence at most per worker (one being compressed, one waiting), plus the
// one being filled: the markup waiting for compression stays at a few MiB.
constexpr std::size_t kBlocksPerWorker = 2;

// libdeflate's level 7: the fastest of its levels whose output stays within 5% of zlib's
// default level (on markup it is a few per cent smaller and takes about 80% of the time;
// level 6 is faster still but 9% larger).
constexpr int kDeflateLevel = 7;

// What the entry needs to be extracted: deflate, version 2.0; bits 1 and 2 of the general
// purpose flags stay 0, the mark of normal compression.
constexpr zip_uint8_t kDeflateVersionNeeded = 20;
constexpr zip_uint16_t kLevelFlagsMask = 0x0006;

// An unnamed file for deflated blocks, gone with its descriptor; -1 when none can be made.
int OpenSpillFile() {
  const char* folder = std::getenv("TMPDIR");
  const std::string base = folder != nullptr && *folder != '\0' ? folder : "/tmp";
#ifdef O_TMPFILE
  // This open fails on file systems without unnamed files, so a failure falls through to the named
  // file below.
  const int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = base + "/.kelvane-deflate-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  // Once unlinked, the file lives only as long as its descriptor, so no path needs cleaning up
  // later, even after a crash.
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// pwrite may take fewer bytes than asked: of 100 bytes at offset 0 it may write 60, and the next
// pass writes 40 at offset 60. An interrupted call is repeated; any other error, or no progress,
// gives false.
bool WriteAllAt(int fd, const Bytef* bytes, std::size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

// The counterpart of WriteAllAt. A result of 0 means the file ended before size bytes were read,
// which counts as failure.
bool ReadAllAt(int fd, Bytef* bytes, std::size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t read = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    bytes += read;
    size -= static_cast<std::size_t>(read);
    offset += static_cast<uint64_t>(read);
  }
  return true;
}

}  // namespace

// One compressor, used for every block. Each block is deflated as a whole buffer into a
// complete deflate stream; all but the stream's last block are then made to continue (see
// TKDeflateWalker::Continue), so that the blocks in order form one stream.
class TKDeflater {
 public:
  TKDeflater() : compressor_(libdeflate_alloc_compressor(kDeflateLevel)) {
    if (compressor_ == nullptr) throw std::bad_alloc();
  }
  TKDeflater(const TKDeflater&) = delete;
  TKDeflater& operator=(const TKDeflater&) = delete;
  ~TKDeflater() { libdeflate_free_compressor(compressor_); }

  // Deflates size bytes, to the end of the deflate stream when last, else up to a byte
  // boundary. Returns the deflated bytes in a buffer of their exact size.
  std::unique_ptr<Bytef[]> Deflate(const Bytef* bytes, std::size_t size, bool last,
                                   std::size_t& deflatedSize) {
    const std::size_t capacity =
        libdeflate_deflate_compress_bound(compressor_, size) + kDeflateContinueExtra;
    if (capacity > scratchCapacity_) {
      scratch_ = std::make_unique_for_overwrite<Bytef[]>(capacity);
      scratchCapacity_ = capacity;
    }
    std::size_t produced =
        libdeflate_deflate_compress(compressor_, bytes, size, scratch_.get(), capacity);
    if (produced == 0) throw EKelvaneError("Deflate compression failed");
    if (!last) {
      const std::optional<std::size_t> continued = walker_.Continue(scratch_.get(), produced);
      if (!continued) throw EKelvaneError("Deflate compression failed");
      produced = *continued;
    }
    std::unique_ptr<Bytef[]> deflated = std::make_unique_for_overwrite<Bytef[]>(produced);
    std::memcpy(deflated.get(), scratch_.get(), produced);
    deflatedSize = produced;
    return deflated;
  }

 private:
  libdeflate_compressor* compressor_;
  TKDeflateWalker walker_;
  std::unique_ptr<Bytef[]> scratch_;
  std::size_t scratchCapacity_ = 0;
};

TKDeflateStream::TKDeflateStream(unsigned workers) : workerLimit_(workers) {
  zip_error_init(&sourceError_);
}

TKDeflateStream::~TKDeflateStream() {
  {
    // Setting the flag under the mutex keeps a worker from testing its wait condition just before
    // the change and then sleeping through the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  // A worker finishes the block it is compressing before it sees the flag. The joins must come
  // before the members go away, since workers use them; after a successful Finish the list is
  // empty.
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  if (spillFile_ >= 0) ::close(spillFile_);
  zip_error_fini(&sourceError_);
}

// Copies into the current block and submits it the moment it is full. Writing 700 KiB to a new
// stream submits one block of 512 KiB and leaves 188 KiB in the next.
std::size_t TKDeflateStream::Write(const void* buffer, std::size_t count) {
  const Bytef* bytes = static_cast<const Bytef*>(buffer);
  std::size_t left = count;
  while (left > 0) {
    if (!filling_) Acquire();
    const std::size_t part = std::min(left, kBlockSize - filling_->size);
    std::memcpy(filling_->input.get() + filling_->size, bytes, part);
    filling_->size += part;
    bytes += part;
    left -= part;
    if (filling_->size == kBlockSize) Submit(false);
  }
  return count;
}

void TKDeflateStream::Acquire() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
      return failure_ || !free_.empty() ||
             blocksCreated_ < kBlocksPerWorker * std::max<std::size_t>(workers_.size(), 1) + 1;
    });
    if (failure_) std::rethrow_exception(failure_);
    if (!free_.empty()) {
      filling_ = std::move(free_.back());
      free_.pop_back();
      filling_->size = 0;
      return;
    }
  }
  auto block = std::make_unique<TKBlock>();
  block->input = std::make_unique_for_overwrite<Bytef[]>(kBlockSize);
  filling_ = std::move(block);
  ++blocksCreated_;
}

TStream& TKDeflateStream::Insert() {
  // What was written so far ends on a byte boundary, and nothing after refers to it.
  if (filling_ && filling_->size > 0) Submit(false);
  auto inserted = std::make_unique<TKDeflateStream>(0);
  inserted->endsStream_ = false;
  inserted->spillFailed_ = true;  // small, and merged into this stream's blocks at the end
  TStream& stream = *inserted;
  inserts_.emplace_back(blockCount_, std::move(inserted));
  return stream;
}

void TKDeflateStream::Submit(bool last) {
  if (!filling_) Acquire();
  TKBlock& block = *filling_;
  size_ += block.size;
  block.index = blockCount_++;
  block.last = last;
  block.final = last && endsStream_;
  if (workers_.empty() && (workerLimit_ == 0 || last)) {
    // No worker may run, or none is worth starting for a member of one block.
    if (!deflater_) deflater_ = std::make_unique<TKDeflater>();
    deflated_.push_back(DeflateBlock(*deflater_, block));
    heldBytes_ += deflated_.back().size;
    block.size = 0;
    SpillFinished();
    return;
  }
  if (workers_.empty()) {
    workers_.reserve(workerLimit_);
    for (unsigned i = 0; i < workerLimit_; ++i)
      workers_.emplace_back(&TKDeflateStream::Run, this);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deflated_.emplace_back();
    queue_.push_back(std::move(filling_));
  }
  changed_.notify_all();
  SpillFinished();
}

void TKDeflateStream::SpillFinished() {
  if (spillFailed_) return;
  // The finished blocks in order from the first not yet moved; their bytes leave the shared
  // list under the lock and are written without it.
  std::vector<std::pair<std::size_t, TKBytes>> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (heldBytes_ <= kHeldLimit) return;
    // Stops at the first unfinished block: with 0, 1 and 3 done but 2 still running, 0 and 1 move
    // and 3 stays in memory until 2 is done.
    for (; spillNext_ < deflated_.size() && deflated_[spillNext_].done; ++spillNext_) {
      heldBytes_ -= deflated_[spillNext_].size;
      finished.emplace_back(spillNext_, std::move(deflated_[spillNext_].bytes));
    }
  }
  if (spillFile_ < 0 && !finished.empty()) spillFile_ = OpenSpillFile();
  for (auto& [index, bytes] : finished) {
    // The reference holds without the lock because only this thread adds slots, and workers assign
    // to other ones.
    TKDeflated& block = deflated_[index];  // no worker touches a finished block
    if (!spillFailed_ && spillFile_ >= 0 &&
        WriteAllAt(spillFile_, bytes.get(), block.size, spillSize_)) {
      // The offset is recorded and the file's end advanced only after a complete write, so a
      // partly written block is never referred to.
      block.spillOffset = spillSize_;
      spillSize_ += block.size;
    } else {
      // Kept in memory: no file, or it is full.
      spillFailed_ = true;
      block.bytes = std::move(bytes);
    }
  }
}

TKDeflateStream::TKDeflated TKDeflateStream::DeflateBlock(TKDeflater& deflater,
                                                          const TKBlock& block) {
  TKDeflated deflated;
  deflated.bytes = deflater.Deflate(block.input.get(), block.size, block.final, deflated.size);
  deflated.inputCrc = libdeflate_crc32(0, block.input.get(), block.size);
  deflated.inputSize = block.size;
  deflated.done = true;
  return deflated;
}

// Each worker owns one compressor for its whole life. It is built inside the try, so a failure to
// start it is recorded like one during compression.
void TKDeflateStream::Run() {
  try {
    TKDeflater deflater;
    for (;;) {
      std::unique_ptr<TKBlock> block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock,
                      [this] { return cancelled_ || failure_ || inputDone_ || !queue_.empty(); });
        // After inputDone_ the workers go on until the queue is empty, whereas cancellation or a
        // failure abandons the blocks still queued.
        if (cancelled_ || failure_ || queue_.empty()) return;
        block = std::move(queue_.front());
        queue_.pop_front();
      }
      TKDeflated deflated = DeflateBlock(deflater, *block);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        heldBytes_ += deflated.size;
        // The index must be read before the next statement gives the block away to the free list.
        deflated_[block->index] = std::move(deflated);
        free_.push_back(std::move(block));
      }
      changed_.notify_all();
    }
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Keeps the first failure for the writing thread to rethrow; an exception leaving a thread's
      // function would end the program.
      if (!failure_) failure_ = std::current_exception();
    }
    changed_.notify_all();
  }
}

void TKDeflateStream::Finish() {
  Submit(true);
  if (!workers_.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      inputDone_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
      worker.join();
    workers_.clear();
    if (failure_) std::rethrow_exception(failure_);
  }
  filling_.reset();
  deflater_.reset();
  queue_.clear();
  free_.clear();
  // The inserted streams' blocks take their places.
  if (!inserts_.empty()) {
    std::vector<TKDeflated> merged;
    std::size_t next = 0;
    for (auto& [before, inserted] : inserts_) {
      inserted->Finish();
      for (; next < before && next < deflated_.size(); ++next)
        merged.push_back(std::move(deflated_[next]));
      for (TKDeflated& block : inserted->deflated_)
        merged.push_back(std::move(block));
      size_ += inserted->Size();
    }
    for (; next < deflated_.size(); ++next)
      merged.push_back(std::move(deflated_[next]));
    deflated_ = std::move(merged);
    inserts_.clear();
  }
  compressedSize_ = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (const TKDeflated& deflated : deflated_) {
    compressedSize_ += deflated.size;
    crc = crc32_combine(crc, deflated.inputCrc, static_cast<z_off_t>(deflated.inputSize));
  }
  crc_ = static_cast<uint32_t>(crc);
}

// Continues across block boundaries: with blocks of 100 and 50 bytes, a request for 120 takes 100
// and then 20, leaving the position at offset 20 of the second. Returns 0 once all blocks are
// read.
std::size_t TKDeflateStream::ReadCompressed(void* out, std::size_t count) {
  Bytef* target = static_cast<Bytef*>(out);
  std::size_t copied = 0;
  while (copied < count && readBlock_ < deflated_.size()) {
    const TKDeflated& block = deflated_[readBlock_];
    const std::size_t part = std::min(count - copied, block.size - readOffset_);
    if (part > 0 && block.bytes) {
      std::memcpy(target + copied, block.bytes.get() + readOffset_, part);
    } else if (part > 0 &&
               !ReadAllAt(spillFile_, target + copied, part, block.spillOffset + readOffset_)) {
      zip_error_set(&sourceError_, ZIP_ER_READ, errno);
      return static_cast<std::size_t>(-1);
    }
    copied += part;
    readOffset_ += part;
    if (readOffset_ == block.size) {
      ++readBlock_;
      readOffset_ = 0;
    }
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
      // Opening rewinds to the first block; reading leaves the blocks in place, so the source can
      // be read again.
      stream.readBlock_ = 0;
      stream.readOffset_ = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::size_t read = stream.ReadCompressed(data, static_cast<std::size_t>(length));
      return read == static_cast<std::size_t>(-1) ? -1 : static_cast<zip_int64_t>(read);
    }
    // Nothing is released here, because the stream belongs to its creator and not to the archive.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      // A buffer too small for the structure leaves the switch and is reported as ZIP_ER_INVAL at
      // the end.
      if (length < sizeof(zip_stat_t)) break;
      zip_stat_t* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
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
      // The mask names the bits this source decides, so with the zero above both level bits are
      // set to 0 and the others are left to libzip.
      attributes->general_purpose_bit_mask = kLevelFlagsMask;
      return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&stream.sourceError_, data, length);
    case ZIP_SOURCE_SUPPORTS:
      // The list ends with -1. Seeking is not among the commands, so libzip can only read the
      // source from start to end.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
      zip_error_set(&stream.sourceError_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
  zip_error_set(&stream.sourceError_, ZIP_ER_INVAL, 0);
  return -1;
}

}  // namespace kelvane
