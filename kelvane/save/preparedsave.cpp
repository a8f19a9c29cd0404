// The preparation every save entry point shares.
#include "kelvane/save/detail/preparedsave.h"
#include "kelvane/save/detail/sheetfeatures.h"

#include "kelvane/toolkit/threads.h"

namespace kelvane::detail {

TKSaveOptions PositionalOptions(const TKLSaveIntArray& sheetIndexes,
                                const TKLSaveStrArray& sheetNames,
                                const TTextConverter& textConverter,
                                const std::string& codePageName, const std::string& bom) {
  TKSaveOptions options;
  options.SheetIndexes = sheetIndexes;
  options.SheetNames = sheetNames;
  options.TextConverter = textConverter;
  options.CodePageName = codePageName;
  options.Bom = bom;
  return options;
}

TKPreparedSave PrepareSave(const TKelvane& workbook, const TKSaveOptions& options) {
  CheckCodePageName(options.CodePageName);
  TKPreparedSave save{workbook, options, {}, {}, EffectiveSaveThreads(options.Threads), {}};
  int32_t count = 0;
  PrepareSheetLists(workbook, options.SheetIndexes, options.SheetNames, save.indexes, save.names,
                    count);
  // Names a reader would change on loading, breaking the references to them, are made
  // acceptable here; the writers' formulas follow them (SheetRenames).
  save.names = ReaderSafeSheetNames(save.names);
  CheckSheetFeatures(workbook, save.indexes, save.names);
  save.streamed = TKStreamedSheetsLock(workbook, save.indexes);
  return save;
}

}  // namespace kelvane::detail
