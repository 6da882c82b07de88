// The error value of the whole system: a shared, immutable chain of error records.
//
//   Common::Error e(0x00FC0031, u"Bad value", COMMON_ERROR_LOCATION());
//   e.AddPosixError(errno);  // the POSIX reason becomes the inner record
//   if (!e.IsSuccess()) throw e;
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error_location.h"
#include "core/common/error_record.h"
#include "core/common/string.h"
#include "platform/api.h"

namespace Common {

// Copies share the chain (atomic counts), so values may be copied and released on any thread.
// A chain shared by several values is never changed: SetReason and AddPosixError copy a shared
// head first. No operation throws; when a record cannot be allocated the error holds the
// static out-of-memory record (code 0xFFF2).
//
// The type's run-time identity (type information, virtual table, DummyVirtualMethod) is the
// host's, so the host and every module catch the same type. The destructor is not virtual.
class PLATFORM_API Error {
 public:
  // The empty error: success.
  constexpr Error() noexcept : head_(nullptr) {}
  // Code 0 gives the empty error; otherwise one record without text.
  Error(uint32_t code, const ErrorLocation& location) noexcept;
  // Code 0 gives the empty error. A text inside the loaded text bundle, or none, is kept by
  // pointer; any other text is copied into the record.
  Error(uint32_t code, const char* text, const ErrorLocation& location) noexcept;
  Error(uint32_t code, const char16_t* text, const ErrorLocation& location) noexcept;
  // Shares `head` (may be null) as the head record.
  explicit Error(ErrorRecord* head) noexcept;

  Error(const Error& other) noexcept;
  Error(Error&& other) noexcept;
  Error& operator=(const Error& other) noexcept;
  Error& operator=(Error&& other) noexcept;
  ~Error();

  // Defined by the host; gives the type its run-time identity.
  virtual void DummyVirtualMethod();

  // True with no head, or a head whose code is 0.
  bool IsSuccess() const noexcept { return head_ == nullptr || head_->code == 0; }
  bool IsFailure() const noexcept { return !IsSuccess(); }

  // Head access; an empty error answers 0, an empty location, no text and no parameters.
  uint32_t GetCode() const noexcept { return head_ ? head_->code : 0; }
  ErrorLocation GetLocation() const noexcept;
  String GetText() const;
  uint64_t GetNumberParameter(const char* name) const noexcept;
  const char* GetAsciiParameter(const char* name) const noexcept;
  const char16_t* GetWideParameter(const char* name) const noexcept;
  // Comma-separated; empty for an empty error.
  const char* GetParameterNames() const noexcept;
  // The inner reason as an error of its own (shares the chain); empty when there is none.
  Error GetReason() const noexcept;
  // The head record, or null; borrowed for as long as this value holds it.
  const ErrorRecord* GetHead() const noexcept { return head_; }

  // Makes `inner`'s chain the reason of this error's head; an empty `inner` clears it. An
  // empty error takes the chain itself. Does nothing when a shared head cannot be copied.
  void SetReason(const Error& inner) noexcept;

  // Attaches a POSIX record (code 0xFFF1, parameter "code" = `errno_value`) as the inner
  // reason; on an empty error it becomes the head.
  void AddPosixError(int errno_value) noexcept;

  // The static record used when memory is exhausted: code 0xFFF2, no text, no location.
  static ErrorRecord* GetOutOfMemoryRecord() noexcept;

  // Releases one reference of `record` and of every inner record it was the last holder of.
  static void ReleaseRecords(ErrorRecord* record) noexcept;

  // The chain's byte form: the version byte 0x01, then every record, outermost first. The
  // caller owns the array; `size` receives its length.
  std::unique_ptr<uint8_t[]> Serialize(uint32_t& size) const;
  // The chain read back from `bytes[0, size)`, which is all it reads. Never fails: a malformed
  // input gives the records that were complete before the fault, or the empty error.
  static Error Deserialize(const uint8_t* bytes, uint32_t size) noexcept;

  // The whole chain as a multi-line text, a block per record, outermost first; the localized
  // success text for a success.
  static String GetDescription(const Error& error);
  // GetDescription as UTF-8.
  static std::string GetDescriptionUtf8(const Error& error);
  // The block of `error`'s head record, which must exist; `outermost` picks the error label
  // instead of the reason label.
  static String DescribeRecord(const Error& error, bool outermost);

 private:
  // Takes over a record whose count was 0 (a fresh block), or the out-of-memory record.
  void Adopt(ErrorRecord* fresh) noexcept;

  ErrorRecord* head_;
};

// The empty error.
extern const Error Success;

inline constexpr uint32_t kPosixErrorCode = 0xFFF1;
inline constexpr uint32_t kOutOfMemoryErrorCode = 0xFFF2;

}  // namespace Common
