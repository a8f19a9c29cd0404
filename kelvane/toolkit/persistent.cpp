/*
 * Refuses copies between objects by throwing, and keeps the ownership tree of components. A
 * component joins its owner's list on construction. An owner destroyed first frees that list from
 * the back; a component destroyed first takes itself out of it.
 */
#include "kelvane/toolkit/persistent.h"

#include <algorithm>

namespace kelvane {

void TPersistent::Assign(const TPersistent* source) { AssignError(source); }

void TPersistent::AssignError(const TPersistent* source) const {
  // A null source gives "Cannot assign a Nil to a TComponent." when the target is a TComponent.
  const std::string sourceName = source != nullptr ? source->ClassName() : "Nil";
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName() + ".");
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.emplace_back(this);
}

TComponent::~TComponent() {
  // Free owned components last-first; each one's destructor unregisters it from us.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    // Already off the list, so with no owner its destructor, run as last leaves scope, skips
    // RemoveComponent.
    last->owner_ = nullptr;
  }
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) return nullptr;
  return components_[static_cast<std::size_t>(index)].get();
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [component](const auto& owned) { return owned.get() == component; });
  if (it != components_.end()) {
    (void)it->release();  // the component is being destroyed by someone else
    components_.erase(it);
  }
}

}  // namespace kelvane
