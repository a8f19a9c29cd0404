// kelvane-demo: the window with the two sample buttons, or both samples in batch mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "demo/unit1.h"
#include "kelvane/toolkit/forms/forms.h"
#include "kelvane/version.h"

namespace {

// Used as a printf format: the two %s must stay matched by the arguments in PrintUsage, and a
// literal percent sign would have to be doubled.
constexpr const char* kUsage =
    "Usage: kelvane-demo [--batch | --help | --version]\n"
    "\n"
    "Without arguments, opens the window \"Form1\" with two buttons:\n"
    "  btnCreate   writes the formatting sample: save_test.xml, save_test.ods\n"
    "              and the unpacked package in %s\n"
    "  btnFormula  writes the formula sample: excelxml_formula.xml, ods_formula.ods\n"
    "              and the unpacked package in %s\n"
    "Files go to the current directory. The program ends when the window is closed.\n"
    "\n"
    "  --batch    runs btnCreate and then btnFormula without opening a window, then\n"
    "             writes the chart sample: chart_sample.ods, chart_sample.xlsx.\n"
    "             Exit status 0 when both ran and every save succeeded, 1 otherwise;\n"
    "             errors are reported on standard error.\n"
    "  --help     prints this text.\n"
    "  --version  prints the version of the program and of the library.\n";

void PrintUsage(std::FILE* out) {
  std::fprintf(out, kUsage, kelvane_demo::kODSFolder, kelvane_demo::kODSFolder);
}

// The window needs an X11 or Wayland display; without one, say how to run the samples.
bool HasDisplay() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as no display.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  bool batch = false;
  // Each option is accepted only as the sole argument; "--batch --help" falls through to the usage
  // text and status 64.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelvane-demo %s (library %s)\n", KELVANE_VERSION_STRING, kelvane::Version());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--batch") == 0) {
    batch = true;
  } else if (argc != 1) {
    PrintUsage(stderr);
    return 64;
  }

  // Checked before the application object exists, and after --help and --version, which therefore
  // work without a display. Batch mode skips the check.
  if (!batch && !HasDisplay()) {
    std::fprintf(stderr,
                 "kelvane-demo: no display to open the window on (DISPLAY is not set).\n"
                 "Run 'kelvane-demo --batch' to write both samples without a window.\n");
    return 1;
  }

  kelvane::TApplication application;
  application.Initialize();
  application.SetTitle("kelvane-demo");
  auto& form1 = application.CreateForm<kelvane_demo::TForm1>();
  // With a window, the status is whatever Run returns; everything below is batch mode only.
  if (!batch) return application.Run();

  // Both results are stored before being combined, so the formula sample still runs when the first
  // click reports failure; a single && expression would skip it.
  const bool created = form1.btnCreate.Click();
  const bool formulas = form1.btnFormula.Click();
  bool charts = true;
  // An exception here becomes a message and a failed flag, so the process still ends through the
  // status below.
  try {
    form1.ChartSample();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvane-demo: the chart sample failed: %s\n", error.what());
    charts = false;
  }
  // The flags alone are not enough: a save that returns a non-zero status without throwing shows
  // up only in FailedSaves, and one such save makes the exit status 1.
  return created && formulas && charts && form1.FailedSaves() == 0 ? 0 : 1;
}
