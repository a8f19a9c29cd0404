// kelvane-demo: the window with the two sample buttons, or both samples in batch mode.
#include <cstdio>
#include <cstring>

#include "demo/unit1.h"
#include "kelvane/toolkit/forms/forms.h"

namespace {

constexpr const char* kUsage =
    "Usage: kelvane-demo [--batch | --help]\n"
    "\n"
    "Without arguments, opens the window \"Form1\" with two buttons:\n"
    "  btnCreate   writes the formatting sample: save_test.xml, save_test.ods\n"
    "              and the unpacked package in %s\n"
    "  btnFormula  writes the formula sample: excelxml_formula.xml, ods_formula.ods\n"
    "              and the unpacked package in %s\n"
    "Files go to the current directory. The program ends when the window is closed.\n"
    "\n"
    "  --batch  runs btnCreate and then btnFormula without opening a window.\n"
    "           Exit status 0 when both ran and every save succeeded, 1 otherwise;\n"
    "           errors are reported on standard error.\n"
    "  --help   prints this text.\n";

void PrintUsage(std::FILE* out) {
  std::fprintf(out, kUsage, kelvane_demo::kODSFolder, kelvane_demo::kODSFolder);
}

}  // namespace

int main(int argc, char** argv) {
  bool batch = false;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--batch") == 0) {
    batch = true;
  } else if (argc != 1) {
    PrintUsage(stderr);
    return 64;
  }

  kelvane::TApplication application;
  application.Initialize();
  application.SetTitle("kelvane-demo");
  auto& form1 = application.CreateForm<kelvane_demo::TForm1>();
  if (!batch) return application.Run();

  const bool created = form1.btnCreate.Click();
  const bool formulas = form1.btnFormula.Click();
  return created && formulas && form1.FailedSaves() == 0 ? 0 : 1;
}
