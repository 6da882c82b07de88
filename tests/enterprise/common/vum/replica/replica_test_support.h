// A listener that records every notification it gets, for the replica's tests.
#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/history/activity.h"

namespace ReplicaTest {

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid Id(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = 0xA0;
  bytes[15] = n;
  return Common::Guid::FromBytes(bytes);
}

// One notification: its operation's name, the activity, the unit's address and a copy of it,
// the record's address, the error.
struct Call {
  explicit Call(std::string name, const Common::Guid& id = Common::Guid(), const Lyx::View::Unit* address = nullptr)
      : operation(std::move(name)), activity(id), unit_address(address) {}

  std::string operation;
  Common::Guid activity;
  const Lyx::View::Unit* unit_address = nullptr;
  std::shared_ptr<const Lyx::View::Unit> unit;
  const Vum::History::Plain::Activity* record = nullptr;
  Common::Error error;
};

class RecordingListener final : public Runtime::ActivityListener {
 public:
  void OnActivity(const Vum::History::Plain::Activity& record) override {
    Call call("OnActivity");
    call.record = &record;
    Keep(std::move(call));
  }
  void OnStarted(const Common::Guid& id) override { Keep(Call("OnStarted", id)); }
  void OnCompleted(const Common::Guid& id) override { Keep(Call("OnCompleted", id)); }
  void OnProgress(const Common::Guid& id, const Lyx::View::Unit& unit) override { KeepUnit("OnProgress", id, unit); }
  void OnBottleneck(const Common::Guid& id, const Lyx::View::Unit& unit) override {
    KeepUnit("OnBottleneck", id, unit);
  }
  void OnResult(const Common::Guid& id, const Lyx::View::Unit& unit) override { KeepUnit("OnResult", id, unit); }
  void OnCompletionResult(const Common::Guid& id, const Lyx::View::Unit& unit) override {
    KeepUnit("OnCompletionResult", id, unit);
  }
  void OnEscalation(const Common::Guid& id, const Lyx::View::Unit& unit) override {
    KeepUnit("OnEscalation", id, unit);
  }
  void OnEscalationSolution(const Common::Guid& id, const Lyx::View::Unit& unit) override {
    KeepUnit("OnEscalationSolution", id, unit);
  }
  void OnError(const Common::Error& error) override {
    Call call("OnError");
    call.error = error;
    Keep(std::move(call));
  }
  void OnDeleted(const Common::Guid& id) override { Keep(Call("OnDeleted", id)); }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  std::vector<std::string> Operations() const {
    std::vector<std::string> names;
    for (const Call& call : Calls()) names.push_back(call.operation);
    return names;
  }

 private:
  void KeepUnit(const char* operation, const Common::Guid& id, const Lyx::View::Unit& unit) {
    Call call(operation, id, &unit);
    call.unit = Lyx::Util::Copy(unit, Factory());
    Keep(std::move(call));
  }
  void Keep(Call call) {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex lock_;
  std::vector<Call> calls_;
};

}  // namespace ReplicaTest
