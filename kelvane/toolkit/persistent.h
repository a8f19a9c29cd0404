// Base classes of copyable objects and of owned components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/export.h"
#include "kelvane/toolkit/errors.h"

namespace kelvane {

/// Raised when Assign is given a source of the wrong class, or none.
class KELVANE_API EConvertError : public EKelvaneError {
 public:
  using EKelvaneError::EKelvaneError;
};

/// An object that can copy another of its kind with Assign and knows its class name.
class KELVANE_API TPersistent {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  /// The base refuses every source: "Cannot assign a <source> to a <target>."
  virtual void Assign(const TPersistent* source);
  virtual std::string ClassName() const { return "TPersistent"; }

 protected:
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

/// A persistent object that may have an owner; the owner frees the components it owns
/// when it is destroyed. A component given an owner must live on the heap: its ownership
/// passes to the owner. A component destroyed before its owner leaves the owner's list.
class KELVANE_API TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;

  std::string ClassName() const override { return "TComponent"; }

  TComponent* Owner() const { return owner_; }
  int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
  TComponent* Components(int32_t index) const;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }

 private:
  void RemoveComponent(TComponent* component);

  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::string name_;
  intptr_t tag_ = 0;
};

}  // namespace kelvane
