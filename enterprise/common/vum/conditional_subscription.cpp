#include "enterprise/common/vum/conditional_subscription.h"

#include <utility>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"

namespace Vum::Util {
namespace Detail {
namespace {

const Lyx::StaticName kState("State");

}  // namespace

void StateEquality::ObjectCreated(const Lyx::View::Unit& object) { TestState(object); }

// The first unit is not looked at: only the change tells whether "State" moved.
void StateEquality::ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& change) {
  TestState(change);
}

// A unit that is no composite (an empty diff is a nil) holds no "State".
void StateEquality::TestState(const Lyx::View::Unit& unit) {
  if (!Lyx::Util::IsComposite(unit)) return;
  const Lyx::View::Property* state = Lyx::Util::FindProperty(unit, kState);
  if (state == nullptr) return;
  Test(Lyx::Util::GetValue<unsigned int>(state->GetValue()));
}

void QuantityEquality::ObjectCreated(const Lyx::View::Unit& /*object*/) { Test(++count_); }

void QuantityEquality::ObjectDeleted(const Lyx::View::Unit& /*object*/) { Test(--count_); }

}  // namespace Detail

namespace {

const Lyx::StaticName kObjectId("ObjectID");

std::shared_ptr<ConditionalSubscription> StartConditionalSubscription(
    const Core::EntryPoint& caller, Zud::ViewSpec spec, Zud::PostOffice& post_office,
    std::shared_ptr<Detail::StopCondition> condition, Async::ActionHandler& handler) {
  auto job = std::make_shared<ConditionalSubscription>(caller, std::move(spec), post_office, std::move(condition));
  // The outcome reaches the handler through the job's step control.
  job->Start(handler);
  return job;
}

}  // namespace

std::shared_ptr<Async::Job> WaitForCompletion(const Core::EntryPoint& caller, const Zud::ViewSpec& spec,
                                              uint32_t count, Zud::PostOffice& post_office,
                                              const Lyx::Construction::UnitFactory& /*factory*/,
                                              Async::ActionHandler& handler) {
  if (!spec.pattern) return Async::CompleteImmediatelyWithSuccess(handler);
  if (Lyx::Util::HasTrait(*spec.pattern, kObjectId)) {
    return StartConditionalSubscription(caller, spec, post_office, std::make_shared<Detail::StateEquality>(5u),
                                        handler);
  }
  if (count != 0) {
    return StartConditionalSubscription(caller, MakeCompletedStatePattern(spec), post_office,
                                        std::make_shared<Detail::QuantityEquality>(count), handler);
  }
  return StartConditionalSubscription(caller, MakeUnfinishedStatePattern(spec), post_office,
                                      std::make_shared<Detail::QuantityEquality>(0u), handler);
}

ConditionalSubscription::ConditionalSubscription(const Core::EntryPoint& caller, Zud::ViewSpec spec,
                                                 Zud::PostOffice& post_office,
                                                 std::shared_ptr<Detail::StopCondition> condition)
    : spec_(std::move(spec)), post_office_(&post_office), condition_(std::move(condition)), caller_(caller) {
  SetDescriptor({&ConditionalSubscription::Subscribe, nullptr, &ConditionalSubscription::NextStep, {}});
}

ConditionalSubscription::~ConditionalSubscription() = default;

std::shared_ptr<Async::Job> ConditionalSubscription::Subscribe(Async::ActionHandler& handler) {
  return post_office_->Subscribe(caller_, spec_, GetReportReader(), subscription_, handler);
}

ConditionalSubscription::StepDescriptor ConditionalSubscription::NextStep() {
  if (condition_->IsMet()) return {};
  return {&ConditionalSubscription::ReadNews, nullptr, &ConditionalSubscription::NextStep, {}};
}

std::shared_ptr<Async::Job> ConditionalSubscription::ReadNews(Async::ActionHandler& handler) {
  return subscription_->ReadNews(*condition_, handler);
}

void ConditionalSubscription::ReadObject(const Lyx::View::Unit& object) { condition_->ObjectCreated(object); }

}  // namespace Vum::Util
