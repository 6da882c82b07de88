// The framework's error codes (facility 0xF9), its shared static errors and the errors it makes.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/common/error.h"
#include "enterprise/common/async/work_description.h"

namespace Async {

inline constexpr uint32_t kUndefinedResultCode = 0xF90001;
inline constexpr uint32_t kCancelledCode = 0xF90002;
inline constexpr uint32_t kStepsFinishedCode = 0xF90003;
inline constexpr uint32_t kJobFailureCode = 0xF90004;
inline constexpr uint32_t kConsumeStepFailureCode = 0xF90005;
inline constexpr uint32_t kErrorInOperationCode = 0xF90006;
inline constexpr uint32_t kStdExceptionInOperationCode = 0xF90007;
inline constexpr uint32_t kUnknownExceptionInOperationCode = 0xF90008;
inline constexpr uint32_t kDetachedJobResultCode = 0xF90009;
inline constexpr uint32_t kSilentCode = 0xF9000A;
inline constexpr uint32_t kSynchronousActionFailureCode = 0xF9000B;
inline constexpr uint32_t kSequenceEndCode = 0xF9000E;
inline constexpr uint32_t kCyclicSequenceEndCode = 0xF9000F;
inline constexpr uint32_t kNullHandlerCode = 0xF90015;
inline constexpr uint32_t kSilentOtherCode = 0xF90017;

// One shared error, made on first use and kept until unload. Any thread; the error returned is
// the same object for every caller.
class StaticError {
 public:
  // `text_key` is a Common::Texts key, or kNoText.
  static constexpr uint32_t kNoText = 0xFFFFFFFF;
  constexpr StaticError(uint32_t code, uint32_t text_key) : code_(code), text_key_(text_key) {}
  StaticError(const StaticError&) = delete;
  StaticError& operator=(const StaticError&) = delete;
  ~StaticError();

  const Common::Error& Get() const;
  uint32_t GetCode() const { return code_; }

 private:
  struct Holder {
    Common::Error error;
  };
  uint32_t code_;
  uint32_t text_key_;
  mutable std::atomic<Holder*> error_{nullptr};
};

// The records in the order they are registered: 0xF90001, 0xF90002, 0xF9000A, 0xF90003,
// 0xF9000E, 0xF9000F.
struct UndefinedResultError {
  static const Common::Error& Get();
};
struct StepsFinishedError {
  static const Common::Error& Get();
};
struct CyclicSequenceEndError {
  static const Common::Error& Get();
};

// A new 0xF90002 with the localized cancel text at `location`.
Common::Error MakeCancelledError(const Common::ErrorLocation& location);
// A new 0xF90001 "Pending job is empty" with the parameter "TraceLevel" 1.
Common::Error MakePendingJobEmptyError();
// A new 0xF90004 with the description's text at its location.
Common::Error MakeJobFailureError(const WorkDescription& description);

// True when `error` or one of its inner reasons has `code`.
bool ChainHoldsCode(const Common::Error& error, uint32_t code);

// A failure whose chain holds none of 0xF90002, 0xF9000A and 0xF90017.
bool IsGenuineFailure(const Common::Error& error);

}  // namespace Async
