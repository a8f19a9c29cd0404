/*
 * Shows how far a conversion has come on one terminal line that is redrawn in place. Reading
 * reports through Advance or AdvanceRows on the calling thread, while WriteTicker polls a writer's
 * counters from its own thread and draws through the same ProgressBar. StartPhase has to come
 * first, since it sets the label and the start time that the drawing uses. A signal handler only
 * raises a flag, and the next call of Width acts on it.
 */
#include "tools/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "tools/progressline.h"

namespace kelvane::convert {

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
// Both the ticker's wait and the shortest time between two drawings of the row count.
constexpr auto kTick = std::chrono::milliseconds(200);
constexpr std::size_t kMaxLabel = 40;
constexpr double kFirstEstimate = 0.01;
constexpr auto kFirstEstimateTime = std::chrono::seconds(1);

// Set by SIGWINCH: the terminal has a new size.
volatile std::sig_atomic_t resized = 0;

// Only sets the flag, because little else is allowed inside a signal handler; the ioctl is left to
// Width.
void OnResize(int) {
  resized = 1;
}

int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string ShortLabel(std::string label) {
  // Keeps the end of the label: of 50 bytes the last 37 remain, which with the dots makes 40.
  if (label.size() > kMaxLabel) label = "..." + label.substr(label.size() - (kMaxLabel - 3));
  return label;
}

void AppendNumber(std::string& out, double value, int decimals) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

void WriteToTerminal(std::string_view text) {
  // A progress line that cannot be shown is no error worth reporting.
  if (::write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

}  // namespace

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled) {
  if (!enabled_) return;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  // System calls that a resize interrupts are restarted where the system allows it, so that the
  // conversion's reads and writes are not disturbed.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, &previousResize_);
  width_ = TerminalWidth();
}

ProgressBar::~ProgressBar() {
  Clear();
  if (enabled_) ::sigaction(SIGWINCH, &previousResize_, nullptr);
}

int ProgressBar::Width() {
  if (resized != 0) {
    // Reset before the width is asked, so a resize arriving in between sets the flag again and is
    // not lost.
    resized = 0;
    width_ = TerminalWidth();
    shownPercent_ = -1;  // redraw at the new width
    shownText_.clear();
  }
  return width_;
}

void ProgressBar::StartPhase(std::string label) {
  if (!enabled_) return;
  label_ = ShortLabel(std::move(label));
  phaseStart_ = std::chrono::steady_clock::now();
  shownPercent_ = -1;
  shownText_.clear();
  visible_ = false;
}

bool ProgressBar::DueToShow() {
  // Once true it stays true until the next StartPhase, and the clock is no longer asked.
  if (!visible_) visible_ = std::chrono::steady_clock::now() - phaseStart_ >= kQuietStart;
  return visible_;
}

std::string ProgressBar::FractionLine(double fraction) {
  const int percent = static_cast<int>(100 * fraction);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - phaseStart_;
  // An estimate from the first second or percent would jump about.
  std::string left;
  // Assumes the rest goes at the pace so far: a quarter done after 3 s gives 3 * 0.75 / 0.25 = 9 s
  // left.
  if (fraction >= kFirstEstimate && elapsed >= kFirstEstimateTime && fraction < 1)
    left = TimeLeftText(elapsed.count() * (1 - fraction) / fraction);
  return ProgressLine(label_, percent, Width(), left);
}

std::string ProgressBar::ElapsedStatus() const {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - phaseStart_;
  std::string status = " ... ";
  AppendNumber(status, elapsed.count(), 1);
  return status + " s";
}

void ProgressBar::Advance(std::size_t doneBytes, std::size_t totalBytes) {
  // An empty input has a total of 0, which must not reach the division below.
  if (!enabled_ || totalBytes == 0 || !DueToShow()) return;
  const std::string line =
      FractionLine(static_cast<double>(doneBytes) / static_cast<double>(totalBytes));
  if (line == shownText_) return;
  shownText_ = line;
  Draw(line);
}

void ProgressBar::AdvanceRows(std::uint64_t rows) {
  if (!enabled_ || !DueToShow()) return;
  const auto now = std::chrono::steady_clock::now();
  // The row count changes with nearly every call, so time limits the drawing here, where Advance
  // compares the text.
  if (now - lastRowsDraw_ < kTick) return;
  lastRowsDraw_ = now;
  Draw(StatusLine(label_, ElapsedStatus() + ", " + std::to_string(rows) + " rows", Width()));
}

void ProgressBar::Draw(const std::string& text) {
  // Carriage return and "erase to the end of the line" redraw the same line.
  WriteToTerminal("\r\033[K" + text);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  WriteToTerminal("\r\033[K");
  drawn_ = false;
}

WriteTicker::WriteTicker(ProgressBar& bar, std::string label,
                         const std::atomic<std::uint64_t>* bytesWritten, RowProgress rows)
    : bar_(bar), bytesWritten_(bytesWritten), rows_(rows) {
  if (!bar_.Enabled()) return;
  bar_.StartPhase(std::move(label));
  // Started last, so the thread finds the label and start time already set. It uses bar_ by
  // reference, so the bar must outlive the ticker.
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

WriteTicker::~WriteTicker() {
  if (thread_.joinable()) {
    thread_.request_stop();
    // The thread must have ended before Clear, or a last tick could draw the line again after it
    // was removed.
    thread_.join();
  }
  bar_.Clear();
}

void WriteTicker::Run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The predicate is always false, so the wait ends after a tick or at once on a stop request.
    // The mutex guards no data; the wait merely requires a lock.
    wake_.wait_for(lock, stop, kTick, [] { return false; });
    if (stop.stop_requested()) return;
    if (!bar_.DueToShow()) continue;
    if (rows_.done != nullptr && rows_.total > 0) {
      // Capped at 1 in case the counter passes the expected total.
      const double fraction =
          std::min(1.0, static_cast<double>(rows_.done->load(std::memory_order_relaxed)) /
                            static_cast<double>(rows_.total));
      bar_.Draw(bar_.FractionLine(fraction));
      continue;
    }
    std::string status = bar_.ElapsedStatus();
    if (rows_.done != nullptr)
      status += ", " + std::to_string(rows_.done->load(std::memory_order_relaxed)) + " rows";
    if (bytesWritten_ != nullptr) {
      status += ", ";
      // Megabytes are millions of bytes: 12,345,678 shows as 12.3 MB.
      AppendNumber(status, static_cast<double>(bytesWritten_->load()) / 1e6, 1);
      status += " MB";
    }
    bar_.Draw(StatusLine(bar_.label_, status, bar_.Width()));
  }
}

}  // namespace kelvane::convert
