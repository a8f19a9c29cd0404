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
  bool Sync = true;  // file saves: fsync the file before its rename and its folder after
  /// Password to open: an .xlsx file or stream is encrypted as ECMA-376 agile encryption
  /// (AES-256-CBC, SHA-512, a data-integrity HMAC, in a compound file), an ODS package as
  /// ODF 1.2 encryption (each member but mimetype and manifest deflated, then AES-256-CBC
  /// with a PBKDF2 key from the SHA-256 of the password). UTF-8 (not UTF-8: EKelvaneError);
  /// the library keeps no copy and wipes what it derives from it. Empty: no encryption.
  /// SpreadsheetML and the ODS folder cannot be encrypted and raise EKelvaneError for one.
  std::string Password;
  /// Key-derivation iterations for Password (the spin count of .xlsx, PBKDF2's iteration
  /// count of ODS), 1 to 10,000,000; others raise EKelvaneError before anything is written.
  int32_t SpinCount = 100000;
};

}  // namespace kelvane
