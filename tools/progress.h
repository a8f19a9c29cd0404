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

// Draws "label [#####-----] 50% 0:12 left" on one line of standard error when the size of
// the work is known, "label ... 12.3 s, 45000 rows" when it is not (standard input), fitted
// to the terminal's width (asked again after SIGWINCH, and the line redrawn). Nothing is
// drawn when it is disabled, nor before a phase has run for half a second, so quick
// conversions stay silent. Drawing happens only when the shown text changes, the rows'
// line at most a few times a second.
class ProgressBar : public ProgressSink {
 public:
  explicit ProgressBar(bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() override;

  bool Enabled() const { return enabled_; }
  void StartPhase(std::string label);
  void Advance(std::size_t doneBytes, std::size_t totalBytes) override;
  void AdvanceRows(std::uint64_t rows) override;
  // Removes the line, if one was drawn.
  void Clear();

 private:
  friend class WriteTicker;
  bool DueToShow();
  // The line for a done fraction of the phase: the bar, and the time left once known.
  std::string FractionLine(double fraction);
  std::string ElapsedStatus() const;
  void Draw(const std::string& text);
  // The terminal's width, asked again when it has changed since the last call.
  int Width();

  bool enabled_;
  bool drawn_ = false;
  bool visible_ = false;
  int shownPercent_ = -1;
  std::string shownText_;
  std::chrono::steady_clock::time_point lastRowsDraw_;
  std::string label_;
  std::chrono::steady_clock::time_point phaseStart_;
  std::atomic<int> width_{80};
  struct sigaction previousResize_ {};
};

// The rows a writer has taken of all it will take, for the writing phase's line.
struct RowProgress {
  const std::atomic<std::uint64_t>* done = nullptr;
  std::uint64_t total = 0;
};

// While a writer runs, shows its progress on the bar's line, from a thread of its own, a
// few times a second: with rows, the bar with the time left; otherwise "label ... 12.3 s"
// (with the megabytes written, when a counter is given).
class WriteTicker {
 public:
  WriteTicker(ProgressBar& bar, std::string label,
              const std::atomic<std::uint64_t>* bytesWritten = nullptr, RowProgress rows = {});
  WriteTicker(const WriteTicker&) = delete;
  WriteTicker& operator=(const WriteTicker&) = delete;
  ~WriteTicker();

 private:
  void Run(const std::stop_token& stop);

  ProgressBar& bar_;
  const std::atomic<std::uint64_t>* bytesWritten_;
  RowProgress rows_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace kelvane::convert
