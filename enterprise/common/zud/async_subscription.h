// A subscription whose news are answered with asynchronous work: each read turns every piece of
// news into an action calling an asynchronous reader, run one after another.
//
//   auto handle = std::make_unique<Zud::AsyncSubscription>(factory);
//   ... a subscribe request fills *handle->GetSubscriptionSlot() ...
//   auto job = handle->ReadNews(reader, handler);  // reader's jobs run in order of the news
#pragma once
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/asynchronizer.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/subscription_reader.h"

namespace Zud {

class Subscription;

// The asynchronous callbacks of a subscription's news; each returns its job (empty when it
// completed at once) and completes `handler` once. The units are shared and never changed.
class AsyncSubscriptionReader {
 public:
  AsyncSubscriptionReader() = default;
  AsyncSubscriptionReader(const AsyncSubscriptionReader&) = delete;
  AsyncSubscriptionReader& operator=(const AsyncSubscriptionReader&) = delete;
  virtual ~AsyncSubscriptionReader() = default;

  virtual std::shared_ptr<Async::Job> ObjectCreated(std::shared_ptr<const Lyx::View::Unit> object,
                                                    Async::ActionHandler& handler) = 0;
  // The units in the order the subscription delivers them: the object, then the change.
  virtual std::shared_ptr<Async::Job> ObjectChanged(std::shared_ptr<const Lyx::View::Unit> object,
                                                    std::shared_ptr<const Lyx::View::Unit> change,
                                                    Async::ActionHandler& handler) = 0;
  virtual std::shared_ptr<Async::Job> ObjectDeleted(std::shared_ptr<const Lyx::View::Unit> object,
                                                    Async::ActionHandler& handler) = 0;
};

// Owns the subscription a subscribe request puts into its slot; destroying the handle ends it.
class AsyncSubscription {
 public:
  // `factory` is borrowed and copies the news units; it must outlive the handle.
  explicit AsyncSubscription(const Lyx::Construction::UnitFactory& factory);
  AsyncSubscription(const AsyncSubscription&) = delete;
  AsyncSubscription& operator=(const AsyncSubscription&) = delete;
  virtual ~AsyncSubscription();

  // One read of the news: each piece becomes an action calling `reader` (borrowed until the
  // handler has been called), performed one at a time. `handler` gets the read's result, or
  // 0x00fc0001 with the refusal as reason once the actions' consumer refused one. With no
  // subscription in the slot, `handler` gets 0xF90001 at once and the job is empty.
  virtual std::shared_ptr<Async::Job> ReadNews(AsyncSubscriptionReader& reader, Async::ActionHandler& handler);

  // Where the subscribe request leaves the subscription.
  std::unique_ptr<Subscription>* GetSubscriptionSlot() { return &subscription_; }

 private:
  std::unique_ptr<Subscription> subscription_;
  const Lyx::Construction::UnitFactory* factory_;
};

namespace AsyncSubscriptionImpl {

// One read of a subscription's news as a source of actions. Delivery must be one at a time,
// no news after the completion.
class SubscriptionActionReader final : public Async::ActionReader,
                                       private SubscriptionReader,
                                       private Async::ActionHandler {
 public:
  // All borrowed; they must outlive the read.
  SubscriptionActionReader(Subscription& subscription, const Lyx::Construction::UnitFactory& factory,
                           AsyncSubscriptionReader& reader);

  // Starts the subscription's read with this object as its reader and its handler.
  std::shared_ptr<Async::Job> Read(Async::ActionConsumer& consumer, Async::ActionHandler& handler) override;

 private:
  void ObjectCreated(const Lyx::View::Unit& object) override;
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override;
  void ObjectDeleted(const Lyx::View::Unit& object) override;
  void Completed(const Common::Error& result) override;
  // Hands `action` to the consumer unless an earlier one was refused; drops it otherwise.
  void Offer(std::unique_ptr<Async::Action> action);

  Subscription* subscription_;
  const Lyx::Construction::UnitFactory* factory_;
  AsyncSubscriptionReader* reader_;
  Async::ActionConsumer* event_handler_ = nullptr;
  Async::ActionHandler* handler_ = nullptr;
  Common::Error consumer_result_;
};

}  // namespace AsyncSubscriptionImpl
}  // namespace Zud
