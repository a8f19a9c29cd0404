// The save-thread setting: the function wins over the environment, the environment over
// the CPUs, and the CPUs are those the process may run on, not those the machine has.
#include "kelvane/toolkit/threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace kelvane {
namespace {

// Sets or clears KELVANE_THREADS and the function's setting for one scope.
class ScopedThreadSetting {
 public:
  // Gives both sources a known state. No environment removes the variable, while an empty string
  // sets it to nothing, and the table tests the two apart. The old text is copied first, because
  // setenv may invalidate what getenv returned.
  ScopedThreadSetting(int32_t function, std::optional<std::string> environment) {
    if (const char* old = getenv("KELVANE_THREADS")) oldEnvironment_ = old;
    if (environment)
      setenv("KELVANE_THREADS", environment->c_str(), 1);
    else
      unsetenv("KELVANE_THREADS");
    SetSaveThreads(function);
  }
  // Puts the function's setting back to automatic, not to what it was before, so a scope inside
  // another would lose the outer count.
  ~ScopedThreadSetting() {
    SetSaveThreads(kAutomaticSaveThreads);
    if (oldEnvironment_)
      setenv("KELVANE_THREADS", oldEnvironment_->c_str(), 1);
    else
      unsetenv("KELVANE_THREADS");
  }

 private:
  // Holds nothing when the variable was not set, so that it is removed again rather than left
  // empty.
  std::optional<std::string> oldEnvironment_;
};

// Pins the calling thread to one CPU for one scope.
class ScopedOneCpu {
 public:
  ScopedOneCpu() {
    sched_getaffinity(0, sizeof(old_), &old_);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first CPU of the old mask rather than CPU 0, which the process may not be allowed
    // to use; a mask without an allowed CPU makes sched_setaffinity fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &old_)) {
        CPU_SET(cpu, &one);
        break;
      }
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~ScopedOneCpu() { sched_setaffinity(0, sizeof(old_), &old_); }
  bool Pinned() const { return pinned_; }

 private:
  cpu_set_t old_;
  bool pinned_ = false;
};

// The automatic count to expect: one less than the CPUs, at most 3, so 1 CPU gives 0, 2 give 1 and
// 8 give 3. It needs at least one CPU, as the unsigned subtraction would wrap at 0.
unsigned Automatic() {
  return std::min(AvailableCpus() - 1, 3u);
}

TEST(SaveThreads, FunctionThenEnvironmentThenCpus) {
  struct Case {
    const char* name;
    int32_t function;
    std::optional<std::string> environment;
    std::optional<unsigned> expected;  // none: the automatic count
  } cases[] = {
      {"nothing set", kAutomaticSaveThreads, std::nullopt, std::nullopt},
      {"the function's zero", 0, "5", 0u},
      {"the function's count over the environment's", 2, "7", 2u},
      {"any negative count is automatic", -20, std::nullopt, std::nullopt},
      {"the environment's zero", kAutomaticSaveThreads, "0", 0u},
      {"the environment's count", kAutomaticSaveThreads, "6", 6u},
      {"a count too large is capped", 1000, std::nullopt, 64u},
      {"not a number in the environment", kAutomaticSaveThreads, "two", std::nullopt},
      {"text after the number in the environment", kAutomaticSaveThreads, "2x", std::nullopt},
      {"a negative environment", kAutomaticSaveThreads, "-1", std::nullopt},
      {"an empty environment", kAutomaticSaveThreads, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedThreadSetting setting(c.function, c.environment);
    // SaveThreads() gives the setting itself, with a negative count turned into the automatic one.
    // The cap belongs to the effective count: 1000 stays 1000 here and becomes 64 below.
    EXPECT_EQ(SaveThreads(), c.function < 0 ? kAutomaticSaveThreads : c.function);
    EXPECT_EQ(EffectiveSaveThreads(), c.expected.value_or(Automatic()));
  }
}

TEST(SaveThreads, ASavesOwnCountWinsAndANegativeOneFollowsTheSetting) {
  ScopedThreadSetting setting(5, "7");
  EXPECT_EQ(EffectiveSaveThreads(0), 0u);
  EXPECT_EQ(EffectiveSaveThreads(2), 2u);
  EXPECT_EQ(EffectiveSaveThreads(1000), 64u);
  EXPECT_EQ(EffectiveSaveThreads(kAutomaticSaveThreads), 5u);
  // With the function's 5 taken back, the environment's 7 shows through.
  SetSaveThreads(kAutomaticSaveThreads);
  EXPECT_EQ(EffectiveSaveThreads(kAutomaticSaveThreads), 7u);
}

TEST(SaveThreads, OneAllowedCpuMeansNoWorker) {
  ScopedThreadSetting setting(kAutomaticSaveThreads, std::nullopt);
  ScopedOneCpu pin;
  // Without the pin the counts below would depend on the machine.
  ASSERT_TRUE(pin.Pinned());
  EXPECT_EQ(AvailableCpus(), 1u);
  EXPECT_EQ(EffectiveSaveThreads(), 0u);
}

}  // namespace
}  // namespace kelvane
