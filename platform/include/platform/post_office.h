// The host's data-management post office (service 272) as the module reaches it: reports of
// the stored objects a view selects, and subscriptions whose news are read one read at a time;
// and its object registry (service 273), which stores, changes and removes objects. Shared by
// the module and the host.
//
// Every operation returns the running job (empty when it has already completed) and ends with
// exactly one Completed on the handler it was given, also after a cancel through the job. The
// readers are called on the host's threads before that completion.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

// A subscription handle; deleting it ends the subscription. Owned by whoever holds the slot.
class Subscription {
 public:
  Subscription() = default;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  virtual ~Subscription() = default;

  // Hands the news since the previous read to `reader` (borrowed until the completion), in
  // the order they happened, then completes. When none is pending it waits for news.
  virtual std::shared_ptr<Async::Job> ReadNews(SubscriptionReader& reader, Async::ActionHandler& handler) = 0;
};

class PostOffice {
 public:
  PostOffice() = default;
  PostOffice(const PostOffice&) = delete;
  PostOffice& operator=(const PostOffice&) = delete;
  virtual ~PostOffice() = default;

  // Reports the objects the view selects now, as Report does, puts a new subscription into
  // `slot` (read it after a successful completion), then completes. The entry point and view
  // may be freed when the call returns.
  virtual std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& entry, const ViewSpec& view,
                                                std::shared_ptr<ReportReader> reader,
                                                std::unique_ptr<Subscription>& slot,
                                                Async::ActionHandler& handler) = 0;
  // Calls the reader's ReadObject once for each stored object the view selects, then completes.
  virtual std::shared_ptr<Async::Job> Report(const Core::EntryPoint& entry, const ViewSpec& view,
                                             std::shared_ptr<ReportReader> reader,
                                             Async::ActionHandler& handler) = 0;
};

class ObjectRegistry {
 public:
  ObjectRegistry() = default;
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;
  virtual ~ObjectRegistry() = default;

  // Stores a new object, or carries out a write-operation record (such as a delete by
  // pattern). `object` may be freed when the call returns.
  virtual std::shared_ptr<Async::Job> Register(const Lyx::View::Unit& object, Async::ActionHandler& handler) = 0;
  // Held for the host's own callers; the module never calls it.
  virtual void Reserved() = 0;
  // Merges `change` (in the diff form) into the stored object whose key is `key`. Both may be
  // freed when the call returns.
  virtual std::shared_ptr<Async::Job> Update(const Lyx::View::Unit& key, const Lyx::View::Unit& change,
                                             Async::ActionHandler& handler) = 0;
};

}  // namespace Zud
