// The one preparation step of every save entry point: the options checked, the sheets
// chosen and named, and the deflate workers resolved, before anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/model/kelvane.h"
#include "kelvane/save/savehelpers.h"
#include "kelvane/save/saveoptions.h"

namespace kelvane::detail {

struct TKPreparedSave {
  const TKelvane& workbook;
  const TKSaveOptions& options;
  TKLSaveIntArray indexes;        // the sheets written, in order
  TKLSaveStrArray names;          // their names, made unique
  unsigned threads = 0;           // deflate workers beside the writing thread
  TKStreamedSheetsLock streamed;  // the chosen row-source sheets, for this save alone

  // False when no sheet was selected: the entry point then returns 2 and writes nothing.
  bool HasSheets() const { return !indexes.empty(); }
};

// The options of a positional save call; the other fields keep their defaults.
TKSaveOptions PositionalOptions(const TKLSaveIntArray& sheetIndexes,
                                const TKLSaveStrArray& sheetNames,
                                const TTextConverter& textConverter,
                                const std::string& codePageName, const std::string& bom);

// Raises EKelvaneError for a code page name that cannot stand in the XML declaration, then
// chooses and names the sheets (PrepareSheetLists) and checks their features
// (CheckSheetFeatures), and locks the row-source sheets among them until the save is done
// (TKStreamedSheetsLock). Touches nothing outside.
TKPreparedSave PrepareSave(const TKelvane& workbook, const TKSaveOptions& options);

}  // namespace kelvane::detail
