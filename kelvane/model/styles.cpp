/*
 * Copies and compares cell styles by value through a tree of owned objects: a style holds a
 * border, an alignment and a font, and a border holds its edges. Assign writes into the objects
 * already there instead of replacing them, so references taken from a style stay valid and show
 * the new values. The style table builds new entries as copies of its default style, and falls
 * back to that style for an index outside its list.
 */
#include "kelvane/model/styles.h"

namespace kelvane {

// --- TKBorderStyle ---

void TKBorderStyle::Assign(const TPersistent* source) {
  // The cast gives null for a null source as well as for another type, and AssignError then raises
  // EConvertError.
  const auto* other = dynamic_cast<const TKBorderStyle*>(source);
  if (other == nullptr) AssignError(source);
  SetWeight(other->weight_);
  color_ = other->color_;
  lineStyle_ = other->lineStyle_;
}

// Unlike Assign, a null or foreign object is simply unequal. Weight counts even without a line, so
// two KLNone edges of weight 1 and 2 differ.
bool TKBorderStyle::IsEqual(const TPersistent* other) const {
  const auto* edge = dynamic_cast<const TKBorderStyle*>(other);
  return edge != nullptr && lineStyle_ == edge->lineStyle_ && color_ == edge->color_ &&
         weight_ == edge->weight_;
}

void TKBorderStyle::SetWeight(uint8_t value) {
  // Caps instead of refusing: 200 is stored as 3.
  weight_ = value > 3 ? uint8_t{3} : value;
}

// --- TKBorder ---

TKBorder::TKBorder() {
  // Every slot is filled here and never emptied, so Left, Top and the others can dereference
  // without a test.
  for (auto& edge : edges_)
    edge = std::make_unique<TKBorderStyle>();
}

TKBorder::~TKBorder() = default;

void TKBorder::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKBorder*>(source);
  if (other == nullptr) AssignError(source);
  // The type was checked before the first edge is touched, so a wrong source leaves the border
  // unchanged. Copying onto itself is harmless.
  for (int32_t i = 0; i < kEdgeCount; ++i)
    Edge(i)->Assign(other->Edge(i));
}

bool TKBorder::IsEqual(const TPersistent* other) const {
  const auto* border = dynamic_cast<const TKBorder*>(other);
  if (border == nullptr) return false;
  for (int32_t i = 0; i < kEdgeCount; ++i) {
    if (!Edge(i)->IsEqual(border->Edge(i))) return false;
  }
  return true;
}

TKBorderStyle* TKBorder::Edge(int32_t index) {
  if (index < 0 || index >= kEdgeCount) return nullptr;
  return edges_[static_cast<std::size_t>(index)].get();
}

const TKBorderStyle* TKBorder::Edge(int32_t index) const {
  if (index < 0 || index >= kEdgeCount) return nullptr;
  return edges_[static_cast<std::size_t>(index)].get();
}

void TKBorder::SetEdge(int32_t index, const TKBorderStyle* source) {
  // The index is tested first, so outside the range even a null source is ignored, while inside it
  // a null source raises.
  if (TKBorderStyle* edge = Edge(index)) edge->Assign(source);
}

// --- TKAlignment ---

void TKAlignment::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKAlignment*>(source);
  if (other == nullptr) AssignError(source);
  // The enumeration fields were checked by the setters of the other object and are copied
  // directly.
  horizontal_ = other->horizontal_;
  indent_ = other->indent_;
  rotate_ = other->rotate_;
  shrinkToFit_ = other->shrinkToFit_;
  vertical_ = other->vertical_;
  verticalText_ = other->verticalText_;
  wrapText_ = other->wrapText_;
}

bool TKAlignment::IsEqual(const TPersistent* other) const {
  const auto* a = dynamic_cast<const TKAlignment*>(other);
  // Values are compared as stored, with no reduction of angles: a rotation of 90 and one of 450
  // differ.
  return a != nullptr && horizontal_ == a->horizontal_ && indent_ == a->indent_ &&
         rotate_ == a->rotate_ && shrinkToFit_ == a->shrinkToFit_ && vertical_ == a->vertical_ &&
         verticalText_ == a->verticalText_ && wrapText_ == a->wrapText_;
}

// --- TKStyle ---

TKStyle::TKStyle()
    : border_(std::make_unique<TKBorder>()),
      alignment_(std::make_unique<TKAlignment>()),
      font_(std::make_unique<TFont>()) {
  font_->SetSize(10);
  font_->SetColor(clBlack);
}

TKStyle::~TKStyle() = default;

void TKStyle::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKStyle*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  font_->Assign(other->font_.get());
  border_->Assign(other->border_.get());
  alignment_->Assign(other->alignment_.get());
  bgColor_ = other->bgColor_;
  patternColor_ = other->patternColor_;
  cellPattern_ = other->cellPattern_;
  // Goes through the virtual setter, so a derived style that overrides it also sees a copied
  // format.
  SetNumberFormat(other->numberFormat_);
  protect_ = other->protect_;
  hideFormula_ = other->hideFormula_;
}

bool TKStyle::IsEqual(const TPersistent* other) const {
  const auto* style = dynamic_cast<const TKStyle*>(other);
  if (style == nullptr) return false;
  // The first difference decides, in this order; the font's CharSet is not compared.
  if (!border_->IsEqual(style->border_.get())) return false;
  if (!alignment_->IsEqual(style->alignment_.get())) return false;
  if (bgColor_ != style->bgColor_ || patternColor_ != style->patternColor_) return false;
  // Format codes are compared as text, so two spellings with the same effect make the styles
  // differ.
  if (cellPattern_ != style->cellPattern_ || numberFormat_ != style->numberFormat_) return false;
  if (protect_ != style->protect_ || hideFormula_ != style->hideFormula_) return false;
  const TFont& a = *font_;
  const TFont& b = *style->font_;
  return a.Color() == b.Color() && a.Height() == b.Height() && a.Name() == b.Name() &&
         a.Pitch() == b.Pitch() && a.Size() == b.Size() && a.Style() == b.Style();
}

void TKStyle::SetBorder(const TKBorder* source) {
  border_->Assign(source);
}

void TKStyle::SetAlignment(const TKAlignment* source) {
  alignment_->Assign(source);
}

void TKStyle::SetFont(const TFont* source) {
  font_->Assign(source);
}

// --- TKStyles ---

TKStyles::TKStyles() : defaultStyle_(std::make_unique<TKStyle>()) {}

TKStyles::~TKStyles() = default;

void TKStyles::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKStyles*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  // The default goes first, so entries added by SetCount start from the new default before being
  // overwritten. With 5 styles here and 2 in the other, 3 are freed and 2 are overwritten in
  // place.
  defaultStyle_->Assign(other->defaultStyle_.get());
  SetCount(other->Count());
  for (int32_t i = 0; i < Count(); ++i)
    Items(i).Assign(&other->Items(i));
}

void TKStyles::SetDefaultStyle(const TKStyle* source) {
  // Styles already in the list are copies and do not follow this change; only those added later
  // do.
  if (source != nullptr) defaultStyle_->Assign(source);
}

void TKStyles::SetCount(int32_t n) {
  if (n < 0) return;
  const auto target = static_cast<std::size_t>(n);
  if (target > items_.size()) {
    // The vector holds pointers, so growing it moves no style and references to existing entries
    // stay valid. Going from 2 to 5 adds three copies of the default and leaves the first two
    // alone.
    items_.reserve(target);
    while (items_.size() < target) {
      auto style = std::make_unique<TKStyle>();
      style->Assign(defaultStyle_.get());
      items_.push_back(std::move(style));
    }
  } else {
    // Destroys the styles from n on, and references to them end here.
    items_.resize(target);
  }
}

TKStyle& TKStyles::Items(int32_t index) {
  // An index of -1, which a new cell has as its CellStyle, gives the default style. The result is
  // the default itself, not a copy, so writing through it changes what every other outside index
  // reads.
  if (index < 0 || index >= Count()) return *defaultStyle_;
  return *items_[static_cast<std::size_t>(index)];
}

const TKStyle& TKStyles::Items(int32_t index) const {
  if (index < 0 || index >= Count()) return *defaultStyle_;
  return *items_[static_cast<std::size_t>(index)];
}

int32_t TKStyles::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return -1;
  // Later styles move down by one: after deleting 1, the former 2 answers to 1. Style numbers held
  // by cells are not adjusted here.
  items_.erase(items_.begin() + index);
  return 0;
}

void TKStyles::Clear() {
  // The default style stays, and any index answers with it until styles are added again.
  items_.clear();
}

}  // namespace kelvane
