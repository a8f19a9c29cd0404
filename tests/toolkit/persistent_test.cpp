/*
 * Tests the two base services of the toolkit's objects: the refusal in TPersistent's Assign, with
 * a message naming both classes, and the ownership tree of TComponent. Small classes defined here
 * stand in for real ones. The ownership tests read a log that each Probe writes to in its
 * destructor, so the order of entries shows who was freed and when.
 */
#include "kelvane/toolkit/persistent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvane {
namespace {

// Overrides the class name alone, so there is no copying of its own to hide the base's behaviour.
class TKCell : public TPersistent {
 public:
  std::string ClassName() const override { return "TKCell"; }
};

class TKSheet : public TPersistent {
 public:
  std::string ClassName() const override { return "TKSheet"; }
};

// Even a source of the same class, here the sheet itself, is refused: copying exists only where a
// class provides it. A null source is named Nil.
TEST(AssignTest, BaseRefusesEverySourceNamingBothClasses) {
  TKSheet sheet;
  TKCell cell;
  struct Case {
    const TPersistent* source;
    const char* message;
  };
  const Case cases[] = {
      {&cell, "Cannot assign a TKCell to a TKSheet."},
      {nullptr, "Cannot assign a Nil to a TKSheet."},
      {&sheet, "Cannot assign a TKSheet to a TKSheet."},
  };
  for (const Case& c : cases) {
    try {
      sheet.Assign(c.source);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EConvertError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Records the order in which components are destroyed.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string label, std::vector<std::string>& log)
      : TComponent(owner), label_(std::move(label)), log_(log) {}
  // The label is logged before the TComponent destructor runs, so an owner appears ahead of the
  // components it frees.
  ~Probe() override { log_.push_back(label_); }

 private:
  std::string label_;
  // Must outlive every probe that writes to it, so the tests declare the log first.
  std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerFreesWhatItOwns) {
  std::vector<std::string> log;
  {
    Probe owner(nullptr, "owner", log);
    auto* first = new Probe(&owner, "first", log);  // ownership passes to owner
    auto* second = new Probe(&owner, "second", log);
    auto* grandchild = new Probe(first, "grandchild", log);
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), first);
    EXPECT_EQ(owner.Components(1), second);
    // An index past either end gives null instead of an error.
    EXPECT_EQ(owner.Components(2), nullptr);
    EXPECT_EQ(owner.Components(-1), nullptr);
    EXPECT_EQ(grandchild->Owner(), first);
  }
  // The owner's own destructor body runs first, then it frees its components.
  const std::vector<std::string> expected = {"owner", "second", "first", "grandchild"};
  // The component added last is freed first. The grandchild comes after its own owner, first, and
  // not directly after the root.
  EXPECT_EQ(log, expected);
}

TEST(ComponentTest, ComponentFreedFirstLeavesItsOwner) {
  std::vector<std::string> log;
  Probe owner(nullptr, "owner", log);
  auto* first = new Probe(&owner, "first", log);
  auto* second = new Probe(&owner, "second", log);
  // Deletion must also take the component off its owner's list, which moves second from index 1 to
  // 0.
  delete first;  // NOLINT: a component may be freed before its owner
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), second);
  log.clear();
  // Freeing the owner later must not touch the component freed already.
  std::unique_ptr<Probe> other = std::make_unique<Probe>(nullptr, "other", log);
  auto* third = new Probe(other.get(), "third", log);
  delete third;  // NOLINT
  // Had third stayed on the list, it would be freed a second time here; the log must hold it once.
  other.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"third", "other"}));
}

}  // namespace
}  // namespace kelvane
