// A package member deflated while it is written, and handed to libzip already compressed.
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

namespace kelvane {

// Collects a member in fixed-size chunks. Once a first chunk is full, a worker thread
// deflates the chunks as they come (raw deflate at zlib's default level), so generating
// the markup and compressing it overlap; at most a few chunks wait, and only the
// compressed bytes are kept. A member that fits one chunk is deflated by Finish on the
// caller's thread without a worker.
//
// Write and Finish rethrow a failure of the worker. Destroying the stream before Finish
// (a writer that threw midway) stops the worker and waits for it.
class TKDeflateStream : public TStream {
 public:
  // The size of the pieces handed to the worker.
  static constexpr std::size_t kChunkSize = std::size_t{256} << 10;

  TKDeflateStream();
  TKDeflateStream(const TKDeflateStream&) = delete;
  TKDeflateStream& operator=(const TKDeflateStream&) = delete;
  ~TKDeflateStream() override;

  std::size_t Write(const void* buffer, std::size_t count) override;
  // Deflates what is left and ends the deflate stream. Call once, after the last Write.
  void Finish();

  // After Finish: the member's size, its CRC-32 and the size of its deflated bytes.
  uint64_t Size() const { return size_; }
  uint32_t Crc() const { return static_cast<uint32_t>(crc_); }
  uint64_t CompressedSize() const;

  // After Finish: a libzip source that yields the deflated bytes as they are, for an
  // entry whose compression is deflate (libzip copies them without recompressing). The
  // stream must outlive the archive; the source holds no resources of its own.
  zip_source_t* Source(zip_t* archive);

 private:
  using TKChunk = std::unique_ptr<Bytef[]>;
  struct TKPending {
    TKChunk bytes;
    std::size_t size;
  };

  // Waits for a free chunk (or creates one while fewer than the limit exist).
  void Acquire();
  // Hands the chunk being filled to the worker, starting it on first use.
  void Submit();
  void Run();
  // Deflates size bytes (none with Z_FINISH) into the output chunks.
  void Deflate(const Bytef* bytes, std::size_t size, int flush);
  std::size_t ReadCompressed(void* out, std::size_t count);
  static zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length,
                                    zip_source_cmd_t command);

  // Touched by the caller's thread only (and by the worker's owner after joining).
  TKChunk filling_;
  std::size_t filled_ = 0;
  uint64_t size_ = 0;
  uLong crc_ = 0;
  int chunksCreated_ = 0;
  uint64_t readPosition_ = 0;
  zip_error_t sourceError_;

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TKPending> queue_;
  std::vector<TKChunk> free_;
  bool inputDone_ = false;
  bool cancelled_ = false;
  std::exception_ptr failure_;

  // Touched by the worker while it runs, by the caller's thread before it starts and
  // after it has been joined.
  z_stream zlib_{};
  std::vector<TKChunk> output_;

  std::thread worker_;
};

}  // namespace kelvane
