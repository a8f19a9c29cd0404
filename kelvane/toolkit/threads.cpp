// The worker-thread setting of the savers and the CPUs of the affinity mask.
#include "kelvane/toolkit/threads.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvane {

namespace {

// Beside the writing thread, three workers already compress faster than the markup is
// made; more only cost memory.
constexpr unsigned kMaxAutomaticThreads = 3;
constexpr unsigned kMaxThreads = 64;

std::atomic<int32_t> saveThreads{kAutomaticSaveThreads};

// The environment's count, or a negative number when it holds none.
int32_t EnvironmentThreads() {
  const char* text = std::getenv("KELVANE_THREADS");
  if (text == nullptr) return kAutomaticSaveThreads;
  int32_t count = kAutomaticSaveThreads;
  const char* end = text + std::strlen(text);
  const auto [last, error] = std::from_chars(text, end, count);
  if (error != std::errc() || last != end || count < 0) return kAutomaticSaveThreads;
  return count;
}

}  // namespace

void SetSaveThreads(int32_t count) {
  saveThreads.store(count < 0 ? kAutomaticSaveThreads : count, std::memory_order_relaxed);
}

int32_t SaveThreads() {
  return saveThreads.load(std::memory_order_relaxed);
}

unsigned AvailableCpus() {
#if defined(__linux__)
  // A mask large enough for any machine the kernel supports.
  constexpr int kMaxCpus = 8192;
  cpu_set_t* set = CPU_ALLOC(kMaxCpus);
  if (set != nullptr) {
    const std::size_t size = CPU_ALLOC_SIZE(kMaxCpus);
    CPU_ZERO_S(size, set);
    const int count = sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned EffectiveSaveThreads() {
  return EffectiveSaveThreads(SaveThreads());
}

unsigned EffectiveSaveThreads(int32_t requested) {
  int32_t count = requested < 0 ? SaveThreads() : requested;
  if (count < 0) count = EnvironmentThreads();
  if (count < 0) return std::min(AvailableCpus() - 1, kMaxAutomaticThreads);
  return std::min(static_cast<unsigned>(count), kMaxThreads);
}

}  // namespace kelvane
