/* Times one single-threaded raw deflate (the ZIP method 8 stream) of one whole file, read
 * into memory first: only the compression is timed. By default zlib at its default level;
 * "zlib LEVEL" or "libdeflate LEVEL" choose the compressor (libdeflate compresses whole
 * buffers only, which is how it is timed here).
 *
 * Usage: deflate_time FILE [zlib|libdeflate LEVEL]
 * Prints: wall_seconds cpu_seconds input_bytes compressed_bytes */
#include <libdeflate.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

static double seconds(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* libdeflate's whole-buffer raw deflate at level; 0 on success. */
static int time_libdeflate(const unsigned char* input, size_t size, int level) {
  struct libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (!compressor) {
    fprintf(stderr, "libdeflate: no compressor for level %d\n", level);
    return 1;
  }
  size_t bound = libdeflate_deflate_compress_bound(compressor, size);
  unsigned char* output = malloc(bound);
  if (!output) return 1;
  double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
  size_t compressed = libdeflate_deflate_compress(compressor, input, size, output, bound);
  wall = seconds(CLOCK_MONOTONIC) - wall;
  cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  libdeflate_free_compressor(compressor);
  free(output);
  if (compressed == 0) {
    fprintf(stderr, "libdeflate failed\n");
    return 1;
  }
  printf("%.6f %.6f %zu %zu\n", wall, cpu, size, compressed);
  return 0;
}

int main(int argc, char** argv) {
  int level = Z_DEFAULT_COMPRESSION;
  int use_libdeflate = 0;
  if (argc == 4 && (strcmp(argv[2], "zlib") == 0 || strcmp(argv[2], "libdeflate") == 0)) {
    use_libdeflate = strcmp(argv[2], "libdeflate") == 0;
    level = atoi(argv[3]);
  } else if (argc != 2) {
    fprintf(stderr, "usage: deflate_time FILE [zlib|libdeflate LEVEL]\n");
    return 64;
  }
  FILE* in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 2;
  }
  fseek(in, 0, SEEK_END);
  long size = ftell(in);
  fseek(in, 0, SEEK_SET);
  unsigned char* input = malloc(size > 0 ? (size_t)size : 1);
  if (!input || fread(input, 1, (size_t)size, in) != (size_t)size) {
    fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 2;
  }
  fclose(in);
  if (use_libdeflate) {
    int failed = time_libdeflate(input, (size_t)size, level);
    free(input);
    return failed;
  }

  z_stream stream = {0};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    fprintf(stderr, "deflateInit2 failed\n");
    return 1;
  }
  /* Compress into a 256 KiB window that is reused, as a streaming writer would. */
  enum { kChunk = 256 * 1024 };
  unsigned char* output = malloc(kChunk);
  unsigned long long compressed = 0;
  double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
  stream.next_in = input;
  stream.avail_in = (uInt)size;
  int status;
  do {
    stream.next_out = output;
    stream.avail_out = kChunk;
    status = deflate(&stream, Z_FINISH);
    compressed += kChunk - stream.avail_out;
  } while (status == Z_OK || status == Z_BUF_ERROR);
  wall = seconds(CLOCK_MONOTONIC) - wall;
  cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) {
    fprintf(stderr, "deflate failed: %d\n", status);
    return 1;
  }
  printf("%.6f %.6f %ld %llu\n", wall, cpu, size, compressed);
  free(output);
  free(input);
  return 0;
}
