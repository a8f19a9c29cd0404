// How many worker threads a save may start beside the thread that calls it.
#pragma once

#include <cstdint>

#include "kelvane/export.h"

namespace kelvane {

/// The value of SetSaveThreads that restores the automatic choice.
inline constexpr int32_t kAutomaticSaveThreads = -1;

/// Sets how many worker threads a save may use to compress a package (the ODS writer's and
/// any other ZIP-based writer's deflate), for every save that starts afterwards, from any
/// thread. 0 means none: the calling thread compresses everything itself. A negative count
/// (kAutomaticSaveThreads, the default) leaves the choice to the environment variable
/// KELVANE_THREADS when it holds a non-negative integer, and otherwise to the CPUs the
/// process may run on (its affinity mask, so `taskset` is honoured): one fewer than those,
/// at most 3. Counts above 64 are taken as 64. The bytes written are the same for every
/// count: only the time a save takes changes.
KELVANE_API void SetSaveThreads(int32_t count);
/// The count last set with SetSaveThreads (kAutomaticSaveThreads when none was).
KELVANE_API int32_t SaveThreads();
/// The number of worker threads a save starting now uses, resolved as described above.
KELVANE_API unsigned EffectiveSaveThreads();
/// The same for a save that asks for requested workers (TKSaveOptions::Threads): a
/// non-negative count is taken as it is (at most 64), a negative one resolves as
/// EffectiveSaveThreads() does, through SetSaveThreads, KELVANE_THREADS and the CPUs.
KELVANE_API unsigned EffectiveSaveThreads(int32_t requested);
/// The number of CPUs the process may run on (at least 1).
KELVANE_API unsigned AvailableCpus();

}  // namespace kelvane
