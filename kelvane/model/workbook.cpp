/*
 * Builds and tears down the workbook's owned parts and manages its sheet list. The list keeps a
 * non-owning pointer to the workbook and passes it to each sheet it creates, so the workbook must
 * outlive the list. Setters given null or non-positive input keep the former value.
 */
#include "kelvane/model/workbook.h"

namespace kelvane {

// --- TKSheets ---

TKSheets::TKSheets(TKelvane* workbook) : workbook_(workbook) {}

TKSheets::~TKSheets() {
  // The vector's own destructor leaves the order of element destruction unspecified.
  for (auto& sheet : sheets_)
    sheet.reset();  // ascending order
}

void TKSheets::SetCount(int32_t n) {
  if (n < 0) return;
  const auto target = static_cast<std::size_t>(n);
  if (target > sheets_.size()) {
    sheets_.reserve(target);
    while (sheets_.size() < target)
      sheets_.push_back(std::make_unique<TKSheet>(workbook_));
  } else {
    // Going from 5 to 3 frees sheets 3 and 4 in that order; resize then drops the empty slots.
    for (std::size_t i = target; i < sheets_.size(); ++i)
      sheets_[i].reset();
    sheets_.resize(target);
  }
}

TKSheet* TKSheets::Add(std::unique_ptr<TKSheet> sheet) {
  if (sheet == nullptr) return nullptr;
  return sheets_.emplace_back(std::move(sheet)).get();
}

TKSheet* TKSheets::Sheet(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return sheets_[static_cast<std::size_t>(index)].get();
}

const TKSheet* TKSheets::Sheet(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return sheets_[static_cast<std::size_t>(index)].get();
}

// --- TKelvane ---

TKelvane::TKelvane(TComponent* owner)
    : TComponent(owner),
      documentProperties_(std::make_unique<TKelvaneDocumentProperties>()),
      styles_(std::make_unique<TKStyles>()),
      sheets_(std::make_unique<TKSheets>(this)),
      defaultSheetOptions_(std::make_unique<TKSheetOptions>()) {}

// Sheets go last, so their destructors must not reach the styles or default options through the
// workbook.
TKelvane::~TKelvane() {
  defaultSheetOptions_.reset();
  documentProperties_.reset();
  styles_.reset();
  sheets_.reset();
}

void TKelvane::SetStyles(std::unique_ptr<TKStyles> styles) {
  // Frees the former table, so references from Styles() become invalid.
  if (styles) styles_ = std::move(styles);
}

void TKelvane::SetDocumentProperties(std::unique_ptr<TKelvaneDocumentProperties> properties) {
  if (properties) documentProperties_ = std::move(properties);
}

void TKelvane::SetDefaultSheetOptions(const TKSheetOptions* source) {
  if (source != nullptr) defaultSheetOptions_->Assign(source);
}

void TKelvane::SetHorPixelSize(double value) {
  if (value > 0) horPixelSize_ = value;  // false for NaN too
}

void TKelvane::SetVertPixelSize(double value) {
  if (value > 0) vertPixelSize_ = value;
}

}  // namespace kelvane
