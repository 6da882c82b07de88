// A recording command for tests, registrable under any command ID: each run records a copy of
// its argument unit and of its environment unit, reports the progress its script lists, then
// ends with the script's result unit or error, or waits for its cancel. Not part of what a real
// host gives the module. Built into the program that includes it; the peer-commands module
// carries one too (platform/include/platform/peer_commands_control.h).
//
//   auto script = std::make_shared<PlatformStandin::RecordingScript>();
//   script->SetProgress({{50, 100}, {100, 100}});
//   script->SetError(Common::Error(0x0FFF0301, u"failed", COMMON_ERROR_LOCATION()));
//   factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(id, script));
//   ... run what starts it ...
//   script->Runs()[0].argument  // the unit the command was made from
//
// The script is shared by the factory and every command it made; any thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/command.h"

namespace PlatformStandin {

class RecordingScript {
 public:
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  // One progress report: a "Core::Progress" unit with these "Current" and "Total".
  struct Progress {
    uint32_t current;
    uint32_t total;
  };
  // What one run saw. `argument` is null for a command made without argument unit;
  // `environment` null when the context gave none.
  struct Run {
    Common::Guid command_id;
    UnitPointer argument;
    UnitPointer environment;
    bool cancelled = false;
  };

  // The reports each run makes, in order, before it ends or waits.
  void SetProgress(std::vector<Progress> progress) {
    std::lock_guard<std::mutex> hold(lock_);
    progress_ = std::move(progress);
  }
  // The result unit each run sets before it succeeds (null: none).
  void SetResult(UnitPointer result) {
    std::lock_guard<std::mutex> hold(lock_);
    result_ = std::move(result);
  }
  // The error each run ends with (a success error: runs succeed). The command base wraps a
  // failure as it wraps every command's.
  void SetError(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    error_ = std::move(error);
  }
  // While true, runs wait for their cancel after the progress and end cancelled.
  void SetWaitForCancel(bool wait) {
    std::lock_guard<std::mutex> hold(lock_);
    wait_for_cancel_ = wait;
  }

  // The runs so far, oldest first, the running ones too.
  std::vector<Run> Runs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return runs_;
  }
  // Runs that have ended.
  size_t Ended() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ended_;
  }
  // Runs now waiting for their cancel.
  size_t Waiting() const {
    std::lock_guard<std::mutex> hold(lock_);
    return waiting_;
  }
  // True once `count` runs are waiting for their cancel; false after `timeout`.
  bool WaitForWaiting(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, timeout, [&] { return waiting_ >= count; });
  }
  // True once `count` runs have ended; false after `timeout`.
  bool WaitForEnded(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, timeout, [&] { return ended_ >= count; });
  }

 private:
  friend class RecordingCommand;

  struct Plan {
    std::vector<Progress> progress;
    UnitPointer result;
    Common::Error error;
    bool wait_for_cancel;
  };

  // The run's index and what it is to do.
  size_t Begin(Run run, Plan& plan) {
    std::lock_guard<std::mutex> hold(lock_);
    runs_.push_back(std::move(run));
    plan = Plan{progress_, result_, error_, wait_for_cancel_};
    changed_.notify_all();
    return runs_.size() - 1;
  }
  // Blocks until `cancelled` answers true.
  template <typename Cancelled>
  void WaitForCancel(size_t index, const Cancelled& cancelled) {
    std::unique_lock<std::mutex> hold(lock_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(hold, [&] { return cancelled(); });
    --waiting_;
    runs_[index].cancelled = true;
  }
  void Cancelled() {
    std::lock_guard<std::mutex> hold(lock_);
    changed_.notify_all();
  }
  void End() {
    std::lock_guard<std::mutex> hold(lock_);
    ++ended_;
    changed_.notify_all();
  }

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<Progress> progress_;
  UnitPointer result_;
  Common::Error error_;
  bool wait_for_cancel_ = false;
  std::vector<Run> runs_;
  size_t waiting_ = 0;
  size_t ended_ = 0;
};

class RecordingCommand final : public Vum::CommandBase {
 public:
  RecordingCommand(const Common::Guid& id, RecordingScript::UnitPointer argument,
                   std::shared_ptr<RecordingScript> script)
      : id_(id), argument_(std::move(argument)), script_(std::move(script)) {}

  Common::String GetDescription() const override { return u"Records its run."; }
  Common::Guid GetID() const override { return id_; }
  Common::String GetName() const override { return u"Recording command"; }

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    RecordingScript::UnitPointer environment;
    if (RecordingScript::UnitPointer given = context.GetEnvironment()) environment = Lyx::Util::Copy(*given, factory);
    RecordingScript::Plan plan;
    const size_t index = script_->Begin(RecordingScript::Run{id_, argument_, environment, false}, plan);
    // Counted as ended whichever way the run leaves.
    struct EndGuard {
      RecordingScript* script;
      ~EndGuard() { script->End(); }
    } end{script_.get()};
    for (const RecordingScript::Progress& step : plan.progress) {
      std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateComposite();
      Lyx::Util::AddTrait(*unit, "Is", factory.CreateString(u"Core::Progress"), factory);
      Lyx::Util::AddProperty(*unit, "Current", factory.CreateDWord(step.current), factory);
      Lyx::Util::AddProperty(*unit, "Total", factory.CreateDWord(step.total), factory);
      context.SetProgress(*unit);
    }
    if (plan.wait_for_cancel) {
      script_->WaitForCancel(index, [this] { return IsCancelled(); });
      return MakeCancelledResult(id_, context);
    }
    if (plan.error.IsFailure()) return plan.error;
    if (plan.result != nullptr) context.SetResult(*plan.result);
    return Common::Error();
  }

  // On the cancelling thread, after the cancelled flag is set.
  void OnCancel() override { script_->Cancelled(); }

 private:
  const Common::Guid id_;
  const RecordingScript::UnitPointer argument_;
  const std::shared_ptr<RecordingScript> script_;
};

// Makes recording commands under `id`, each keeping a copy of its argument unit.
class RecordingCommandFactory final : public Vum::BaseCommandFactory {
 public:
  RecordingCommandFactory(const Common::Guid& id, std::shared_ptr<RecordingScript> script)
      : BaseCommandFactory({id, "default_queue", 0, u"Business"}), script_(std::move(script)) {}

  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override {
    RecordingScript::UnitPointer copy = Lyx::Util::Copy(argument, Lyx::GetDefaultUnitFactory());
    return std::make_unique<RecordingCommand>(GetID(), std::move(copy), script_);
  }
  const std::shared_ptr<RecordingScript>& Script() const { return script_; }

 private:
  const std::shared_ptr<RecordingScript> script_;
};

}  // namespace PlatformStandin
