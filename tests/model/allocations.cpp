/*
 * Each new checks the limit, counts, then calls malloc; both deletes end in free.
 */
#include "tests/model/allocations.h"

#include <cstdlib>
#include <new>

namespace {

int64_t made = 0;
int64_t failAt = -1;  // the count at which an allocation fails; -1: none

}  // namespace

namespace kelvane::test {

int64_t Allocations() {
  return made;
}

void FailAfter(int64_t count) {
  // With made at 10, a count of 2 lets two more through, then each further one fails.
  failAt = count < 0 ? -1 : made + count;
}

}  // namespace kelvane::test

void* operator new(std::size_t size) {
  if (failAt >= 0 && made >= failAt) throw std::bad_alloc();
  ++made;
  // malloc(0) may return null, which would look like exhausted memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
