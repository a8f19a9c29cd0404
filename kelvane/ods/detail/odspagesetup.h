// The sheets' page set-up as page layouts and master pages of styles.xml, which the
// table styles of content.xml name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvane/model/kelvane.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

// One page layout and master page per distinct page set-up (everything in TKSheetOptions
// but the active cell), numbered in the order of the sheets that first use them.
class TKODSPageStyles {
 public:
  explicit TKODSPageStyles(const TKelvane& workbook);

  bool Empty() const { return layouts_.empty(); }
  // The master page of the sheet at index of the workbook.
  std::string MasterPageName(int32_t sheetIndex) const;
  // style:page-layout elements, for office:automatic-styles.
  void WritePageLayouts(TKsspXMLWriter& writer) const;
  // style:master-page elements, for office:master-styles.
  void WriteMasterPages(TKsspXMLWriter& writer) const;

 private:
  std::vector<const TKSheetOptions*> layouts_;
  std::vector<std::size_t> sheetLayouts_;  // per sheet index, an index into layouts_
};

// Page width and height in millimetres of a paper size code of the SpreadsheetML print
// settings (9 is A4), portrait; false for 0 and for codes without a known size.
bool PaperDimensions(uint8_t paperSize, double& widthMM, double& heightMM);

}  // namespace kelvane
