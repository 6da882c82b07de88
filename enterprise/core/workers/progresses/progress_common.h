// The progress record of activities: amounts of work, a message, opaque application data and
// the time of the last change, written and read through the serializer interfaces.
//
//   Core::Progress progress;
//   progress.SetTotal(10);
//   Core::Progress::Write(serializer, progress);
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/string.h"
#include "enterprise/serialize/meta_info.h"

namespace Serialization {
class Serializer;
class Deserializer;
}  // namespace Serialization

namespace Core {

// A plain value; not safe for concurrent use. Times are seconds since 1970-01-01 00:00:00 UTC.
class Progress {
 public:
  // Total 0, Current 0, no message or data, Timestamp now.
  Progress();

  // Each setter but SetTimestamp also sets Timestamp to now.
  void SetTotal(uint32_t total);
  void SetCurrent(uint32_t current);
  void SetMessage(const Common::String& message);
  // Copies `size` bytes from `data` (which may be null only when `size` is 0).
  void SetApplicationData(const void* data, size_t size);
  void SetTimestamp(int64_t seconds) noexcept { timestamp_ = seconds; }

  uint32_t GetTotal() const noexcept { return total_; }
  uint32_t GetCurrent() const noexcept { return current_; }
  const Common::String& GetMessage() const noexcept { return message_; }
  // The bytes, or null when there are none.
  const uint8_t* GetApplicationData() const noexcept;
  size_t GetApplicationDataSize() const noexcept { return application_data_.size(); }
  int64_t GetTimestamp() const noexcept { return timestamp_; }

  // "Is" = "Core::Progress"; shared and read-only, from any thread.
  static const Serialization::MetaInfo& GetMetaInfo();

  // Writes "Total", "Current", "Message", "ApplicationData" and "Timestamp" in this order,
  // each with flag word 0 and no meta information. Errors of the serializer pass through.
  static void Write(Serialization::Serializer& serializer, const Progress& progress);
  // Reads the five fields and applies them, the Timestamp read last. An error reading any of the
  // first four passes through with `progress` unchanged; a failed "Timestamp" is skipped and
  // leaves the time set by applying the others. Empty data read keeps the data held.
  static void Read(Serialization::Deserializer& deserializer, Progress& progress);

 private:
  void Touch();

  uint32_t total_ = 0;
  uint32_t current_ = 0;
  Common::String message_;
  std::vector<uint8_t> application_data_;
  int64_t timestamp_ = 0;
};

}  // namespace Core
