#include "enterprise/common/runtime/activity_listen_job.h"

#include <string>
#include <utility>
#include <vector>

#include "core/common/log.h"
#include "core/common/parameterized_error.h"
#include "core/common/trace.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/common/zud/news_actions.h"
#include "enterprise/common/zud/read_actions.h"

namespace Runtime {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x3A7D51C09E64B28Full;
constexpr uint32_t kUninterpretablePropertyCode = 0x017e0001;
// The sites the translator's failures name: the new-object and the change path.
constexpr uint32_t kNewObjectLine = 181;
constexpr uint32_t kChangeLine = 204;

constexpr Common::ErrorParameterSpec kTraceLevelParameters[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kTraceLevelKind("TraceLevel,$module", kTraceLevelParameters);

const Lyx::StaticName kProgress("Progress");
const Lyx::StaticName kEscalationSolution("EscalationSolution");
const Lyx::StaticName kResult("Result");
const Lyx::StaticName kCompletionResult("CompletionResult");
const Lyx::StaticName kState("State");
const Lyx::StaticName kBottleneck("Bottleneck");

constexpr uint32_t kStateStarted = 1;
constexpr uint32_t kStateEscalated = 2;
constexpr uint32_t kStateCompleted = 5;

// Turns the notices about one activity object into listener calls. Keeps the object's last
// known state as a record and calls the listener for the watched properties that changed, in
// the order of its table. Called one notice at a time by its listen job.
class ActivityEventTranslator final : public Zud::SubscriptionReader {
 public:
  ActivityEventTranslator(ActivityListener& listener, const Lyx::Construction::UnitFactory& factory, uint32_t flags)
      : listener_(listener), factory_(&factory), flags_(flags) {
    if ((flags_ & kListenProgress) != 0) table_.push_back({&kProgress, &ActivityEventTranslator::OnProgress});
    if ((flags_ & kListenEscalation) != 0) {
      table_.push_back({&kEscalationSolution, &ActivityEventTranslator::OnEscalationSolution});
    }
    if ((flags_ & kListenState) != 0) {
      table_.push_back({&kResult, &ActivityEventTranslator::OnResult});
      table_.push_back({&kCompletionResult, &ActivityEventTranslator::OnCompletionResult});
      table_.push_back({&kState, &ActivityEventTranslator::OnState});
      table_.push_back({&kBottleneck, &ActivityEventTranslator::OnBottleneck});
    }
  }

  // The object arrived whole: OnActivity, then every watched property it has, as if it had
  // changed from itself.
  void ObjectCreated(const Lyx::View::Unit& object) override {
    record_ = Vum::History::Plain::Activity(Lyx::PlainObjectData(object, *factory_));
    listener_.OnActivity(record_);
    const Lyx::ConstDataAccessor state(object);
    for (const Entry& entry : table_) {
      const Lyx::ConstDataAccessor value = state[*entry.name];
      if (!value.IsValid()) continue;
      try {
        (this->*entry.handler)(value.Get(), value.Get());
      } catch (const Common::Error& error) {
        Report(*entry.name, error, "InterpertProperty", kNewObjectLine);
      }
    }
  }

  // The watched properties that the merged change makes differ, each with its old and new
  // value. A property the old state lacks cannot be read as old and is reported.
  void ObjectChanged(const Lyx::View::Unit& /*key*/, const Lyx::View::Unit& change) override {
    const std::shared_ptr<Lyx::Construction::Unit> old_state = record_.ShareBranch();
    const std::shared_ptr<const Lyx::View::Unit> new_state(Lyx::Util::Merge(*old_state, change, *factory_));
    record_ = Vum::History::Plain::Activity(Lyx::PlainObjectData(*new_state, *factory_));
    const Lyx::ConstDataAccessor before(*old_state);
    const Lyx::ConstDataAccessor after(*new_state);
    for (const Entry& entry : table_) {
      try {
        const Lyx::ConstDataAccessor old_value = before[*entry.name];
        const Lyx::ConstDataAccessor new_value = after[*entry.name];
        if (!new_value.IsValid() || old_value == new_value) continue;
        (this->*entry.handler)(old_value.Get(), new_value.Get());
      } catch (const Common::Error& error) {
        Report(*entry.name, error, "InterpretProperty", kChangeLine);
      }
    }
  }

  // The record stays: a later change is still translated.
  void ObjectDeleted(const Lyx::View::Unit& /*key*/) override { listener_.OnDeleted(record_.GetID()); }

 private:
  using Handler = void (ActivityEventTranslator::*)(const Lyx::View::Unit& old_value,
                                                    const Lyx::View::Unit& new_value);
  struct Entry {
    const Lyx::StaticName* name;
    Handler handler;
  };

  void OnProgress(const Lyx::View::Unit& /*old_value*/, const Lyx::View::Unit& new_value) {
    listener_.OnProgress(record_.GetID(), new_value);
  }
  void OnEscalationSolution(const Lyx::View::Unit& /*old_value*/, const Lyx::View::Unit& new_value) {
    if (!Lyx::Util::IsArray(new_value) || Lyx::GetArraySize(new_value) == 0) return;
    listener_.OnEscalationSolution(record_.GetID(), new_value);
  }
  void OnResult(const Lyx::View::Unit& /*old_value*/, const Lyx::View::Unit& new_value) {
    listener_.OnResult(record_.GetID(), new_value);
  }
  // Only a failure is told, as the unit.
  void OnCompletionResult(const Lyx::View::Unit& /*old_value*/, const Lyx::View::Unit& new_value) {
    if (Lyx::Util::GetValue<Common::Error>(new_value)->IsSuccess()) return;
    listener_.OnCompletionResult(record_.GetID(), new_value);
  }
  // 5 completes; 1 starts unless the activity comes back from an escalation; 2 tells the
  // newest escalated issue when escalations are watched.
  void OnState(const Lyx::View::Unit& old_value, const Lyx::View::Unit& new_value) {
    const unsigned int old_state = Lyx::Util::GetValue<unsigned int>(old_value);
    const unsigned int new_state = Lyx::Util::GetValue<unsigned int>(new_value);
    if (new_state == kStateCompleted) {
      listener_.OnCompleted(record_.GetID());
      return;
    }
    if (new_state == kStateStarted) {
      if (old_state != kStateEscalated) listener_.OnStarted(record_.GetID());
      return;
    }
    if (new_state != kStateEscalated) return;
    if ((flags_ & kListenEscalation) == 0 || !record_.HasEscalatedIssue()) return;
    const std::shared_ptr<Lyx::Construction::Unit> issues = record_.GetEscalatedIssue();
    if (issues == nullptr || !Lyx::Util::IsArray(*issues)) return;
    const uint64_t count = Lyx::GetArraySize(*issues);
    if (count == 0) return;
    listener_.OnEscalation(record_.GetID(), *Lyx::GetArrayElement(*issues, count - 1));
  }
  void OnBottleneck(const Lyx::View::Unit& /*old_value*/, const Lyx::View::Unit& new_value) {
    listener_.OnBottleneck(record_.GetID(), new_value);
  }

  // Traces the failure to interpret `name` at level 4, with `cause` as its reason.
  static void Report(const Lyx::StaticName& name, const Common::Error& cause, const char* function, uint32_t line) {
    const std::string text =
        std::string("[ActivityEventTranslator] Failed to interpret property '") + name.GetText() + "'";
    const std::u16string wide(text.begin(), text.end());
    Common::Error failure = kTraceLevelKind.Make(kUninterpretablePropertyCode, wide.c_str(), {uint64_t{1}},
                                                 COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
    failure.SetReason(cause);
    Common::TraceError(Common::kLogError, failure);
  }

  ActivityListener& listener_;
  const Lyx::Construction::UnitFactory* factory_;
  uint32_t flags_;
  Vum::History::Plain::Activity record_;
  std::vector<Entry> table_;
};

// Stands in for the translator of an activity that has none.
const std::shared_ptr<Zud::SubscriptionReader> kNullReader = std::make_shared<Zud::NullSubscriptionReader>();

}  // namespace

ActivityListenJob::ActivityListenJob(const Zud::ViewSpec& view, ActivityListener& listener,
                                     Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory,
                                     uint32_t flags)
    : DelegatingActivityListener(listener),
      view_(view),
      post_office_(&post_office),
      factory_(&factory),
      flags_(flags) {}

ActivityListenJob::~ActivityListenJob() = default;

void ActivityListenJob::Start(Async::ActionHandler& handler) {
  completion_handler_ = &handler;
  step_handler_.Bind(this);
  step_handler_.Set(&ActivityListenJob::ReadNews);
  step_control_->Setup(static_cast<Async::ActionHandler*>(this), nullptr, this);
  Zud::Actions::Subscribe subscribe(CORE_ENTRY_POINT(), view_, static_cast<Zud::ReportReader&>(*this),
                                    &subscription_, *post_office_);
  step_control_->PerformStep(subscribe, &step_handler_);
}

Common::Error ActivityListenJob::ReadNews() {
  Zud::Actions::ReadNewsCyclic reading(*subscription_, static_cast<Zud::SubscriptionReader&>(*this));
  step_control_->PerformStep(reading, nullptr);
  return Common::Success;
}

void ActivityListenJob::ReadObject(const Lyx::View::Unit& object) { OnObject(object); }

void ActivityListenJob::ObjectCreated(const Lyx::View::Unit& object) { OnObject(object); }

void ActivityListenJob::OnObject(const Lyx::View::Unit& object) {
  const Vum::History::Plain::Activity record(Lyx::PlainObjectData(object, *factory_));
  if (!record.HasID()) return;
  // A fresh translator replaces any earlier one of the ID. The local share keeps it for the
  // call: a "State" 5 it reports erases it from the map inside this call.
  const std::shared_ptr<Zud::SubscriptionReader> translator = std::make_shared<ActivityEventTranslator>(
      static_cast<DelegatingActivityListener&>(*this), *factory_, flags_);
  translators_[record.GetID()] = translator;
  translator->ObjectCreated(object);
}

std::shared_ptr<Zud::SubscriptionReader> ActivityListenJob::FindTranslator(const Lyx::View::Unit& key) const {
  const Common::Guid* id = Lyx::Util::GetValue<Common::Guid>(key);
  const auto found = translators_.find(*id);
  return found != translators_.end() ? found->second : kNullReader;
}

void ActivityListenJob::ObjectChanged(const Lyx::View::Unit& key, const Lyx::View::Unit& change) {
  const std::shared_ptr<Zud::SubscriptionReader> translator = FindTranslator(key);
  translator->ObjectChanged(key, change);
}

void ActivityListenJob::ObjectDeleted(const Lyx::View::Unit& key) {
  const std::shared_ptr<Zud::SubscriptionReader> translator = FindTranslator(key);
  translator->ObjectDeleted(key);
}

void ActivityListenJob::OnCompleted(const Common::Guid& activity_id) {
  translators_.erase(activity_id);
  DelegatingActivityListener::OnCompleted(activity_id);
}

void ActivityListenJob::Completed(const Common::Error& result) {
  if (Async::IsGenuineFailure(result)) DelegatingActivityListener::OnError(result);
  // The handler may release the job: nothing here is touched afterwards.
  completion_handler_->Completed(result);
}

std::unique_ptr<Async::PendingJobAction<ActivityListenJob>> CreateListenAction(
    const Zud::ViewSpec& view, std::shared_ptr<ActivityListener> listener, Zud::PostOffice& post_office,
    const Lyx::Construction::UnitFactory& factory, uint32_t flags) {
  std::shared_ptr<ActivityListenJob> job =
      std::make_shared<ActivityListenJob>(view, *listener, post_office, factory, flags);
  ActivityListenJob* const target = job.get();
  // The record releases the job first, then the listener, so the listener outlives the job.
  auto kept = std::make_shared<Async::Detail::KeptJob<std::shared_ptr<ActivityListener>>>(
      Async::Detail::KeptJob<std::shared_ptr<ActivityListener>>{std::make_tuple(std::move(listener)),
                                                                std::move(job)});
  return std::make_unique<Async::PendingJobAction<ActivityListenJob>>(
      std::shared_ptr<ActivityListenJob>(std::move(kept), target));
}

}  // namespace Runtime
