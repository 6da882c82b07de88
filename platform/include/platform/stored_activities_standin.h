// A stand-in for activities that the host keeps as stored objects, for tests: it stores
// activity objects in a post office stand-in and changes them as a test scripts their lives
// (start, progress, escalation, completion, removal, any other property), each step a change of
// the stored object that the store posts as news. Control messages reach it through the
// message-processor stand-in's hooks: a solution is appended to "EscalationSolution" with
// "State" 1, a cancel completes the activity with the test's error. Steps run on the calling
// thread or, as a script, on a thread of the stand-in. Not part of what a real host gives the
// module. Built into the program that includes it; any thread.
//
//   PlatformStandin::StoredActivitiesStandin activities(store, [](const auto& before, const auto& after) {
//     return std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::Diff(before, after, factory));
//   });
//   uint64_t key = activities.Add(id);            // "State" 0
//   activities.Start(key);                        // "State" 1
//   activities.SetProgress(key, 50, 100);
//   activities.Complete(key, result, Common::Error());
//
// An object is the declared form of the activity record (every field present, unset ones
// marked "Nil") with "ID" (marked "PrimaryKey"), "State", "EscalatedIssue" = [] and
// "EscalationSolution" = [] set, so news of a change or removal carry the "ID" GUID as key.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/history/activity.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"

namespace PlatformStandin {

class StoredActivitiesStandin {
 public:
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  // The change that turns the stored object `before` into `after`, as the post office's merger
  // and the module's readers take it.
  using DiffMaker = std::function<UnitPointer(const Lyx::View::Unit& before, const Lyx::View::Unit& after)>;
  // One step of a script.
  using Step = std::function<void(StoredActivitiesStandin& activities)>;

  static constexpr uint32_t kStateStarted = 1;
  static constexpr uint32_t kStateEscalated = 2;
  static constexpr uint32_t kStateCompleted = 5;

  // Borrows `store`, which must outlive the stand-in. Without a diff maker a change is the whole
  // new object.
  StoredActivitiesStandin(PostOfficeStandin& store, DiffMaker diff_maker)
      : store_(&store), diff_maker_(std::move(diff_maker)) {}
  // Waits for the scripts still playing.
  ~StoredActivitiesStandin() { WaitPlayed(); }
  StoredActivitiesStandin(const StoredActivitiesStandin&) = delete;
  StoredActivitiesStandin& operator=(const StoredActivitiesStandin&) = delete;

  // Stores a new activity object with `id` and `state` and returns its store key. Two objects
  // may have one ID; the control messages then reach the first.
  uint64_t Add(const Common::Guid& id, uint32_t state = 0) {
    const Lyx::Construction::UnitFactory& factory = Factory();
    const Vum::History::Plain::Activity record(factory);
    std::unique_ptr<Lyx::Construction::Unit> object = record.Copy();
    std::unique_ptr<Lyx::Construction::Unit> key = factory.CreateGuid(id);
    Lyx::Util::AddFlagTrait(*key, "PrimaryKey", factory);
    Lyx::Util::AddProperty(*object, "ID", std::move(key), factory);
    Lyx::Util::AddProperty(*object, "State", factory.CreateDWord(state), factory);
    Lyx::Util::AddProperty(*object, "EscalatedIssue", factory.CreateArray(), factory);
    Lyx::Util::AddProperty(*object, "EscalationSolution", factory.CreateArray(), factory);
    return AddObject(id, UnitPointer(std::move(object)));
  }
  // Stores `object` as it is (it must not change afterwards), filed under `id` for the control
  // messages; returns its store key.
  uint64_t AddObject(const Common::Guid& id, UnitPointer object) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const uint64_t key = store_->Put(object);
    activities_[key] = Activity{id, std::move(object)};
    return key;
  }

  // "State" 1.
  void Start(uint64_t key) { SetState(key, kStateStarted); }
  void SetState(uint64_t key, uint32_t state) {
    Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& factory) {
      Lyx::Util::AddProperty(object, "State", factory.CreateDWord(state), factory);
    });
  }
  // "Progress" = a progress record of `current` of `total`.
  void SetProgress(uint64_t key, uint32_t current, uint32_t total) {
    Core::Progress progress;
    progress.SetTotal(total);
    progress.SetCurrent(current);
    SetProperty(key, "Progress", Vum::MakeActivityProgressUnit(progress).GetUnit());
  }
  // "Progress" = an infinite-progress record.
  void SetInfiniteProgress(uint64_t key) { SetProperty(key, "Progress", Vum::MakeInfiniteProgressUnit().GetUnit()); }
  // `issue` appended to "EscalatedIssue", and "State" 2.
  void Escalate(uint64_t key, const Lyx::View::Unit& issue) {
    Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& factory) {
      AppendTo(object, "EscalatedIssue", issue, factory);
      Lyx::Util::AddProperty(object, "State", factory.CreateDWord(kStateEscalated), factory);
    });
  }
  // `solution` appended to "EscalationSolution", and "State" 1.
  void Solve(uint64_t key, const Lyx::View::Unit& solution) {
    Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& factory) {
      AppendTo(object, "EscalationSolution", solution, factory);
      Lyx::Util::AddProperty(object, "State", factory.CreateDWord(kStateStarted), factory);
    });
  }
  // "Result" = `result` (none: left as it is), "CompletionResult" = `completion`, "State" 5, in
  // one change.
  void Complete(uint64_t key, const Lyx::View::Unit* result, const Common::Error& completion) {
    Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& factory) {
      if (result != nullptr) Lyx::Util::AddPropertyCopy(object, "Result", *result, factory);
      Lyx::Util::AddProperty(object, "CompletionResult", factory.CreateError(completion), factory);
      Lyx::Util::AddProperty(object, "State", factory.CreateDWord(kStateCompleted), factory);
    });
  }
  // Any property, watched or not, set to a copy of `value`.
  void SetProperty(uint64_t key, const Lyx::StaticName& name, const Lyx::View::Unit& value) {
    Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& factory) {
      Lyx::Util::AddPropertyCopy(object, name, value, factory);
    });
  }
  // Makes the next form of the object with `edit` (a callable taking the new object's
  // construction unit and the factory) and hands the store the change to it, as one step; an
  // unknown key changes nothing.
  template <typename Editor>
  void Edit(uint64_t key, const Editor& edit) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = activities_.find(key);
    if (found == activities_.end()) return;
    const Lyx::Construction::UnitFactory& factory = Factory();
    std::unique_ptr<Lyx::Construction::Unit> next = Lyx::Util::Copy(*found->second.object, factory);
    edit(*next, factory);
    UnitPointer after(std::move(next));
    UnitPointer change = diff_maker_ ? diff_maker_(*found->second.object, *after) : after;
    found->second.object = after;
    store_->Change(key, std::move(change));
  }

  // The object leaves the store.
  void Remove(uint64_t key) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (activities_.erase(key) == 0) return;
    store_->Remove(key);
  }
  // The stored form of the object; null once removed.
  UnitPointer Object(uint64_t key) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = activities_.find(key);
    return found == activities_.end() ? nullptr : found->second.object;
  }

  // Plays `script` on a thread of the stand-in, one step after another.
  void Play(std::vector<Step> script) {
    std::lock_guard<std::mutex> hold(players_lock_);
    players_.emplace_back([this, script = std::move(script)] {
      for (const Step& step : script) step(*this);
    });
  }
  // Returns once every script played so far has ended.
  void WaitPlayed() {
    std::vector<std::thread> players;
    {
      std::lock_guard<std::mutex> hold(players_lock_);
      players.swap(players_);
    }
    for (std::thread& player : players) player.join();
  }

  // Routes the processor's solutions (kind 0: Solve with the payload) and cancels (kind 1:
  // Complete with the cancel error) to the addressed activity; the stand-in must outlive the
  // processor's use.
  void Connect(MessageProcessorStandin& messages) {
    messages.SetSolutionHook([this](const Vum::ControlMessage& message) { Deliver(message); });
    messages.SetCancelHook([this](const Vum::ControlMessage& message) { Deliver(message); });
  }
  // What a cancel message completes an activity with (by default 0xE0000C01).
  void SetCancelError(Common::Error error) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    cancel_error_ = std::move(error);
  }
  // Control messages delivered so far, of any kind, to a stored activity.
  size_t DeliveredMessages() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return delivered_;
  }

 private:
  struct Activity {
    Common::Guid id;
    UnitPointer object;
  };

  static const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

  static void AppendTo(Lyx::Construction::Unit& object, const Lyx::StaticName& name, const Lyx::View::Unit& element,
                       const Lyx::Construction::UnitFactory& factory) {
    Lyx::Construction::Property* property = Lyx::Util::FindProperty(object, name);
    std::unique_ptr<Lyx::Construction::Unit> array =
        property != nullptr && Lyx::Util::IsArray(property->GetValue()) ? Lyx::Util::Copy(property->GetValue(), factory)
                                                                        : factory.CreateArray();
    Lyx::AppendArrayElement(*array, Lyx::Util::Copy(element, factory));
    Lyx::Util::AddProperty(object, name, std::move(array), factory);
  }

  void Deliver(const Vum::ControlMessage& message) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const auto& [key, activity] : activities_) {
      if (activity.id != message.ActivityId) continue;
      ++delivered_;
      if (message.Kind == Vum::kControlSolution && message.Payload != nullptr) Solve(key, *message.Payload);
      if (message.Kind == Vum::kControlCancel) Complete(key, nullptr, cancel_error_);
      return;
    }
  }

  PostOfficeStandin* store_;
  const DiffMaker diff_maker_;
  mutable std::recursive_mutex lock_;
  std::map<uint64_t, Activity> activities_;
  Common::Error cancel_error_{0xE0000C01u, u"The stand-in activity was cancelled.",
                              COMMON_ERROR_LOCATION_AT(0x0C01, "StoredActivitiesStandin", 1)};
  size_t delivered_ = 0;
  std::mutex players_lock_;
  std::vector<std::thread> players_;
};

}  // namespace PlatformStandin
