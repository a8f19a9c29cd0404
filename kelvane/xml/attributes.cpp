/*
 * Keeps an ordered list of name and value pairs and renders it as the attribute part of an XML
 * tag. The pairs in use are the first count_ slots of items_; later slots may still hold old text,
 * so bounds are tested against count_, not the vector's size. Adding and inserting make room
 * through Reserve first, and the ToText overloads all end in AppendText.
 */
#include <algorithm>
#include <utility>

#include "kelvane/xml/detail/xmldetail.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {

TKAttributes::TKAttributes() : items_(static_cast<std::size_t>(capacity_)) {}

TKAttributes::~TKAttributes() = default;

void TKAttributes::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKAttributes*>(source);
  if (other == nullptr) AssignError(source);
  // Clear would empty the source before it is read if a list were assigned to itself.
  if (other == this) return;
  Clear();
  for (int32_t i = 0; i < other->count_; ++i) {
    const TKAttrArray& pair = other->items_[static_cast<std::size_t>(i)];
    Add(pair[0], pair[1], false);
  }
}

TKAttrArray TKAttributes::Items(int32_t index) const {
  if (index < 0 || index >= count_) return TKAttrArray{};
  return items_[static_cast<std::size_t>(index)];
}

void TKAttributes::SetValueAt(int32_t index, const std::string& value) {
  if (index < 0 || index >= count_) return;
  items_[static_cast<std::size_t>(index)][1] = value;
}

void TKAttributes::Reserve(int32_t newCount) {
  // With 10 slots, a request for 10 gives 40; with 300 slots, a request for 60 gives 160, because
  // more than 200 would stand spare.
  const int32_t capacity = xmldetail::GrownCapacity(newCount, capacity_);
  if (capacity == capacity_) return;
  items_.resize(static_cast<std::size_t>(capacity));
  if (capacity < capacity_) items_.shrink_to_fit();
  capacity_ = capacity;
}

bool TKAttributes::UpdateMatch(const std::string& name, const std::string& value) {
  for (int32_t i = 0; i < count_; ++i) {
    TKAttrArray& pair = items_[static_cast<std::size_t>(i)];
    if (pair[0] == name) {
      pair[1] = value;
      return true;
    }
  }
  return false;
}

void TKAttributes::Add(const std::string& name, const std::string& value, bool testMatch) {
  if (name.empty()) return;
  if (testMatch && UpdateMatch(name, value)) return;
  // Below 51 pairs the array changes only when it is full.
  if (count_ + 1 >= capacity_ || count_ + 1 > 50) Reserve(count_ + 1);
  // Assigning into a slot reuses the storage a cleared pair left behind.
  TKAttrArray& slot = items_[static_cast<std::size_t>(count_)];
  slot[0] = name;
  slot[1] = value;
  ++count_;
}

void TKAttributes::Add(const TKAttrArray& pair, bool testMatch) {
  Add(pair[0], pair[1], testMatch);
}

// With testMatch, a repeated name keeps its first position and takes its last value: a=1, b=2, a=3
// added to an empty list leaves a=3, b=2.
void TKAttributes::Add(const std::vector<TKAttrArray>& pairs, bool testMatch) {
  for (const TKAttrArray& pair : pairs)
    Add(pair[0], pair[1], testMatch);
}

void TKAttributes::Insert(int32_t index, const std::string& name, const std::string& value,
                          bool testMatch) {
  if (testMatch && UpdateMatch(name, value)) return;
  // An index outside the list is ignored, unless the list is empty: then any index adds the pair.
  if (index >= 0 && index < count_) {
    Reserve(count_ + 1);
    // Taken after Reserve, whose resize can invalidate iterators. With three pairs and index 1,
    // slots 2 and 1 move to 3 and 2 in that order, so no pair is overwritten before it has moved.
    const auto first = items_.begin() + index;
    std::move_backward(first, items_.begin() + count_, items_.begin() + count_ + 1);
    (*first)[0] = name;
    (*first)[1] = value;
    ++count_;
  } else if (count_ == 0) {
    Add(name, value, testMatch);
  }
}

// The capacity step for a count of 0 never changes the array, so the slots stay allocated.
void TKAttributes::Clear() {
  count_ = 0;
}

std::string TKAttributes::ToText(char quote, bool checkEntity, bool addEmpty) const {
  std::string text;
  AppendText(text, quote, checkEntity, addEmpty);
  return text;
}

std::string TKAttributes::ToText(char quote, bool checkEntity) const {
  return ToText(quote, checkEntity, true);
}

std::string TKAttributes::ToText(char quote) const {
  return ToText(quote, true, true);
}

std::string TKAttributes::ToText(bool checkEntity) const {
  return ToText('"', checkEntity, true);
}

std::string TKAttributes::ToText() const {
  return ToText('"', true, true);
}

void TKAttributes::AppendText(std::string& out, char quote, bool checkEntity, bool addEmpty) const {
  if (quote != '"' && quote != '\'') quote = '"';
  for (int32_t i = 0; i < count_; ++i) {
    const TKAttrArray& pair = items_[static_cast<std::size_t>(i)];
    if (!addEmpty && pair[1].empty()) continue;
    out.push_back(' ');
    out.append(pair[0]);
    out.push_back('=');
    out.push_back(quote);
    // Escaping covers both kinds of quote, so a value cannot end its attribute early whichever one
    // is used. It also escapes every ampersand, so values that already hold references need
    // checkEntity false.
    if (checkEntity)
      xmldetail::AppendEscaped(out, pair[1], xmldetail::EscapeMode::kAttribute);
    else
      out.append(pair[1]);
    out.push_back(quote);
  }
}

}  // namespace kelvane
