// The real window under Xvfb: find "Form1", press both buttons with xdotool, compare the
// files with those of a batch run, check a screenshot shows the window, close it and see
// the program end.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/support.h"

namespace demotest {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Form1's place on the screen and its buttons' centres within it.
constexpr int kLeft = 467, kTop = 252, kWidth = 320, kHeight = 240;
constexpr int kCreateX = 96 + 75 / 2, kCreateY = 120 + 25 / 2;
constexpr int kFormulaX = 104 + 75 / 2, kFormulaY = 160 + 25 / 2;

std::string Required(const std::string& program) {
  const std::string path = FindProgram(program);
  if (path.empty()) {
    ADD_FAILURE() << program << " is not installed (scripts/install-deps.sh test)";
  }
  return path;
}

// An X server of its own on a display number it picks itself (-displayfd), so that tests
// can run side by side.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    server_.emplace(
        std::vector<std::string>{
            xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten",
            "tcp", "-br"},
        fs::temp_directory_path(), std::vector<std::pair<std::string, std::string>>{}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + server_->Err());
    display_ = ":" + number;
  }

  const std::string& Name() const { return display_; }

 private:
  std::optional<ChildProcess> server_;
  std::string display_;
};

// Waits until file exists (the packages are renamed into place once complete).
bool WaitForFile(const fs::path& file, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

struct Image {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t Pixel(int x, int y) const {
    const auto i = static_cast<std::size_t>((y * width + x) * 3);
    return static_cast<uint32_t>(static_cast<unsigned char>(rgb[i])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8 |
           static_cast<unsigned char>(rgb[i + 2]);
  }
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
Image ReadPPM(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  std::istringstream header(bytes);
  std::string magic;
  int maxValue = 0;
  Image image;
  header >> magic >> image.width >> image.height >> maxValue;
  if (magic != "P6" || maxValue != 255) throw std::runtime_error("not a P6 image");
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  image.rgb = bytes.substr(start);
  if (image.rgb.size() != static_cast<std::size_t>(image.width * image.height * 3)) {
    throw std::runtime_error("truncated image");
  }
  return image;
}

// Form1 of a kelvane-demo started on a display of its own, in a scratch folder.
class WindowTest : public ::testing::Test {
 protected:
  void StartDemo() {
    ASSERT_FALSE(xvfb_.empty() || xdotool_.empty() || import_.empty());
    display_.emplace(xvfb_);
    // A sanitized build must not fail on the font cache the window system keeps.
    env_ = {{"DISPLAY", display_->Name()},
            {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" KELVANE_WINDOW_SUPPRESSIONS}};
    demo_.emplace(std::vector<std::string>{KELVANE_DEMO_PROGRAM}, dir_.Path(), env_);
    window_ = FindWindow("Form1");
    ASSERT_FALSE(window_.empty()) << "window Form1 not found: " << demo_->Err();
  }

  RunResult Xdo(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), xdotool_);
    return RunProgram(arguments, dir_.Path(), 60s, env_);
  }

  // The first visible window with exactly this name, "" when none appears in time.
  std::string FindWindow(const std::string& name) {
    const RunResult search = Xdo({"search", "--sync", "--onlyvisible", "--name", "^" + name + "$"});
    return search.status == 0 ? search.out.substr(0, search.out.find('\n')) : "";
  }

  void Click(int x, int y) {
    const RunResult clicked =
        Xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_EQ(clicked.status, 0) << clicked.err;
  }

  // Escape closes the window under the pointer; closing Form1 ends the message loop.
  void PressEscape() {
    const RunResult key = Xdo({"key", "Escape"});
    EXPECT_EQ(key.status, 0) << key.err;
  }

  std::string xvfb_ = Required("Xvfb");
  std::string xdotool_ = Required("xdotool");
  std::string import_ = Required("import");
  ScratchDir dir_{"demo-window"};
  std::optional<VirtualDisplay> display_;
  std::vector<std::pair<std::string, std::string>> env_;
  std::optional<ChildProcess> demo_;
  std::string window_;
};

TEST_F(WindowTest, ButtonsWriteTheBatchFilesAndClosingEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  const RunResult geometry = Xdo({"getwindowgeometry", window_});
  EXPECT_NE(geometry.out.find("Position: 467,252"), std::string::npos) << geometry.out;
  EXPECT_NE(geometry.out.find("Geometry: 320x240"), std::string::npos) << geometry.out;

  Click(kCreateX, kCreateY);
  ASSERT_TRUE(WaitForFile(dir_ / "save_test.ods", 60s)) << demo_->Err();
  EXPECT_FALSE(fs::exists(dir_ / "excelxml_formula.xml")) << "btnCreate ran btnFormula";
  Click(kFormulaX, kFormulaY);
  ASSERT_TRUE(WaitForFile(dir_ / "ods_formula.ods", 60s)) << demo_->Err();

  ScratchDir shots("demo-shot");
  const RunResult shot =
      RunProgram({import_, "-window", "root", "-depth", "8", (shots / "screen.ppm").string()},
                 dir_.Path(), 60s, env_);
  ASSERT_EQ(shot.status, 0) << shot.err;
  const Image screen = ReadPPM(shots / "screen.ppm");
  ASSERT_EQ(screen.width, kScreenWidth);
  ASSERT_EQ(screen.height, kScreenHeight);
  // The window is the only thing on the black screen: light inside, black all around.
  const uint32_t background = screen.Pixel(kLeft + 4, kTop + 4);
  EXPECT_GT(background, 0x808080u);
  int lightInside = 0, darkInside = 0, litOutside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
      const uint32_t pixel = screen.Pixel(x, y);
      if (!inside) {
        litOutside += pixel != 0;
      } else if (pixel == background) {
        ++lightInside;
      } else {
        ++darkInside;  // the buttons with their captions
      }
    }
  }
  EXPECT_EQ(litOutside, 0);
  EXPECT_GT(lightInside, kWidth * kHeight * 8 / 10);
  EXPECT_GT(darkInside, 2 * 75 * 25 / 10);

  PressEscape();
  EXPECT_EQ(demo_->Wait(30s), std::optional<int>(0)) << demo_->Err();
  EXPECT_EQ(demo_->Err(), "");

  ScratchDir batchDir("demo-window-batch");
  ASSERT_EQ(RunProgram({KELVANE_DEMO_PROGRAM, "--batch"}, batchDir.Path(), 120s).status, 0);
  EXPECT_EQ(OutputDifferences(dir_.Path(), batchDir.Path()), std::vector<std::string>{});
}

// An error that ends a click is shown in a message dialog; the window then goes on.
TEST_F(WindowTest, ErrorsAreShownInADialogAndTheWindowGoesOn) {
  fs::create_directory(dir_ / "save_test.ods");  // the package cannot be written
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  Click(kCreateX, kCreateY);
  const std::string dialog = FindWindow("kelvane-demo");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; standard error: " << demo_->Err();
  EXPECT_TRUE(demo_->Running());

  PressEscape();  // the dialog opens under the pointer
  bool dialogGone = false;
  for (int attempt = 0; attempt < 100 && !dialogGone; ++attempt) {
    dialogGone = Xdo({"search", "--onlyvisible", "--name", "^kelvane-demo$"}).out.empty();
    if (!dialogGone) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(dialogGone) << "Escape did not close the error dialog";
  Click(kFormulaX, kFormulaY);
  EXPECT_TRUE(WaitForFile(dir_ / "ods_formula.ods", 60s)) << demo_->Err();

  Xdo({"mousemove", "--window", window_, "10", "10"});
  PressEscape();
  EXPECT_EQ(demo_->Wait(30s), std::optional<int>(0));
  EXPECT_EQ(demo_->Err(), "") << "the error went to the dialog only";
}

}  // namespace
}  // namespace demotest
