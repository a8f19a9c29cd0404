// The defined names of a workbook: names for ranges, constants and formulas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

/// The scope of a name defined for the whole workbook; a sheet's scope is its index.
inline constexpr int32_t kWorkbookScope = -1;

/// One defined name. Formula is what the name stands for, with its leading "=", in A1 or
/// R1C1 notation like a cell's formula: a range ("=Data!$A$2:$A$100"), a constant
/// ("=0.19") or a formula ("=SUM(Data!$B:$B)"). Relative references are taken from cell A1.
/// Cell formulas use the name as it is ("=Price*Rate"); each writer writes the formula in
/// its format's notation.
struct KELVANE_API TKDefinedName {
  std::string Name;
  std::string Formula;
  int32_t Scope = kWorkbookScope;  // kWorkbookScope, or the index of the sheet it holds on
  bool Hidden = false;             // not listed in the readers' name dialogs
  friend bool operator==(const TKDefinedName&, const TKDefinedName&) = default;
};

/// The workbook's defined names, in the order they were added. A name on a sheet that a
/// save leaves out is left out too.
class KELVANE_API TKDefinedNames : public TPersistent {
 public:
  TKDefinedNames() = default;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKDefinedNames"; }

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  /// The name at index, 0 .. Count-1 (not checked).
  const TKDefinedName& Items(int32_t index) const {
    return items_[static_cast<std::size_t>(index)];
  }
  /// Adds a name. Raises EKelvaneError, and changes nothing, for a name that is not one in
  /// every format: empty or longer than 255 bytes; not beginning with a letter (ASCII or a
  /// byte of a UTF-8 sequence), "_" or "\", or holding other bytes than those, digits and
  /// "."; read as a cell reference in A1 ("B3", "xfd1048576", "$A$1") or R1C1 ("R2C3",
  /// "RC", "R", "c12", "R[1]C"), in any case; TRUE or FALSE; a name the formats keep for a
  /// sheet's print area and titles (Print_Area, Print_Titles, with or without "_xlnm.");
  /// one already defined in the same scope (ASCII case ignored). Also for a formula that
  /// does not begin with "=" or holds nothing else, and a scope below kWorkbookScope.
  void Add(const std::string& name, const std::string& formula, int32_t scope = kWorkbookScope,
           bool hidden = false);
  /// The index of the name in that scope (ASCII case ignored), or -1.
  int32_t IndexOf(const std::string& name, int32_t scope = kWorkbookScope) const;
  /// Index outside 0 .. Count-1 is ignored.
  void Delete(int32_t index);
  void Clear() noexcept { items_.clear(); }

  /// Whether text reads as a cell or range end in A1 or R1C1 notation (see Add).
  static bool IsCellReference(const std::string& text);

 private:
  std::vector<TKDefinedName> items_;
};

}  // namespace kelvane
