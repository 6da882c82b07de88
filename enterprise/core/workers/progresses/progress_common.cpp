// The progress record of activities.
#include "enterprise/core/workers/progresses/progress_common.h"

#include <cstring>
#include <ctime>
#include <utility>

#include "core/common/error.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Core {
namespace {

constexpr char kTotal[] = "Total";
constexpr char kCurrent[] = "Current";
constexpr char kMessage[] = "Message";
constexpr char kApplicationData[] = "ApplicationData";
constexpr char kTimestamp[] = "Timestamp";

Serialization::MetaInfo BuildMetaInfo() {
  return Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Core::Progress"}});
}

}  // namespace

Progress::Progress() { Touch(); }

void Progress::Touch() { timestamp_ = static_cast<int64_t>(std::time(nullptr)); }

void Progress::SetTotal(uint32_t total) {
  total_ = total;
  Touch();
}

void Progress::SetCurrent(uint32_t current) {
  current_ = current;
  Touch();
}

void Progress::SetMessage(const Common::String& message) {
  message_ = message;
  Touch();
}

void Progress::SetApplicationData(const void* data, size_t size) {
  application_data_.resize(size);
  if (size != 0) std::memcpy(application_data_.data(), data, size);
  Touch();
}

const uint8_t* Progress::GetApplicationData() const noexcept {
  return application_data_.empty() ? nullptr : application_data_.data();
}

const Serialization::MetaInfo& Progress::GetMetaInfo() {
  static const Serialization::MetaInfo meta_info = BuildMetaInfo();
  return meta_info;
}

void Progress::Write(Serialization::Serializer& serializer, const Progress& progress) {
  serializer.Write(Serialization::Key(kTotal, false), progress.total_);
  serializer.Write(Serialization::Key(kCurrent, false), progress.current_);
  serializer.Write(Serialization::Key(kMessage, false), progress.message_);
  serializer.Write(Serialization::Key(kApplicationData, false), progress.application_data_);
  serializer.Write(Serialization::Key(kTimestamp, false), progress.timestamp_);
}

void Progress::Read(Serialization::Deserializer& deserializer, Progress& progress) {
  unsigned int total = 0;
  unsigned int current = 0;
  Common::String message;
  std::vector<unsigned char> data;
  long long timestamp = 0;
  deserializer.Read(Serialization::Key(kTotal, false), total);
  deserializer.Read(Serialization::Key(kCurrent, false), current);
  deserializer.Read(Serialization::Key(kMessage, false), message);
  deserializer.Read(Serialization::Key(kApplicationData, false), data);
  bool has_timestamp = true;
  try {
    deserializer.Read(Serialization::Key(kTimestamp, false), timestamp);
  } catch (const Common::Error&) {
    has_timestamp = false;
  }
  progress.SetTotal(total);
  progress.SetCurrent(current);
  progress.SetMessage(message);
  if (!data.empty()) progress.SetApplicationData(data.data(), data.size());
  if (has_timestamp) progress.SetTimestamp(timestamp);
}

}  // namespace Core
