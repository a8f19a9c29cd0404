// The progress bar on standard error.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sheetbuilder.h"

namespace kelvane::convert {

// Draws "label [#####-----]  50%" on one line of standard error, fitted to the terminal's
// width (asked again after SIGWINCH, and the line redrawn). Nothing is drawn when it is
// disabled, nor before a phase has run for half a second, so quick conversions stay
// silent. Drawing happens only when the shown percentage changes.
class ProgressBar : public ProgressSink {
 public:
  explicit ProgressBar(bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() override;

  bool Enabled() const { return enabled_; }
  void StartPhase(std::string label);
  void Advance(std::size_t doneBytes, std::size_t totalBytes) override;
  // Removes the line, if one was drawn.
  void Clear();

 private:
  friend class WriteTicker;
  bool DueToShow();
  void Draw(const std::string& text);
  // The terminal's width, asked again when it has changed since the last call.
  int Width();

  bool enabled_;
  bool drawn_ = false;
  bool visible_ = false;
  int shownPercent_ = -1;
  std::string label_;
  std::chrono::steady_clock::time_point phaseStart_;
  std::atomic<int> width_{80};
  struct sigaction previousResize_ {};
};

// While a writer runs, shows "label ... 12.3 s" (with the megabytes written, when a
// counter is given) on the bar's line, from a thread of its own, a few times a second.
class WriteTicker {
 public:
  WriteTicker(ProgressBar& bar, std::string label,
              const std::atomic<std::uint64_t>* bytesWritten = nullptr);
  WriteTicker(const WriteTicker&) = delete;
  WriteTicker& operator=(const WriteTicker&) = delete;
  ~WriteTicker();

 private:
  void Run(const std::stop_token& stop);

  ProgressBar& bar_;
  const std::atomic<std::uint64_t>* bytesWritten_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace kelvane::convert
