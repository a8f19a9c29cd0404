// Counting, and failing on purpose, the allocations of the model tests (operator new is
// replaced in allocations.cpp).
#pragma once

#include <cstdint>

namespace kelvane::test {

/// Allocations made through operator new so far.
int64_t Allocations();
/// From now on the allocation after count more fails with std::bad_alloc; -1 ends that.
void FailAfter(int64_t count);

}  // namespace kelvane::test
