// The callback of a subscription's news: objects that enter the view, change in it or leave
// it, with the delegate that lets a read share a reader and the reader that ignores all news.
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/lyx/forward.h"

namespace Lyx {
class Unit;
}  // namespace Lyx

namespace Zud {

// Called on the data-management layer's threads, one notice at a time; the units are valid
// only during the call. A notice may throw Common::Error, which ends the read with it.
class SubscriptionReader {
 public:
  SubscriptionReader() = default;
  SubscriptionReader(const SubscriptionReader&) = delete;
  SubscriptionReader& operator=(const SubscriptionReader&) = delete;
  virtual ~SubscriptionReader() = default;

  // An object entered the view.
  virtual void ObjectCreated(const Lyx::View::Unit& object) = 0;
  // An object of the view changed: `change` is in the diff form Lyx::Util::Merge applies to a
  // copy of the object, or the whole new object when the view asked for full objects.
  // Readers use only `change`.
  virtual void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) = 0;
  // An object left the view.
  virtual void ObjectDeleted(const Lyx::View::Unit& object) = 0;

  // The units at the handles, kept alive for the call, given to the forms above. A handle
  // without a unit throws the handle's missing-unit error.
  virtual void ObjectCreatedHandle(const Lyx::Unit& object);
  virtual void ObjectChangedHandle(const Lyx::Unit& object, const Lyx::Unit& change);
  virtual void ObjectDeletedHandle(const Lyx::Unit& object);
};

// Forwards every notice to the reader it shares.
class SubscriptionReaderDelegate : public SubscriptionReader {
 public:
  // `owner` must not be empty.
  explicit SubscriptionReaderDelegate(std::shared_ptr<SubscriptionReader> owner)
      : owner_(std::move(owner)), target_(*owner_) {}
  void ObjectCreated(const Lyx::View::Unit& object) override { target_.ObjectCreated(object); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override {
    target_.ObjectChanged(object, change);
  }
  void ObjectDeleted(const Lyx::View::Unit& object) override { target_.ObjectDeleted(object); }

 private:
  std::shared_ptr<SubscriptionReader> owner_;
  SubscriptionReader& target_;
};

// Ignores every notice; a base for readers that want only some of them.
class NullSubscriptionReader : public virtual SubscriptionReader {
 public:
  void ObjectCreated(const Lyx::View::Unit& /*object*/) override {}
  void ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& /*change*/) override {}
  void ObjectDeleted(const Lyx::View::Unit& /*object*/) override {}
};

}  // namespace Zud
