// Guards of writers and readers.
#include "enterprise/serialize/scopes.h"

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/serializer.h"

namespace Serialization {
namespace {

// Errors of closing a scope are traced at this level and dropped.
constexpr uint32_t kScopeCloseTraceLevel = 4;

// The closing of a scope's destructor: a Common::Error is traced, not passed on.
void EndTraced(Serializer& serializer, const Key& key) noexcept {
  try {
    serializer.EndObject(key);
  } catch (const Common::Error& error) {
    Common::TraceError(kScopeCloseTraceLevel, error);
  }
}

void LeaveTraced(Deserializer& deserializer, const Key& key) noexcept {
  try {
    deserializer.LeaveNode(key);
  } catch (const Common::Error& error) {
    Common::TraceError(kScopeCloseTraceLevel, error);
  }
}

}  // namespace

FlagsScope::FlagsScope(Serializer& serializer, uint64_t requested)
    : serializer_(serializer), requested_(requested), previous_(serializer.GetFlags()) {
  if (requested_ == 0 || requested_ == previous_) return;
  serializer_.SetFlags(requested_);
  changed_ = true;
}

// A failure to restore the word ends the process: destructors do not throw.
FlagsScope::~FlagsScope() {
  if (changed_) serializer_.SetFlags(previous_);
}

ObjectScope::ObjectScope(Serializer& serializer, const Key& key) : serializer_(serializer), key_(key) {
  serializer_.BeginObject(key_);
}

ObjectScope::~ObjectScope() {
  if (done_) return;
  EndTraced(serializer_, key_);
}

void ObjectScope::End() {
  done_ = true;
  serializer_.EndObject(key_);
}

DeserializationScope::DeserializationScope(Deserializer& deserializer, const Key& key)
    : deserializer_(deserializer), key_(key) {
  deserializer_.EnterNode(key_);
}

DeserializationScope::~DeserializationScope() {
  if (done_) return;
  LeaveTraced(deserializer_, key_);
}

void DeserializationScope::Leave() {
  done_ = true;
  deserializer_.LeaveNode(key_);
}

BorrowedObjectScope::BorrowedObjectScope(Serializer& serializer, const Key& key)
    : serializer_(serializer), key_(key) {
  serializer_.BeginObject(key_);
}

BorrowedObjectScope::~BorrowedObjectScope() {
  EndTraced(serializer_, key_);
}

BorrowedDeserializationScope::BorrowedDeserializationScope(Deserializer& deserializer, const Key& key)
    : deserializer_(deserializer), key_(key) {
  deserializer_.EnterNode(key_);
}

BorrowedDeserializationScope::~BorrowedDeserializationScope() {
  LeaveTraced(deserializer_, key_);
}

}  // namespace Serialization
