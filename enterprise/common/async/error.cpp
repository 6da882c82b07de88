#include "enterprise/common/async/error.h"

#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
#include "enterprise/common/async/detail/trace_level_error.h"

namespace Async {
namespace {

constexpr Common::ErrorParameterSpec kTraceLevelParameters[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kTraceLevelKind("TraceLevel,$module", kTraceLevelParameters);

constinit const StaticError kUndefinedResult(kUndefinedResultCode, Common::Texts::kAsyncUndefinedResult);
constinit const StaticError kCancelled(kCancelledCode, Common::Texts::kAsyncOperationCancelled);
constinit const StaticError kSilent(kSilentCode, StaticError::kNoText);
constinit const StaticError kStepsFinished(kStepsFinishedCode, StaticError::kNoText);
constinit const StaticError kSequenceEnd(kSequenceEndCode, StaticError::kNoText);
constinit const StaticError kCyclicSequenceEnd(kCyclicSequenceEndCode, StaticError::kNoText);

}  // namespace

namespace Detail {

Common::Error MakeTraceLevelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location) {
  return kTraceLevelKind.Make(code, text, {uint64_t{1}}, location);
}

}  // namespace Detail

StaticError::~StaticError() { delete error_.exchange(nullptr, std::memory_order_acq_rel); }

const Common::Error& StaticError::Get() const {
  if (Holder* existing = error_.load(std::memory_order_acquire)) return existing->error;
  const char16_t* text = text_key_ == kNoText ? nullptr : Common::LookupLocalizedText(text_key_);
  const Common::ErrorLocation location = COMMON_ERROR_LOCATION();
  auto* fresh = new Holder{Common::Error(code_, text, location)};
  Holder* expected = nullptr;
  if (error_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh->error;
  delete fresh;  // another thread published first
  return expected->error;
}

const Common::Error& UndefinedResultError::Get() { return kUndefinedResult.Get(); }
const Common::Error& StepsFinishedError::Get() { return kStepsFinished.Get(); }
const Common::Error& CyclicSequenceEndError::Get() { return kCyclicSequenceEnd.Get(); }

Common::Error MakeCancelledError(const Common::ErrorLocation& location) {
  return Common::Error(kCancelledCode, Common::LookupLocalizedText(Common::Texts::kAsyncOperationCancelled), location);
}

Common::Error MakePendingJobEmptyError() {
  return Detail::MakeTraceLevelError(kUndefinedResultCode, u"Pending job is empty", COMMON_ERROR_LOCATION());
}

Common::Error MakeJobFailureError(const WorkDescription& description) {
  return Common::Error(kJobFailureCode, description.text.c_str(), description.location);
}

bool ChainHoldsCode(const Common::Error& error, uint32_t code) {
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (record->code == code) return true;
  }
  return false;
}

bool IsGenuineFailure(const Common::Error& error) {
  if (error.IsSuccess()) return false;
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (record->code == kCancelledCode || record->code == kSilentCode || record->code == kSilentOtherCode) return false;
  }
  return true;
}

}  // namespace Async
