// The workbook and its list of sheets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/model/definednames.h"
#include "kelvane/model/options.h"
#include "kelvane/model/sheet.h"
#include "kelvane/model/styles.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

class TKelvane;

/// The ordered sheets of a workbook; sheets are added and removed only at the end.
class KELVANE_API TKSheets : public TPersistent {
 public:
  explicit TKSheets(TKelvane* workbook);
  ~TKSheets() override;

  std::string ClassName() const override { return "TKSheets"; }

  TKelvane* Workbook() { return workbook_; }
  const TKelvane* Workbook() const { return workbook_; }
  int32_t Count() const { return static_cast<int32_t>(sheets_.size()); }
  /// Growing creates empty sheets with the workbook's current DefaultSheetOptions; shrinking
  /// frees the sheets past n; negative n is ignored.
  void SetCount(int32_t n);
  /// Appends a sheet made by the caller (a TKRowSourceSheet, for example) and owns it from
  /// now on; returns it, or nullptr for a missing sheet.
  TKSheet* Add(std::unique_ptr<TKSheet> sheet);
  /// nullptr outside 0..Count-1.
  TKSheet* Sheet(int32_t index);
  const TKSheet* Sheet(int32_t index) const;

 private:
  TKelvane* workbook_;
  std::vector<std::unique_ptr<TKSheet>> sheets_;
};

/// The workbook: sheets, styles, document properties, defined names, default sheet options
/// and the physical size of a screen pixel.
class KELVANE_API TKelvane : public TComponent {
 public:
  explicit TKelvane(TComponent* owner = nullptr);
  ~TKelvane() override;

  std::string ClassName() const override { return "TKelvane"; }

  TKSheets& Sheets() { return *sheets_; }
  const TKSheets& Sheets() const { return *sheets_; }

  TKStyles& Styles() { return *styles_; }
  const TKStyles& Styles() const { return *styles_; }
  /// The workbook owns the given table from now on; nullptr is ignored.
  void SetStyles(std::unique_ptr<TKStyles> styles);

  TKelvaneDocumentProperties& DocumentProperties() { return *documentProperties_; }
  const TKelvaneDocumentProperties& DocumentProperties() const { return *documentProperties_; }
  void SetDocumentProperties(std::unique_ptr<TKelvaneDocumentProperties> properties);

  /// Names for ranges, constants and formulas, of the workbook and of its sheets.
  TKDefinedNames& DefinedNames() { return definedNames_; }
  const TKDefinedNames& DefinedNames() const { return definedNames_; }

  TKSheetOptions& DefaultSheetOptions() { return *defaultSheetOptions_; }
  const TKSheetOptions& DefaultSheetOptions() const { return *defaultSheetOptions_; }
  /// Copies source into the owned options; nullptr does nothing.
  void SetDefaultSheetOptions(const TKSheetOptions* source);

  /// Millimetres per pixel; values that are not greater than 0 are ignored.
  double HorPixelSize() const { return horPixelSize_; }
  void SetHorPixelSize(double value);
  double VertPixelSize() const { return vertPixelSize_; }
  void SetVertPixelSize(double value);

 private:
  std::unique_ptr<TKelvaneDocumentProperties> documentProperties_;
  std::unique_ptr<TKStyles> styles_;
  std::unique_ptr<TKSheets> sheets_;
  double horPixelSize_ = 0.265;
  double vertPixelSize_ = 0.265;
  std::unique_ptr<TKSheetOptions> defaultSheetOptions_;
  TKDefinedNames definedNames_;
};

}  // namespace kelvane
