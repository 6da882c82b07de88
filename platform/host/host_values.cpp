// The host's definitions of the shared value types' operations that it uses: copying and
// releasing error values, and object-model names. The module carries its own copies; both
// work on the same layouts and the same atomic record counts.
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/static_name.h"

namespace Common {

Error::Error(ErrorRecord* head) noexcept : head_(head) {
  if (head_ != nullptr) std::atomic_ref<uint64_t>(head_->count).fetch_add(1);
}

Error::Error(const Error& other) noexcept : head_(other.head_) {
  if (head_ != nullptr) std::atomic_ref<uint64_t>(head_->count).fetch_add(1);
}

Error::Error(Error&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

Error& Error::operator=(const Error& other) noexcept {
  ErrorRecord* taken = other.head_;
  if (taken != nullptr) std::atomic_ref<uint64_t>(taken->count).fetch_add(1);
  ReleaseRecords(std::exchange(head_, taken));
  return *this;
}

Error& Error::operator=(Error&& other) noexcept {
  if (this != &other) ReleaseRecords(std::exchange(head_, std::exchange(other.head_, nullptr)));
  return *this;
}

Error::~Error() { ReleaseRecords(head_); }

void Error::ReleaseRecords(ErrorRecord* record) noexcept {
  while (record != nullptr) {
    if (std::atomic_ref<uint64_t>(record->count).fetch_sub(1) != 1) return;
    ErrorRecord* reason = record->reason;
    record->kind->Destroy(record);
    record = reason;
  }
}

}  // namespace Common

namespace Lyx {

StaticName StaticName::Owning(std::string_view text, uint64_t hash) {
  StaticName name;
  name.owned_.assign(text.substr(0, text.find('\0')));
  name.text_ = name.owned_.c_str();
  name.hash_ = hash;
  return name;
}

StaticName StaticName::Borrowing(const char* text) noexcept {
  StaticName name;
  name.text_ = text != nullptr ? text : "";
  return name;
}

void StaticName::TakeTextOf(const StaticName& other) noexcept {
  text_ = other.OwnsText() ? owned_.c_str() : other.text_;
}

StaticName::StaticName(const StaticName& other) : owned_(other.owned_), hash_(other.hash_) { TakeTextOf(other); }

StaticName::StaticName(StaticName&& other) noexcept : hash_(other.hash_) {
  const bool owned = other.OwnsText();
  owned_ = std::move(other.owned_);
  text_ = owned ? owned_.c_str() : other.text_;
}

StaticName& StaticName::operator=(const StaticName& other) {
  if (this != &other) {
    owned_ = other.owned_;
    hash_ = other.hash_;
    TakeTextOf(other);
  }
  return *this;
}

StaticName& StaticName::operator=(StaticName&& other) noexcept {
  if (this != &other) {
    const bool owned = other.OwnsText();
    owned_ = std::move(other.owned_);
    text_ = owned ? owned_.c_str() : other.text_;
    hash_ = other.hash_;
  }
  return *this;
}

int CompareNames(const StaticName& a, const StaticName& b) noexcept {
  const int order = std::strcmp(a.GetText(), b.GetText());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace Lyx
