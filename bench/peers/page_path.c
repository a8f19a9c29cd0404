/* The system's own cost of taking in output, without any XML: BYTES written in the pieces a
 * save hands over, once into fresh anonymous memory (a mapping whose pages are asked for
 * 256 KiB ahead of the writes, as a large TMemoryStream does) and once into a new file in
 * FOLDER (write calls of 64 KiB, as the file stream's buffer makes them; the file is removed
 * afterwards). The ratio of the two rates is the most a save into memory can keep of a save
 * to a file when both spend the same time making the bytes.
 *
 * Usage: page_path BYTES FOLDER
 * Prints: memory_mb_s=R file_mb_s=R */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum { kPiece = 4096, kFilePiece = 65536, kAhead = 256 << 10 };

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int into_memory(size_t bytes, const char* piece, double* seconds) {
  const double start = now();
  char* memory = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  size_t populated = 0;
  for (size_t at = 0; at < bytes; at += kPiece) {
    const size_t count = bytes - at < kPiece ? bytes - at : kPiece;
    if (at + count > populated) {
      size_t end = at + count + kAhead;
      if (end > bytes) end = bytes;
      size_t first = populated & ~(size_t)4095, last = end & ~(size_t)4095;
      if (last > first) (void)madvise(memory + first, last - first, MADV_POPULATE_WRITE);
      populated = end;
    }
    memcpy(memory + at, piece, count);
  }
  *seconds = now() - start;
  munmap(memory, bytes);
  return 0;
}

static int into_file(size_t bytes, const char* folder, const char* piece, double* seconds) {
  char path[4096];
  snprintf(path, sizeof path, "%s/page_path.bin", folder);
  const double start = now();
  const int file = open(path, O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (file < 0) return 1;
  int failed = 0;
  for (size_t at = 0; at < bytes && !failed; at += kFilePiece) {
    const size_t count = bytes - at < kFilePiece ? bytes - at : kFilePiece;
    failed = write(file, piece, count) != (ssize_t)count;
  }
  failed |= close(file) != 0;
  *seconds = now() - start;
  unlink(path);
  return failed;
}

int main(int argc, char** argv) {
  if (argc != 3 || atoll(argv[1]) <= 0) {
    fprintf(stderr, "usage: page_path BYTES FOLDER\n");
    return 2;
  }
  const size_t bytes = (size_t)atoll(argv[1]);
  static char piece[kFilePiece];
  memset(piece, 'x', sizeof piece);
  double memory = 0, file = 0;
  if (into_memory(bytes, piece, &memory) || into_file(bytes, argv[2], piece, &file)) {
    perror("page_path");
    return 1;
  }
  printf("memory_mb_s=%.1f file_mb_s=%.1f\n", bytes / memory / 1e6, bytes / file / 1e6);
  return 0;
}
