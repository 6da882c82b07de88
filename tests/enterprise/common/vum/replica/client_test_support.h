// A scripted activity client and unit makers for the replica's and the bridge's tests.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/vum/history/activity.h"
#include "tests/enterprise/common/vum/replica/replica_test_support.h"

namespace ReplicaTest {

inline Common::Error Failure(uint32_t code, const char16_t* text = u"failed") {
  return Common::Error(code, text, COMMON_ERROR_LOCATION_AT(0x2000, "Test", 1));
}

// Builds a two-level error: Chain(0xE0000088, 0xF90002) has the first code itself and returns the
// second through GetReason.
inline Common::Error Chain(uint32_t head, uint32_t inner) {
  Common::Error error = Failure(head);
  error.SetReason(Failure(inner));
  return error;
}

// A composite unit with the DWORD properties "Current" and "Total", the same two names the replica
// test reads back from the caller's context.
inline std::unique_ptr<Lyx::Construction::Unit> Progress(uint32_t current, uint32_t total) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Current", Factory().CreateDWord(current), Factory());
  Lyx::Util::AddProperty(*unit, "Total", Factory().CreateDWord(total), Factory());
  return unit;
}

inline uint32_t Dword(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(unit, name).GetValue());
}

// A history record with nothing but its "ID" property. The unit is moved into the plain object,
// which keeps it alive for the record.
inline Vum::History::Plain::Activity Record(const Common::Guid& id) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "ID", Factory().CreateGuid(id), Factory());
  return Vum::History::Plain::Activity(Lyx::PlainObjectData(std::move(unit), Factory()));
}

// Sends the result before the completion, so the listener already holds the outcome when it learns
// that the activity is over. The default error stands for success.
inline void NotifyCompletion(Runtime::ActivityListener& listener, const Common::Guid& id,
                             const Common::Error& result = Common::Error()) {
  listener.OnCompletionResult(id, *Factory().CreateError(result));
  listener.OnCompleted(id);
}

// Runs its script inside Listen (on the listening thread), or throws the set error first.
// Keeps the listener it was given, so notifications may come after the handle is released.
class ScriptedClient final : public Runtime::ActivityClient {
 public:
  using Script = std::function<void(const std::shared_ptr<Runtime::ActivityListener>&)>;

  // Without a script Listen notifies nothing; a test can then drive the listener itself through
  // Listener().
  explicit ScriptedClient(const Common::Guid& id, Script script = {})
      : id_(id), script_(std::move(script)), nil_(Factory().CreateNil()) {}

  // Call it before Listen starts: the field is read there without the lock.
  void ThrowOnListen(Common::Error error) { listen_error_ = std::move(error); }

  const Lyx::View::Unit& GetResult() override { return *nil_; }
  // Does nothing, so a child can only be ended through its listener.
  void Cancel() override {}
  Common::Guid GetActivityId() override { return id_; }
  // Flags and listener are recorded even when the call then throws. The lock is given up before
  // the script runs, because a script that calls Flags or Listener would otherwise lock the same
  // non-recursive mutex twice.
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener> listener,
                                               uint32_t flags) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      flags_.push_back(flags);
      listener_ = listener;
    }
    if (listen_error_) throw *listen_error_;
    if (script_) script_(listener);
    auto handle = std::make_shared<Runtime::AsyncHandle>(nullptr);
    std::lock_guard<std::mutex> hold(lock_);
    // Only a weak reference is kept, so the client itself does not prolong the handle's life and
    // HandleReleased can see when the last owner lets go.
    handle_ = handle;
    return handle;
  }

  // Returns a copy taken under the lock, one entry per Listen call in call order; an empty vector
  // proves that Listen was never reached.
  std::vector<uint32_t> Flags() const {
    std::lock_guard<std::mutex> hold(lock_);
    return flags_;
  }
  // True once a handle was handed out and nobody holds it any more.
  bool HandleReleased() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !flags_.empty() && handle_.expired() && listen_error_ == std::nullopt;
  }
  std::shared_ptr<Runtime::ActivityListener> Listener() const {
    std::lock_guard<std::mutex> hold(lock_);
    return listener_;
  }

 private:
  const Common::Guid id_;
  Script script_;
  std::shared_ptr<const Lyx::View::Unit> nil_;
  // Stays set after the throw, so a repeated Listen throws as well and HandleReleased remains
  // false.
  std::optional<Common::Error> listen_error_;
  // Guards flags_, listener_ and handle_, which tests may read while another thread is in Listen;
  // mutable for the const getters.
  mutable std::mutex lock_;
  std::vector<uint32_t> flags_;
  std::shared_ptr<Runtime::ActivityListener> listener_;
  std::weak_ptr<Runtime::AsyncHandle> handle_;
};

}  // namespace ReplicaTest
