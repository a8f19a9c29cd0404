/*
 * Builds the one-line texts a terminal shows during and after a job, as plain strings that the
 * caller prints. Each call works from its arguments alone and keeps no state. ProgressLine settles
 * the number text first, then the bar, and gives the label what is left. StatusLine keeps the
 * status whole and shortens the label, as long as the label gets at least four columns.
 */
#include "tools/progressline.h"

#include <algorithm>
#include <cmath>

namespace kelvane::convert {

namespace {

constexpr int kFullBar = 30;
constexpr int kShortestBar = 10;
constexpr std::string_view kEllipsis = "...";

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// label in at most columns columns: its end, after "...", when it is too long.
std::string FitLabel(std::string_view label, std::size_t columns) {
  if (Columns(label) <= columns) return std::string(label);
  if (columns <= kEllipsis.size()) return std::string(kEllipsis.substr(0, columns));
  std::size_t keep = columns - kEllipsis.size();
  std::size_t start = label.size();
  // Counts a column only at a character's first byte, so the cut never splits one:
  // "measurements.csv" in 11 columns keeps 8 and gives "...ents.csv".
  while (keep > 0 && start > 0) {
    --start;
    if (!IsContinuation(label[start])) --keep;
  }
  return std::string(kEllipsis) + std::string(label.substr(start));
}

}  // namespace

std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string ProgressLine(std::string_view label, int percent, int width,
                         std::string_view timeLeft) {
  // Keeps filled between 0 and bar; otherwise a negative count would become a huge size_t below.
  percent = std::clamp(percent, 0, 100);
  std::string number = std::to_string(percent) + "%";
  const int columns = width - 1;
  if (!timeLeft.empty()) {
    const std::string withTime = number + " " + std::string(timeLeft);
    if (columns >= 4 + static_cast<int>(Columns(withTime)) + kShortestBar + 4) number = withTime;
  }
  // " [" + bar + "] " + number after the label.
  const int frame = 4 + static_cast<int>(number.size());
  // A width of 0 makes columns -1, which ends here with an empty string.
  if (columns < frame + kShortestBar)
    return static_cast<int>(number.size()) <= columns ? number : std::string();
  const int labelColumns = static_cast<int>(Columns(label));
  // With a 20-column label and "50%", frame is 7: width 40 gives a bar of 12, width 30 leaves 2
  // and is raised to 10, cutting the label to 12.
  const int bar = std::clamp(columns - frame - labelColumns, kShortestBar, kFullBar);
  // A label of fewer than four columns would be only dots: none then.
  const int room = columns - frame - bar < 4 ? 0 : columns - frame - bar;
  std::string text = room > 0 ? FitLabel(label, static_cast<std::size_t>(room)) : "";
  text += " [";
  // Rounds down, so the bar is full only at 100%: 99 fills 29 of 30 cells.
  const int filled = percent * bar / 100;
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(bar - filled), '-');
  text += "] " + number;
  // Without a label, the space before "[" goes.
  return room > 0 ? text : text.substr(1);
}

std::string TimeLeftText(double seconds) {
  const long total = seconds <= 0 ? 0 : static_cast<long>(std::ceil(seconds));
  const long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  auto twoDigits = [](long value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  std::string text =
      hours > 0 ? std::to_string(hours) + ":" + twoDigits(minutes) : std::to_string(minutes);
  return text + ":" + twoDigits(rest) + " left";
}

std::string StatusLine(std::string_view label, std::string_view status, int width) {
  const int columns = width - 1;
  const int room = columns - static_cast<int>(Columns(status));
  if (room >= 4) return FitLabel(label, static_cast<std::size_t>(room)) + std::string(status);
  // No room for a label: the status alone, without its separating " ... ".
  status.remove_prefix(std::min(status.find_first_not_of(" ."), status.size()));
  std::string text(status.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
  while (!text.empty() && IsContinuation(text.back()))
    text.pop_back();
  return text;
}

}  // namespace kelvane::convert
