// The stop conditions of the wait for completion: subscription readers that watch the news of
// activity objects and raise a flag once the wait may end.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/subscription_reader.h"

namespace Vum::Util::Detail {

// Notices come one at a time, from the thread that reads the news; not safe for concurrent use.
class StopCondition : public Zud::NullSubscriptionReader {
 public:
  // Once true, stays true.
  virtual bool IsMet() const = 0;
};

// Met once a notice makes the watched value equal the expected one; never unset.
template <typename T>
class EqualityCondition : public StopCondition {
 public:
  explicit EqualityCondition(T expected) : expected_(expected) {}
  bool IsMet() const override { return met_; }

 protected:
  void Test(T value) {
    if (value == expected_) met_ = true;
  }

 private:
  const T expected_;
  bool met_ = false;
};

// Watches "State" of the created object, and of the change of a changed one. A "State" of
// another kind than dword throws the object model's type mismatch 0xfa000a from the notice.
class StateEquality final : public EqualityCondition<unsigned int> {
 public:
  using EqualityCondition::EqualityCondition;
  void ObjectCreated(const Lyx::View::Unit& object) override;
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override;

 private:
  void TestState(const Lyx::View::Unit& unit);
};

// Counts the objects in the view from 0: +1 per creation, -1 per deletion (modulo 2^32), and
// tests for equality after every notice, so a later notice that moves the count on does not
// undo it.
class QuantityEquality final : public EqualityCondition<unsigned int> {
 public:
  using EqualityCondition::EqualityCondition;
  void ObjectCreated(const Lyx::View::Unit& object) override;
  void ObjectDeleted(const Lyx::View::Unit& object) override;

 private:
  unsigned int count_ = 0;
};

}  // namespace Vum::Util::Detail
