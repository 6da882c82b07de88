/*
 * Pulls queued events on one thread and replays them into this object, whose overrides filter or
 * rescale some notices, record failures and pass the rest on to the borrowed listener through the
 * delegating base. The failures gather as items of one array unit, which is condensed into a
 * single error at the end. A finish marker or an error notice sets finished_, and Process tests
 * that flag after each event, so whatever is still queued by then is not delivered.
 */
#include "enterprise/common/vum/replica/event_processor.h"

#include <string>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/vum/command/command_errors.h"
#include "enterprise/common/vum/history/activity.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5C1E0B7A93D24F61ull;

// The value list given to Make in CreateCumulativeError has to match this table: one number, the
// count.
constexpr Common::ErrorParameterSpec kFailCountParameters[] = {{"FailCount", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kCumulativeKind("FailCount,$module", kFailCountParameters);

Common::String Decimal(uint64_t number) {
  const std::string digits = std::to_string(number);
  return Common::String(digits.begin(), digits.end());
}

bool IsNil(const Lyx::View::Unit& unit) {
  return Lyx::Util::GetValueTypeIndex(unit) == Lyx::IndexOf(Lyx::ValueTypeIndex::kNil);
}

// Chooses the failure a cumulative error names: the first one, unless it is an invalid-event
// failure (then the next, whatever it is) or a later one passes a command's result through.
class ErrorExtractor final : public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  // Until found_ is set, each failure replaces the one before, so a run of invalid-event failures
  // is skipped as soon as another follows; if there are only such failures, the last stays chosen.
  // After that only pass-through errors replace it, the latest winning. Example: invalid, invalid,
  // A, B chooses A; with a pass-through error C after B it is C.
  bool Process(const Lyx::View::Unit& item) override {
    Common::Error failure = GetErrorValue(item);
    if (found_ && !IsPassThroughError(failure)) return false;
    // Has to be tested before the move below empties `failure`. One without a head has no code to
    // read and counts as found.
    if (failure.GetHead() == nullptr || failure.GetCode() != kInvalidEventCode) found_ = true;
    chosen_ = std::move(failure);
    return false;
  }
  const Common::Error& Chosen() const { return chosen_; }

 private:
  Common::Error chosen_;
  bool found_ = false;
};

}  // namespace

EventProcessor::EventProcessor(std::shared_ptr<EventReader> reader, Runtime::ActivityListener& target, uint32_t first,
                               uint32_t last, uint32_t total, uint32_t count,
                               std::shared_ptr<const Lyx::View::Unit> own_progress,
                               const Lyx::Construction::UnitFactory& factory,
                               std::shared_ptr<BottleneckConverter> converter)
    : DelegatingActivityListener(target),
      reader_(std::move(reader)),
      factory_(&factory),
      range_(std::make_unique<ProgressRange>(first, last, total, count, factory)),
      united_completion_result_(factory.CreateArray()),
      own_progress_(std::move(own_progress)),
      converter_(std::move(converter)) {
  Lyx::Util::AddFlagTrait(*united_completion_result_, "UnitedCompletionResult", factory);
}

EventProcessor::~EventProcessor() = default;

Common::Error EventProcessor::Process() {
  // The array is not cleared, so a repeated call gives the same outcome again and, with two or
  // more failures, traces them again.
  if (finished_) return CreateCumulativeError();
  for (;;) {
    std::shared_ptr<ActivityEvent> event;
    (void)reader_->Read(event);
    if (event == nullptr) {
      return Common::Error(kInvalidEventCode, u"Invalid behavior!",
                           COMMON_ERROR_LOCATION_AT(kFileConstant, "Process", 88));
    }
    // Gets this object, not the target, so that the overrides below see the notice first. What an
    // override did before the listener threw, such as recording a failure or finishing, stays in
    // force.
    try {
      event->Deliver(*this);
    } catch (const Common::Error& error) {
      Common::TraceError(1, error);
    }
    event.reset();
    if (finished_) return CreateCumulativeError();
  }
}

void EventProcessor::Finish(const Common::Error& reason) {
  // Set ahead of the returns, so a success or a cancellation ends the run as well, only without
  // adding a failure.
  finished_ = true;
  if (Async::ChainHoldsCode(reason, Async::kCancelledCode)) return;
  if (reason.IsSuccess()) return;
  AddFailure(factory_->CreateError(reason), Common::Guid());
}

Common::Error EventProcessor::CreateCumulativeError() {
  const uint64_t count = Lyx::GetArraySize(*united_completion_result_);
  if (count == 0) return Common::Error();
  ErrorExtractor extractor;
  Lyx::ForEachArrayElement(*united_completion_result_, extractor);
  // A single failure is returned as it is, without a wrapper. With three, all three are traced,
  // the text and "FailCount" both carry 3, and only the chosen one becomes the reason.
  if (count == 1) return extractor.Chosen();
  for (uint64_t i = 0; i < count; ++i) {
    Common::TraceError(4, GetErrorValue(*Lyx::GetArrayElement(*united_completion_result_, i)));
  }
  const Common::String text = Common::SubstitutePlaceholders(
      Common::String(Common::LookupLocalizedText(Common::Texts::kReplicaCumulativeFailure)),
      {Decimal(count)});
  Common::Error cumulative =
      kCumulativeKind.Make(kCumulativeErrorCode, text.c_str(), {count},
                           COMMON_ERROR_LOCATION_AT(kFileConstant, "CreateCumulativeError", 121));
  cumulative.SetReason(extractor.Chosen());
  return cumulative;
}

void EventProcessor::OnActivity(const Vum::History::Plain::Activity& record) {
  // Progress that arrives ahead of its activity's record is still scaled, because the id is not in
  // the set yet. Without a pattern the set stays empty and all progress is scaled.
  if (own_progress_ != nullptr && Lyx::MatchUnit(record.Branch(), *own_progress_)) {
    own_activities_.insert(record.GetID());
  }
  DelegatingActivityListener::OnActivity(record);
}

void EventProcessor::OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) {
  if (own_activities_.contains(activity_id)) {
    DelegatingActivityListener::OnProgress(activity_id, progress);
    return;
  }
  const std::shared_ptr<const Lyx::View::Unit> scaled = range_->Process(activity_id, progress);
  DelegatingActivityListener::OnProgress(activity_id, *scaled);
}

void EventProcessor::OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) {
  // Tested first so that the converter is never handed a nil. A converter can drop a bottleneck by
  // returning null or nil; without a converter it passes unchanged.
  if (IsNil(bottleneck)) return;
  if (converter_ == nullptr) {
    DelegatingActivityListener::OnBottleneck(activity_id, bottleneck);
    return;
  }
  const std::shared_ptr<const Lyx::View::Unit> converted = converter_->Convert(activity_id, bottleneck);
  if (converted == nullptr || IsNil(*converted)) return;
  DelegatingActivityListener::OnBottleneck(activity_id, *converted);
}

void EventProcessor::OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) {
  const Common::Error* error = Lyx::Util::GetValue<Common::Error>(result);
  // Copied because the item stays in the array after the event has been destroyed. Recorded before
  // the result is passed on, so an exception from the listener cannot lose it.
  if (error->IsFailure()) AddFailure(Lyx::Util::Copy(result, *factory_), activity_id);
  DelegatingActivityListener::OnCompletionResult(activity_id, result);
}

void EventProcessor::OnError(const Common::Error& error) {
  // The first finish wins: a later error is still passed on but not collected. A cancellation ends
  // the run here too, without a failure item.
  if (!finished_) Finish(error);
  DelegatingActivityListener::OnError(error);
}

void EventProcessor::AddFailure(std::unique_ptr<Lyx::Construction::Unit> error_unit, const Common::Guid& activity_id) {
  std::unique_ptr<Lyx::Construction::Unit> item = factory_->CreateComposite();
  Lyx::Util::AddProperty(*item, "Error", std::move(error_unit), *factory_);
  // The null GUID stands for a failure that belongs to no single activity, as Finish passes it;
  // such an item has no "Source".
  if (activity_id != Common::Guid()) {
    Lyx::Util::AddProperty(*item, "Source", factory_->CreateGuid(activity_id), *factory_);
  }
  Lyx::AppendArrayElement(*united_completion_result_, std::move(item));
}

void FinishMarker::Deliver(Runtime::ActivityListener&) {
  // Reaches the processor through its own raw pointer, so the processor must be alive at delivery.
  // When the run has already finished, the reason of this marker is dropped.
  if (!processor_->IsFinished()) processor_->Finish(reason_);
}

Common::Error GetErrorValue(const Lyx::View::Unit& item) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(item, "Error");
  // Returned as an error instead of thrown, so an item without the property still counts and can
  // be chosen like other failures.
  if (property == nullptr) {
    return Common::Error(kMissingErrorValueCode,
                         Common::LookupLocalizedText(Common::Texts::kReplicaMissingErrorValue),
                         COMMON_ERROR_LOCATION_AT(kFileConstant, "GetErrorValue", 182));
  }
  return *Lyx::Util::GetValue<Common::Error>(property->GetValue());
}

}  // namespace Vum
