// Shared fixtures of the ODS tests: member texts, temporary folders, ZIP read-back and the
// rich sample workbook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/ods/ods.h"

namespace kelvane::odstest {

// content.xml of the given selection (all sheets by default), as PrepareSheetLists names it.
std::string ContentOf(const TKelvane& workbook, const std::vector<int32_t>& sheetIndexes = {},
                      const std::vector<std::string>& sheetNames = {});
std::string StylesOf(const TKelvane& workbook);
std::string MetaOf(const TKelvane& workbook);
std::string SettingsOf(const TKelvane& workbook);
std::string ManifestOf();

// What WriteODSCellStyleProperties writes for style index on a fresh writer at depth 0.
std::string CellStylePropertiesOf(const TKelvane& workbook, int32_t styleIndex, bool writeAll);

// For each occurrence of before in text, the text up to the next occurrence of after.
std::vector<std::string> ValuesBetween(const std::string& text, const std::string& before,
                                       const std::string& after);

std::string ReadFile(const std::string& path);
uint32_t Crc32(const std::string& bytes);
bool FileExists(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  // The folder with a trailing "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct ZipEntry {
  std::string name;
  uint16_t method = 0;
  uint8_t opsys = 0;
  uint32_t attributes = 0;
  uint64_t compressedSize = 0;
  uint32_t crc = 0;
  // Version needed to extract, from the central directory (20 for deflate).
  uint16_t versionNeeded = 0;
  // General purpose flags of the central directory; bits 1 and 2 record the deflate level
  // (0: normal).
  uint16_t flags = 0;
  std::string bytes;
};

// Every entry of a ZIP file, in directory order, read back with libzip (which checks that
// local headers and central directory agree).
std::vector<ZipEntry> ReadZip(const std::string& fileName);

// Member file names in package order.
const std::vector<std::string>& MemberNames();

// Two sheets with styled cells (borders, fonts, colours, rotation), a merged area, a number
// written with a comma, a boolean, a formula, a comment with author, a hyperlink, a hidden
// row and column, page breaks, Cyrillic text and a line break in a cell.
void BuildRichWorkbook(TKelvane& workbook);

}  // namespace kelvane::odstest
