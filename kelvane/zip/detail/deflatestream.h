// A package entry deflated while it is written, and handed to libzip already compressed.
#pragma once

#include <zip.h>
#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kelvane/toolkit/streams.h"
#include "kelvane/toolkit/threads.h"

namespace kelvane {

class TKDeflater;

// Collects an entry in fixed-size blocks. Once a first block is full, worker threads
// deflate the blocks as they come (raw deflate with libdeflate), so generating the markup
// and compressing it overlap, and on a machine with cores to spare several blocks are
// compressed at once. Each block is deflated on its own and ends on a byte boundary (the
// last one ends the stream), so the blocks' outputs in order form one deflate stream; no
// back reference crosses a block, which costs about 2% of the size. At most a few
// blocks wait; only the compressed bytes are kept. A member that fits one block is
// deflated by Finish on the caller's thread without a worker, and with no workers allowed
// every block is deflated there as it fills. The blocks, and so the bytes, are the same
// for any number of workers. Each block's checksum is taken where it is deflated and the
// checksums are combined at the end, so the writing thread does no per-byte work beyond
// copying. Once more than kHeldLimit deflated bytes wait for the archive, the finished ones
// move to an unnamed temporary file (in TMPDIR, else /tmp), so a large member costs a few
// MiB of memory whatever its size; without such a file they simply stay in memory.
//
// Write and Finish rethrow a failure of a worker. Destroying the stream before Finish (a
// writer that threw midway) stops the workers and waits for them.
class TKDeflateStream : public TStream {
 public:
  // The size of the blocks handed to the workers.
  static constexpr std::size_t kBlockSize = std::size_t{512} << 10;
  // The deflated bytes kept in memory before finished blocks move to the temporary file.
  static constexpr std::size_t kHeldLimit = std::size_t{2} << 20;

  // Uses at most `workers` threads beside the caller's (EffectiveSaveThreads by default).
  explicit TKDeflateStream(unsigned workers = EffectiveSaveThreads());
  TKDeflateStream(const TKDeflateStream&) = delete;
  TKDeflateStream& operator=(const TKDeflateStream&) = delete;
  ~TKDeflateStream() override;

  std::size_t Write(const void* buffer, std::size_t count) override;
  // A stream whose bytes take their place here, after what was written so far and before
  // what is written from now on: for a part whose contents are known only later (ODS
  // automatic styles after the rows of a streamed sheet). It is deflated on the caller's
  // thread as its own run of blocks, ending on a byte boundary, and like every block
  // refers to nothing before or after it. Valid until
  // Finish, which finishes it too; write it before then.
  TStream& Insert();
  // Deflates what is left and ends the deflate stream. Call once, after the last Write.
  void Finish();

  // After Finish: the member's size, its CRC-32 and the size of its deflated bytes.
  uint64_t Size() const { return size_; }
  uint32_t Crc() const { return crc_; }
  uint64_t CompressedSize() const { return compressedSize_; }

  // After Finish: a libzip source that yields the deflated bytes as they are, for an
  // entry whose compression is deflate (libzip copies them without recompressing). The
  // stream must outlive the archive; the source holds no resources of its own.
  zip_source_t* Source(zip_t* archive);
  // After Finish: the deflated bytes read in order from the start (after Rewind), for an
  // entry that transforms them further; -1 when the temporary file cannot be read.
  void Rewind() {
    readBlock_ = 0;
    readOffset_ = 0;
  }
  std::size_t Read(void* out, std::size_t count) { return ReadCompressed(out, count); }

 private:
  using TKBytes = std::unique_ptr<Bytef[]>;
  struct TKBlock {
    TKBytes input;  // kBlockSize bytes
    std::size_t size = 0;
    std::size_t index = 0;
    bool last = false;
    bool final = false;  // its deflate block ends the deflate stream
  };
  struct TKDeflated {
    TKBytes bytes;  // null once the block is in the temporary file, at spillOffset
    uint64_t spillOffset = 0;
    bool done = false;
    std::size_t size = 0;
    uint32_t inputCrc = 0;  // of the block's input
    std::size_t inputSize = 0;
  };

  // Waits for a free block (or creates one while fewer than the limit exist).
  void Acquire();
  // Hands the block being filled to the workers, starting them on first use.
  void Submit(bool last);
  void Run();
  // Deflates block into its slot of deflated_, with the checksum of its input.
  static TKDeflated DeflateBlock(TKDeflater& deflater, const TKBlock& block);
  // Moves the finished blocks that follow the last moved one to the temporary file, when
  // more than kHeldLimit bytes are held.
  void SpillFinished();
  std::size_t ReadCompressed(void* out, std::size_t count);
  static zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length,
                                    zip_source_cmd_t command);

  // Touched by the caller's thread only.
  unsigned workerLimit_;
  // The inserted streams, each before the block of its index; an inserted stream's last
  // block does not end the deflate stream.
  std::vector<std::pair<std::size_t, std::unique_ptr<TKDeflateStream>>> inserts_;
  bool endsStream_ = true;
  // The temporary file of finished blocks: -1 before it is needed, and for good once it
  // could not be made or written (the blocks then stay in memory).
  int spillFile_ = -1;
  bool spillFailed_ = false;
  uint64_t spillSize_ = 0;
  std::size_t spillNext_ = 0;             // the first block not yet moved
  std::size_t heldBytes_ = 0;             // deflated bytes counted since the last move
  std::unique_ptr<TKDeflater> deflater_;  // the caller's, for blocks deflated inline
  std::unique_ptr<TKBlock> filling_;
  std::size_t blockCount_ = 0;
  std::size_t blocksCreated_ = 0;
  uint64_t size_ = 0;
  uint32_t crc_ = 0;
  std::vector<std::thread> workers_;
  // After Finish: the reading position of the libzip source.
  uint64_t compressedSize_ = 0;
  std::size_t readBlock_ = 0;
  std::size_t readOffset_ = 0;
  zip_error_t sourceError_;

  // Shared with the workers, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<TKBlock>> queue_;
  std::vector<std::unique_ptr<TKBlock>> free_;
  std::vector<TKDeflated> deflated_;  // by block index
  bool inputDone_ = false;
  bool cancelled_ = false;
  std::exception_ptr failure_;
};

}  // namespace kelvane
