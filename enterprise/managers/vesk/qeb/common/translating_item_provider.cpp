// The item provider over the data-management store, with its report and subscription jobs.
#include "enterprise/managers/vesk/qeb/common/translating_item_provider.h"

#include <functional>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/lyx/copy_utilities.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_options.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"
#include "platform/post_office.h"

namespace Vesk::Qeb {
namespace {

const Lyx::StaticName kUserProfileId("__user_profile_id");
const Lyx::StaticName kSourceMachine("__source_machine");

// One request to the data layer, performed by a job control.
class RequestAction final : public Async::Action {
 public:
  using Request = std::function<std::shared_ptr<Async::Job>(Async::ActionHandler&)>;
  explicit RequestAction(Request request) : request_(std::move(request)) {}
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override { return request_(handler); }

 private:
  Request request_;
};

// Runs `step`; a Common::Error it throws is traced at level 3 and dropped, anything else passes.
template <typename Step>
void SkipOnError(Step step) {
  try {
    step();
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogFailure, error);
  }
}

// What every provider job copies from the provider.
class JobBase {
 public:
  JobBase(const ViewScope& scope, Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
      : scope_(scope), post_office_(&post_office), factory_(&factory) {}

 protected:
  ViewScope scope_;
  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
};

// A job of one request: the view it sends and the job control that performs it.
class OneStepJob : public Async::BaseJob, public JobBase {
 public:
  using JobBase::JobBase;
  void Cancel() override { control_.Cancel(); }

 protected:
  // The pattern of the job's objects, with empty options.
  virtual Zud::ViewSpec MakeView(const ItemKey& key) const = 0;
  // The view of `key` with `context` as its options and the scope applied; throws what the
  // pattern makers and the option copies throw.
  void BuildView(const ItemKey& key, const std::shared_ptr<const Lyx::View::Unit>& context) {
    const Zud::ViewSpec view(MakeView(key), context);
    view_ = ApplyViewScope(view, scope_, *factory_);
  }

  Zud::ViewSpec view_;
  Async::JobControl control_;
};

// The jobs of ResolveItem, FindChild and ReportChildren: every reported object, read as an
// item, goes to the consumer until it returns true; the handler receives the report's outcome.
class ReportJobBase : public OneStepJob, private Zud::ReportReader {
 public:
  ReportJobBase(Core::EntryPoint entry, const ViewScope& scope, Zud::PostOffice& post_office,
                const Lyx::Construction::UnitFactory& factory, const ItemKey& key,
                std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer, Async::ActionHandler& handler)
      : OneStepJob(scope, post_office, factory),
        key_(key),
        context_(std::move(context)),
        consumer_(consumer),
        handler_(handler),
        entry_(std::move(entry)),
        delegate_(std::make_shared<Zud::ReportReaderDelegate>(static_cast<Zud::ReportReader&>(*this))) {}

  void Start() {
    BuildView(key_, context_);
    RequestAction report([this](Async::ActionHandler& done) { return post_office_->Report(entry_, view_, delegate_, done); });
    // No describing entity: the handler gets the store's error unchanged, also when it comes
    // inside Perform.
    control_.Perform(report, handler_, nullptr);
  }

 private:
  void ReadObject(const Lyx::View::Unit& object) override {
    // Objects after the consumer has had enough still arrive; they are dropped.
    if (stop_) return;
    SkipOnError([&] {
      std::unique_ptr<Item> item = Unit2Item(object, *factory_);
      stop_ = consumer_.Consume(item);
    });
  }

  ItemKey key_;
  std::shared_ptr<const Lyx::View::Unit> context_;
  ItemConsumer& consumer_;
  Async::ActionHandler& handler_;
  bool stop_ = false;
  Core::EntryPoint entry_;
  std::shared_ptr<Zud::ReportReaderDelegate> delegate_;
};

class ResolveItemJob final : public ReportJobBase {
 public:
  using ReportJobBase::ReportJobBase;

 private:
  Zud::ViewSpec MakeView(const ItemKey& key) const override {
    return Zud::ViewSpec(Query::Patterns::MakeItemPattern(key), nullptr);
  }
};

class FindChildJob final : public ReportJobBase {
 public:
  FindChildJob(Core::EntryPoint entry, const ViewScope& scope, Zud::PostOffice& post_office,
               const Lyx::Construction::UnitFactory& factory, const ItemKey& key, Common::String path_element,
               std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer, Async::ActionHandler& handler)
      : ReportJobBase(std::move(entry), scope, post_office, factory, key, std::move(context), consumer, handler),
        path_element_(std::move(path_element)) {}

 private:
  Zud::ViewSpec MakeView(const ItemKey& key) const override {
    return Zud::ViewSpec(Query::Patterns::MakeChildPattern(key, path_element_), nullptr);
  }

  Common::String path_element_;
};

class ReportChildrenJob final : public ReportJobBase {
 public:
  using ReportJobBase::ReportJobBase;

 private:
  Zud::ViewSpec MakeView(const ItemKey& key) const override {
    return Zud::ViewSpec(Query::Patterns::MakeChildrenPattern(key), nullptr);
  }
};

// Every stored item type goes to the consumer; one step, the report.
class ReportProvidedTypesJob final : public Async::JobComposition<ReportProvidedTypesJob>,
                                     private Zud::WrappedReportReader,
                                     private Zud::SubscriptionReader,
                                     public JobBase {
 public:
  ReportProvidedTypesJob(Core::EntryPoint entry, const ViewScope& scope, Zud::PostOffice& post_office,
                         const Lyx::Construction::UnitFactory& factory, ItemTypeConsumer& consumer,
                         Async::ActionHandler& handler)
      : JobBase(scope, post_office, factory), consumer_(consumer), entry_(std::move(entry)) {
    step_control_->Setup(&handler, nullptr, nullptr);
  }

  void Run() {
    const Zud::ViewSpec view = ApplyViewScope(Zud::ViewSpec(MakeItemTypePattern(*factory_), nullptr), scope_, *factory_);
    RequestAction report([this, view](Async::ActionHandler& done) {
      return post_office_->Report(entry_, view, GetReportReader(), done);
    });
    step_control_->PerformStep(report, nullptr);
  }

 private:
  void ReadObject(const Lyx::View::Unit& object) override {
    SkipOnError([&] {
      const std::shared_ptr<ItemType> type = Unit2Type(object, *factory_);
      consumer_.Consume(type);
    });
  }
  void ObjectCreated(const Lyx::View::Unit& object) override { ReadObject(object); }
  void ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& /*change*/) override {}
  void ObjectDeleted(const Lyx::View::Unit& /*object*/) override {}

  ItemTypeConsumer& consumer_;
  Core::EntryPoint entry_;
};

// The job of one read of a subscription's news.
class ReadUpdatesJob final : public Async::BaseJob, private Zud::SubscriptionReader {
 public:
  ReadUpdatesJob(Zud::Subscription& subscription, const Lyx::Construction::UnitFactory& factory,
                 ItemUpdateConsumer& consumer, Async::ActionHandler& handler)
      : subscription_(&subscription), factory_(&factory), consumer_(consumer), handler_(handler) {}

  void Start() {
    RequestAction read([this](Async::ActionHandler& done) { return subscription_->ReadNews(*this, done); });
    control_.Perform(read, handler_, nullptr);
  }
  void Cancel() override { control_.Cancel(); }

 private:
  void ObjectCreated(const Lyx::View::Unit& object) override {
    SkipOnError([&] {
      std::unique_ptr<Item> item = Unit2Item(object, *factory_);
      consumer_.ItemAdded(item);
    });
  }
  // The view asks for full objects, so `change` is the whole new object.
  void ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& change) override {
    SkipOnError([&] {
      std::unique_ptr<Item> item = Unit2Item(change, *factory_);
      consumer_.ItemChanged(item);
    });
  }
  // A removed object's news carry its key unit.
  void ObjectDeleted(const Lyx::View::Unit& object) override {
    SkipOnError([&] { consumer_.ItemRemoved(Unit2ItemKey(object)); });
  }

  Async::JobControl control_;
  Zud::Subscription* subscription_;
  const Lyx::Construction::UnitFactory* factory_;
  ItemUpdateConsumer& consumer_;
  Async::ActionHandler& handler_;
};

class Subscription final : public ItemUpdateSubscription {
 public:
  Subscription(std::unique_ptr<Zud::Subscription> subscription, const Lyx::Construction::UnitFactory& factory)
      : subscription_(std::move(subscription)), factory_(&factory) {}

  std::shared_ptr<Async::Job> ReadUpdates(ItemUpdateConsumer& consumer, Async::ActionHandler& handler) override {
    auto job = std::make_shared<ReadUpdatesJob>(*subscription_, *factory_, consumer, handler);
    job->Start();
    return job;
  }

 private:
  std::unique_ptr<Zud::Subscription> subscription_;
  const Lyx::Construction::UnitFactory* factory_;
};

// The jobs of SubscribeOnItem and SubscribeOnChildren: the objects in the view now go to the
// consumer, every one; on success the slot receives the subscription.
class SubscribeJobBase : public OneStepJob, private Async::ActionHandler, private Zud::ReportReader {
 public:
  SubscribeJobBase(Core::EntryPoint entry, const ViewScope& scope, Zud::PostOffice& post_office,
                   const Lyx::Construction::UnitFactory& factory, const ItemKey& key,
                   std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer,
                   std::unique_ptr<ItemUpdateSubscription>& slot, Async::ActionHandler& handler)
      : OneStepJob(scope, post_office, factory),
        key_(key),
        context_(std::move(context)),
        consumer_(consumer),
        slot_(slot),
        handler_(handler),
        entry_(std::move(entry)),
        delegate_(std::make_shared<Zud::ReportReaderDelegate>(static_cast<Zud::ReportReader&>(*this))) {}

  void Start() {
    BuildView(key_, context_);
    RequestAction subscribe([this](Async::ActionHandler& done) {
      return post_office_->Subscribe(entry_, view_, delegate_, data_subscription_, done);
    });
    control_.Perform(subscribe, static_cast<Async::ActionHandler&>(*this), nullptr);
  }

 private:
  void Completed(const Common::Error& result) override {
    if (result.IsFailure()) {
      handler_.Completed(result);
      return;
    }
    slot_ = std::make_unique<Subscription>(std::move(data_subscription_), *factory_);
    handler_.Completed(Common::Success);
  }

  void ReadObject(const Lyx::View::Unit& object) override {
    SkipOnError([&] {
      std::unique_ptr<Item> item = Unit2Item(object, *factory_);
      consumer_.Consume(item);  // every object is delivered, whatever the answer
    });
  }

  ItemKey key_;
  std::shared_ptr<const Lyx::View::Unit> context_;
  ItemConsumer& consumer_;
  std::unique_ptr<Zud::Subscription> data_subscription_;
  std::unique_ptr<ItemUpdateSubscription>& slot_;
  Async::ActionHandler& handler_;
  Core::EntryPoint entry_;
  std::shared_ptr<Zud::ReportReaderDelegate> delegate_;
};

class SubscribeOnItemJob final : public SubscribeJobBase {
 public:
  using SubscribeJobBase::SubscribeJobBase;

 private:
  Zud::ViewSpec MakeView(const ItemKey& key) const override {
    return Zud::ViewSpec(Query::Patterns::MakeItemPattern(key), nullptr);
  }
};

class SubscribeOnChildrenJob final : public SubscribeJobBase {
 public:
  using SubscribeJobBase::SubscribeJobBase;

 private:
  Zud::ViewSpec MakeView(const ItemKey& key) const override {
    return Zud::ViewSpec(Query::Patterns::MakeChildrenPattern(key), nullptr);
  }
};

}  // namespace

Zud::ViewSpec ApplyViewScope(const Zud::ViewSpec& view, const ViewScope& scope,
                             const Lyx::Construction::UnitFactory& factory) {
  Zud::ViewSpec scoped = view;
  if (!scope.SessionID.IsNull || !scope.UserProfileID.IsNull) {
    std::unique_ptr<Lyx::Construction::Unit> options = Lyx::Util::CopyComposite(view.options.get(), factory);
    if (!scope.SessionID.IsNull) AddBrowsingSession(*options, scope.SessionID.Value, factory);
    if (!scope.UserProfileID.IsNull) {
      Lyx::Util::AddProperty(*options, kUserProfileId, factory.CreateGuid(scope.UserProfileID.Value), factory);
    }
    scoped.options = std::move(options);
  }
  if (!scope.SourceMachineID.IsNull) {
    std::unique_ptr<Lyx::Construction::Unit> pattern = Lyx::Util::CopyComposite(view.pattern.get(), factory);
    Lyx::Util::AddProperty(*pattern, kSourceMachine, factory.CreateGuid(scope.SourceMachineID.Value), factory);
    scoped.pattern = std::move(pattern);
  }
  return Zud::SetFullObjectNotifications(scoped, factory);
}

std::shared_ptr<Async::Job> TranslatingItemProvider::ReportProvidedTypes(ItemTypeConsumer& consumer,
                                                                         Async::ActionHandler& handler) const {
  auto job = std::make_shared<ReportProvidedTypesJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, consumer,
                                                      handler);
  job->Run();
  return job;
}

std::shared_ptr<Async::Job> TranslatingItemProvider::ResolveItem(const ItemKey& key,
                                                                 std::shared_ptr<const Lyx::View::Unit> context,
                                                                 ItemConsumer& consumer,
                                                                 Async::ActionHandler& handler) const {
  auto job = std::make_shared<ResolveItemJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, key,
                                              std::move(context), consumer, handler);
  job->Start();
  return job;
}

std::shared_ptr<Async::Job> TranslatingItemProvider::SubscribeOnItem(const ItemKey& key,
                                                                     std::shared_ptr<const Lyx::View::Unit> context,
                                                                     ItemConsumer& consumer,
                                                                     std::unique_ptr<ItemUpdateSubscription>& slot,
                                                                     Async::ActionHandler& handler) const {
  auto job = std::make_shared<SubscribeOnItemJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, key,
                                                  std::move(context), consumer, slot, handler);
  job->Start();
  return job;
}

std::shared_ptr<Async::Job> TranslatingItemProvider::FindChild(const ItemKey& parent,
                                                               const Common::String& path_element,
                                                               std::shared_ptr<const Lyx::View::Unit> context,
                                                               ItemConsumer& consumer,
                                                               Async::ActionHandler& handler) const {
  auto job = std::make_shared<FindChildJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, parent, path_element,
                                            std::move(context), consumer, handler);
  job->Start();
  return job;
}

std::shared_ptr<Async::Job> TranslatingItemProvider::ReportChildren(const ItemKey& parent,
                                                                    std::shared_ptr<const Lyx::View::Unit> context,
                                                                    ItemConsumer& consumer,
                                                                    Async::ActionHandler& handler) const {
  auto job = std::make_shared<ReportChildrenJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, parent,
                                                 std::move(context), consumer, handler);
  job->Start();
  return job;
}

std::shared_ptr<Async::Job> TranslatingItemProvider::SubscribeOnChildren(
    const ItemKey& parent, std::shared_ptr<const Lyx::View::Unit> context, ItemConsumer& consumer,
    std::unique_ptr<ItemUpdateSubscription>& slot, Async::ActionHandler& handler) const {
  auto job = std::make_shared<SubscribeOnChildrenJob>(CORE_ENTRY_POINT(), scope_, *post_office_, *factory_, parent,
                                                      std::move(context), consumer, slot, handler);
  job->Start();
  return job;
}

}  // namespace Vesk::Qeb
