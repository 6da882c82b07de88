// The shared base of every file-layer object, which holds its last error, and the layer's
// error codes.
//
//   reader->Read(buffer, size, &done);
//   if (reader->error.IsFailure()) return TakeFileObjectError(*reader);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"

// Error codes of the file layer (facility 0x0004).
namespace FileError {
inline constexpr uint32_t kReadFailed = 0x40001;        // a query or read failed
inline constexpr uint32_t kReadIncomplete = 0x40002;    // short read; a listing failed or ended
inline constexpr uint32_t kWriteFailed = 0x40003;       // write, flush, truncation, control
inline constexpr uint32_t kDiskFull = 0x40004;          // disk full, or a short write
inline constexpr uint32_t kSeekFailed = 0x40005;
inline constexpr uint32_t kOutOfMemory = 0x40006;
inline constexpr uint32_t kOpenFailed = 0x40007;
inline constexpr uint32_t kRemoveFailed = 0x40008;
inline constexpr uint32_t kRenameFailed = 0x40009;
inline constexpr uint32_t kCreateFailed = 0x4000a;
inline constexpr uint32_t kDeviceNotReady = 0x4000b;
inline constexpr uint32_t kReadOnly = 0x4000c;
inline constexpr uint32_t kItemConflict = 0x4000d;
inline constexpr uint32_t kNotSupported = 0x4000e;
inline constexpr uint32_t kCancelled = 0x4000f;
inline constexpr uint32_t kNotFound = 0x40011;
inline constexpr uint32_t kExists = 0x40013;
inline constexpr uint32_t kAccessDenied = 0x40014;
inline constexpr uint32_t kLockFailed = 0x40017;
inline constexpr uint32_t kItemWriteFailed = 0x40019;
inline constexpr uint32_t kItemRestoreFailed = 0x4001a;
inline constexpr uint32_t kItemRightsFailed = 0x40023;

// The localized text of a code of this layer; null for other codes or without a bundle.
const char16_t* GetText(uint32_t code) noexcept;

// An error of `code` with its localized text and `location`, no parameters.
Common::Error Make(uint32_t code, const Common::ErrorLocation& location) noexcept;

// True when some record of the chain has `code`.
bool ChainHasCode(const Common::Error& error, uint32_t code) noexcept;
}  // namespace FileError

// Every file-layer object derives virtually from this, so an object has one last error however
// its interfaces combine. Operations report failure by storing an error here and returning
// null, 0 or nothing; they never throw. An object is used by one thread at a time.
class file_object {
 public:
  file_object() = default;
  file_object(const file_object&) = delete;
  file_object& operator=(const file_object&) = delete;
  virtual ~file_object();

  // Answers a request record (an 8-byte tag of four ASCII characters and four zero bytes,
  // then the tag's fields). This default stores 0x4000e, unless a failure is pending.
  virtual void IOCTL(void* request);

  // True when the last error's head has a code other than 0.
  bool HasPendingFailure() const noexcept { return error.IsFailure(); }

  // The failure of the last operation that failed; success initially.
  Common::Error error;
};

// The tag of a request record: the four characters, first in the lowest byte.
constexpr uint64_t MakeRequestTag(const char (&tag)[5]) {
  return static_cast<uint64_t>(static_cast<uint8_t>(tag[0])) |
         static_cast<uint64_t>(static_cast<uint8_t>(tag[1])) << 8 |
         static_cast<uint64_t>(static_cast<uint8_t>(tag[2])) << 16 |
         static_cast<uint64_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// Moves the object's pending error out and leaves success in its place.
Common::Error TakeFileObjectError(file_object& object) noexcept;

// Destroys the object `holder` owns, when it owns one, through its virtual destructor.
template <typename T>
void DeleteOwnedObject(std::unique_ptr<T>& holder) noexcept {
  holder.reset();
}
