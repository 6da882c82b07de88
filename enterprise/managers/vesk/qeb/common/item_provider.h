// The item tree as callers see it: a provider that reports item types, resolves, finds and
// reports items and follows their changes, and the consumers it hands its answers to.
//
//   Collector items;                       // an ItemConsumer
//   TestSupport::WaitableHandler done;     // any Async::ActionHandler
//   std::shared_ptr<Async::Job> job = provider.ResolveItem(key, nullptr, items, done);
//   // keep `job`, `items` and `done` until done.Completed has run
//
// Every operation starts its job and returns it, never empty; the handler is called exactly
// once, on the data layer's thread, possibly before the operation returns. A failure before
// the request is sent (a context unit that is no composite, a pattern that cannot be built) is
// thrown instead: then nothing was sent and the handler is never called. Finding nothing is
// success. An object that cannot be read as an item or item type is traced at level 3 and
// skipped.
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/managers/vesk/qeb/common/item_type.h"
#include "enterprise/serialize/optional.h"

namespace Zud {
struct ViewSpec;
}  // namespace Zud

namespace Vesk::Qeb {

// Receives items one at a time. It may take the item out of the pointer; one left there is
// destroyed after the call. True: no more items wanted.
class ItemConsumer : public Common::NonCopyable {
 public:
  virtual ~ItemConsumer() = default;
  virtual bool Consume(std::unique_ptr<Item>& item) = 0;
};

class ItemTypeConsumer {
 public:
  virtual ~ItemTypeConsumer() = default;
  virtual void Consume(const std::shared_ptr<ItemType>& type) = 0;
};

// What changed since the previous read; items as with ItemConsumer::Consume.
class ItemUpdateConsumer {
 public:
  virtual ~ItemUpdateConsumer() = default;
  virtual void ItemAdded(std::unique_ptr<Item>& item) = 0;
  virtual void ItemChanged(std::unique_ptr<Item>& item) = 0;
  virtual void ItemRemoved(const ItemKey& key) = 0;
};

// Destroying it ends the subscription; it must outlive every read running on it.
class ItemUpdateSubscription : public Common::NonCopyable {
 public:
  virtual ~ItemUpdateSubscription() = default;
  // Reads the news pending now once (waiting for some when there are none) into `consumer`;
  // `handler` receives the read's outcome. Both borrowed until then.
  virtual std::shared_ptr<Async::Job> ReadUpdates(ItemUpdateConsumer& consumer, Async::ActionHandler& handler) = 0;
};

// The operations keep copies of keys, texts and the context pointer; the consumers, the slot
// and the handler are borrowed until the handler has been called. The context unit (may be
// null) becomes the request's options. Any thread, also at once.
class ItemProvider : public Common::NonCopyable {
 public:
  virtual ~ItemProvider() = default;

  // Every object of class "Vesk::Qeb::ItemType".
  virtual std::shared_ptr<Async::Job> ReportProvidedTypes(ItemTypeConsumer& consumer,
                                                          Async::ActionHandler& handler) const = 0;
  // The items whose "ID" equals `key`, until the consumer returns true.
  virtual std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, std::shared_ptr<const Lyx::View::Unit> context,
                                                  ItemConsumer& consumer, Async::ActionHandler& handler) const = 0;
  // The items whose "ID" equals `key` now (every one, whatever the consumer returns); on success
  // `slot` then holds the subscription to their changes, and what it held before is destroyed.
  // On failure the slot is left as it was.
  virtual std::shared_ptr<Async::Job> SubscribeOnItem(const ItemKey& key, std::shared_ptr<const Lyx::View::Unit> context,
                                                      ItemConsumer& consumer,
                                                      std::unique_ptr<ItemUpdateSubscription>& slot,
                                                      Async::ActionHandler& handler) const = 0;
  // The children of `parent` whose path element is `path_element`.
  virtual std::shared_ptr<Async::Job> FindChild(const ItemKey& parent, const Common::String& path_element,
                                                std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer,
                                                Async::ActionHandler& handler) const = 0;
  // The children of `parent`, until the consumer returns true.
  virtual std::shared_ptr<Async::Job> ReportChildren(const ItemKey& parent,
                                                     std::shared_ptr<const Lyx::View::Unit> context,
                                                     ItemConsumer& consumer, Async::ActionHandler& handler) const = 0;
  // As SubscribeOnItem, for the children of `parent`.
  virtual std::shared_ptr<Async::Job> SubscribeOnChildren(const ItemKey& parent,
                                                          std::shared_ptr<const Lyx::View::Unit> context,
                                                          ItemConsumer& consumer,
                                                          std::unique_ptr<ItemUpdateSubscription>& slot,
                                                          Async::ActionHandler& handler) const = 0;
};

// Whose view of the store a request takes; an empty part adds nothing.
struct ViewScope {
  Core::Optional<Common::Guid> SessionID;
  Core::Optional<Common::Guid> SourceMachineID;
  Core::Optional<Common::Guid> UserProfileID;
};

// A new view: the options copied with "BrowsingSession" (SessionID) and "__user_profile_id"
// (UserProfileID) when either is set, the pattern copied with "__source_machine"
// (SourceMachineID) when that is set, and in every case the options with
// "FullObjectNotifications" = true. `view` is not changed. Options or a pattern that must be
// copied and are no composite throw the type mismatch.
Zud::ViewSpec ApplyViewScope(const Zud::ViewSpec& view, const ViewScope& scope,
                             const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Qeb
