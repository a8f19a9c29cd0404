#include <memory>
#include <string>
#include <type_traits>

#include "kelvane/model/sheet.h"

namespace kelvane {

// The grid holds ColumnCount x RowCount cells at all times.
static_assert(sizeof(TKCell) <= 40, "an empty cell must stay small");
static_assert(std::is_nothrow_default_constructible_v<TKCell>, "new cells cannot fail");

// Constant-initialised where the compiler can (g++); clang initialises it before main.
const std::string TKCell::kNoText;

TKCell::~TKCell() = default;

void TKCell::ExtrasDeleter::operator()(Extras* extras) const {
  delete extras;
}

TKCell::Extras& TKCell::MutableExtras() {
  if (!extras_) extras_.reset(new Extras());
  return *extras_;
}

void TKCell::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKCell*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  if (other->extras_) {
    if (extras_) {
      *extras_ = *other->extras_;
    } else {
      extras_.reset(new Extras(*other->extras_));
    }
  } else {
    extras_.reset();
  }
  data_ = other->data_;
  cellStyle_ = other->cellStyle_;
  cellType_ = other->cellType_;
}

// The comment's flags live with the rare texts: false never creates the block.
void TKCell::SetAlwaysShowComment(bool value) {
  if (extras_ || value) MutableExtras().alwaysShowComment = value;
}

void TKCell::SetShowComment(bool value) {
  if (extras_ || value) MutableExtras().showComment = value;
}

// The rare texts: an empty text never creates the block.
void TKCell::SetFormula(std::string value) {
  if (extras_ || !value.empty()) MutableExtras().formula = std::move(value);
}

void TKCell::SetHRef(std::string value) {
  if (extras_ || !value.empty()) MutableExtras().hRef = std::move(value);
}

void TKCell::SetHRefScreenTip(std::string value) {
  if (extras_ || !value.empty()) MutableExtras().hRefScreenTip = std::move(value);
}

void TKCell::SetComment(std::string value) {
  if (extras_ || !value.empty()) MutableExtras().comment = std::move(value);
}

void TKCell::SetCommentAuthor(std::string value) {
  if (extras_ || !value.empty()) MutableExtras().commentAuthor = std::move(value);
}

}  // namespace kelvane
