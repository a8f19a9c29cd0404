// The demo's main window: two buttons, each building one sample workbook and saving it
// as a SpreadsheetML file, an unpacked ODS folder and an ODS package.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "kelvane/toolkit/forms/forms.h"

namespace kelvane_demo {

// The folder both samples are unpacked into (created when missing).
#ifdef _WIN32
inline constexpr const char* kODSFolder = "d:\\work\\ods_path\\";
#else
inline constexpr const char* kODSFolder = "ods_path/";
#endif

inline constexpr const char* kHomePageURL = "https://kelvane.example.org/";

class TForm1 : public kelvane::TForm {
 public:
  TForm1();

  std::string ClassName() const override { return "TForm1"; }

  kelvane::TButton btnCreate{this};
  kelvane::TButton btnFormula{this};

  void FormCreate(kelvane::TComponent* sender);
  // The formatting sample: save_test.xml, save_test.ods and the folder.
  void btnCreateClick(kelvane::TComponent* sender);
  // The formula sample: excelxml_formula.xml, ods_formula.ods and the folder.
  void btnFormulaClick(kelvane::TComponent* sender);

  // The chart sample of batch mode (no button): a table with a logo and a chart,
  // chart_sample.ods and chart_sample.xlsx.
  void ChartSample();

  // How many saves returned a non-zero status since the form was created.
  int32_t FailedSaves() const { return failedSaves_; }

 private:
  // Reports a save that did not succeed on standard error; the handler goes on.
  void CheckSave(const char* target, int status);
  // 0 to 99; never seeded, so every run yields the same sequence.
  int32_t Random100();

  std::mt19937 random_;
  int32_t failedSaves_ = 0;
};

}  // namespace kelvane_demo
