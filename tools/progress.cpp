#include "tools/progress.h"

#include <unistd.h>

#include <charconv>
#include <string_view>

namespace kelvane::convert {

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kTick = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;
constexpr std::size_t kMaxLabel = 40;

std::string ShortLabel(std::string label) {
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

void ProgressBar::StartPhase(std::string label) {
  if (!enabled_) return;
  label_ = ShortLabel(std::move(label));
  phaseStart_ = std::chrono::steady_clock::now();
  shownPercent_ = -1;
  visible_ = false;
}

bool ProgressBar::DueToShow() {
  if (!visible_) visible_ = std::chrono::steady_clock::now() - phaseStart_ >= kQuietStart;
  return visible_;
}

void ProgressBar::Advance(std::size_t doneBytes, std::size_t totalBytes) {
  if (!enabled_ || totalBytes == 0 || !DueToShow()) return;
  const int percent =
      static_cast<int>(100 * static_cast<double>(doneBytes) / static_cast<double>(totalBytes));
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  const int filled = percent * kBarWidth / 100;
  std::string text = label_ + " [";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(kBarWidth - filled), '-');
  text += "] ";
  AppendNumber(text, percent, 0);
  text += '%';
  Draw(text);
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
                         const std::atomic<std::uint64_t>* bytesWritten)
    : bar_(bar), bytesWritten_(bytesWritten) {
  if (!bar_.Enabled()) return;
  bar_.StartPhase(std::move(label));
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

WriteTicker::~WriteTicker() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
  bar_.Clear();
}

void WriteTicker::Run(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, stop, kTick, [] { return false; });
    if (stop.stop_requested()) return;
    if (!bar_.DueToShow()) continue;
    const std::chrono::duration<double> elapsed =
        std::chrono::steady_clock::now() - bar_.phaseStart_;
    std::string text = bar_.label_ + " ... ";
    AppendNumber(text, elapsed.count(), 1);
    text += " s";
    if (bytesWritten_ != nullptr) {
      text += ", ";
      AppendNumber(text, static_cast<double>(bytesWritten_->load()) / 1e6, 1);
      text += " MB";
    }
    bar_.Draw(text);
  }
}

}  // namespace kelvane::convert
