// What a save writes besides the workbook: which sheets under which names, how text is
// encoded, and how the package is made. Every save entry point takes one; the positional
// overloads build one from their arguments. A field that a format has no use for (Threads for
// SpreadsheetML and the ODS folder) is ignored by its entry points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/toolkit/threads.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

struct TKSaveOptions {
  std::vector<int32_t> SheetIndexes;    // empty: every sheet
  std::vector<std::string> SheetNames;  // names to write instead of the sheets' own
  TTextConverter TextConverter;         // empty: none
  std::string CodePageName = "UTF-8";
  std::string Bom;
  int32_t Threads = kAutomaticSaveThreads;  // deflate workers; automatic by default
  bool Sync = true;            // file saves: fsync the file before its rename and its folder after
  std::string Password;        // password to open (.xlsx, ODS package); empty: none
  int32_t SpinCount = 100000;  // key-derivation iterations for Password
};

}  // namespace kelvane
