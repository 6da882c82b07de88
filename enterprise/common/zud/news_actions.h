// Actions that read a subscription's news: once, or over and over until cancelled.
//
//   Zud::Actions::ReadNewsCyclic reading(*subscription, reader);
//   control.Perform(reading, waiter, nullptr);  // news reach `reader` until control.Cancel()
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/zud/async_subscription.h"
#include "platform/post_office.h"

namespace Zud::Actions {

// Borrows both; they must outlive every job the action starts. May be performed again.
class ReadNews final : public Async::Action {
 public:
  ReadNews(Subscription& subscription, SubscriptionReader& reader)
      : subscription_(&subscription), reader_(&reader) {}

  // The subscription's read of the news since the previous one; the handler gets its result.
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  Subscription* subscription_;
  SubscriptionReader* reader_;
};

// Borrows both, as ReadNews does.
class ReadNewsCyclic final : public Async::Action {
 public:
  ReadNewsCyclic(Subscription& subscription, SubscriptionReader& reader)
      : subscription_(&subscription), reader_(&reader) {}

  // Reads the news again at once after every successful read; the handler gets the first
  // failed read's error once, or the cancellation after a Cancel through the job.
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  Subscription* subscription_;
  SubscriptionReader* reader_;
};

// Borrows both; they must outlive every job the action starts. May be performed again.
class AsyncReadNews final : public Async::Action {
 public:
  AsyncReadNews(AsyncSubscription& subscription, AsyncSubscriptionReader& reader)
      : subscription_(&subscription), reader_(&reader) {}

  // The handle's read of the news: each piece becomes a job of the reader, one at a time.
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  AsyncSubscription* subscription_;
  AsyncSubscriptionReader* reader_;
};

// Borrows both, as AsyncReadNews does; repeats it as ReadNewsCyclic repeats ReadNews.
class AsyncReadNewsCyclic final : public Async::Action {
 public:
  AsyncReadNewsCyclic(AsyncSubscription& subscription, AsyncSubscriptionReader& reader)
      : subscription_(&subscription), reader_(&reader) {}

  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  AsyncSubscription* subscription_;
  AsyncSubscriptionReader* reader_;
};

}  // namespace Zud::Actions
