#include "kelvane/model/options.h"

#include <cmath>

namespace kelvane {

void TKSheetOptions::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKSheetOptions*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  activeCol_ = other->activeCol_;
  activeRow_ = other->activeRow_;
  marginBottom_ = other->marginBottom_;
  marginLeft_ = other->marginLeft_;
  marginTop_ = other->marginTop_;
  marginRight_ = other->marginRight_;
  portraitOrientation_ = other->portraitOrientation_;
  centerHorizontal_ = other->centerHorizontal_;
  centerVertical_ = other->centerVertical_;
  startPageNumber_ = other->startPageNumber_;
  headerMargin_ = other->headerMargin_;
  footerMargin_ = other->footerMargin_;
  headerData_ = other->headerData_;
  footerData_ = other->footerData_;
  paperSize_ = other->paperSize_;
  zoom_ = other->zoom_;
  showGridLines_ = other->showGridLines_;
  showHeadings_ = other->showHeadings_;
  showFormulas_ = other->showFormulas_;
  printScale_ = other->printScale_;
  fitWide_ = other->fitWide_;
  fitTall_ = other->fitTall_;
  printGridLines_ = other->printGridLines_;
  printHeadings_ = other->printHeadings_;
}

void TKSheetOptions::SetZoom(uint16_t percent) {
  if (percent >= kMinScalePercent && percent <= kMaxScalePercent) zoom_ = percent;
}

void TKSheetOptions::SetPrintScale(uint16_t percent) {
  if (percent >= kMinScalePercent && percent <= kMaxScalePercent) printScale_ = percent;
}

void TKSheetOptions::SetFitToPages(uint16_t wide, uint16_t tall) {
  if (wide > kMaxFitPages || tall > kMaxFitPages) return;
  fitWide_ = wide;
  fitTall_ = tall;
}

TKelvaneDocumentProperties::TKelvaneDocumentProperties() : created_(Now()) {}

void TKelvaneDocumentProperties::SetCreated(TDateTime value) {
  if (!std::isnan(value)) created_ = ClampDateTime(value);
}

void TKelvaneDocumentProperties::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKelvaneDocumentProperties*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  author_ = other->author_;
  lastAuthor_ = other->lastAuthor_;
  created_ = other->created_;
  company_ = other->company_;
  version_ = other->version_;
  windowHeight_ = other->windowHeight_;
  windowWidth_ = other->windowWidth_;
  windowTopX_ = other->windowTopX_;
  windowTopY_ = other->windowTopY_;
  modeR1C1_ = other->modeR1C1_;
}

}  // namespace kelvane
