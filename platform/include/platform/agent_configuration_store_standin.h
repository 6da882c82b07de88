// A stand-in for the component that runs the store-configuration command, for tests: through
// the message-processor stand-in's start hook it takes each request for that command, writes
// the first element of the option set's "Values" into the object store (in place of what it
// wrote before) and completes the request's activity as a stored activity, where a bus
// activity client sees it. Requests for other commands are refused. Completion can be held
// back or made to fail. Not part of what a real host gives the module. Any thread.
//
//   PlatformStandin::AgentConfigurationStoreStandin agent_store(store, activities);
//   agent_store.Connect(messages);
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/stored_activities_standin.h"

namespace PlatformStandin {

class AgentConfigurationStoreStandin {
 public:
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  static constexpr uint32_t kOtherCommandCode = 0xE000000Du;  // a start for another command
  static constexpr uint32_t kNoConfigurationCode = 0xE000000Eu;  // an argument without "Values"[0]

  // Borrows both, which must outlive the stand-in's use.
  AgentConfigurationStoreStandin(PostOfficeStandin& store, StoredActivitiesStandin& activities)
      : store_(&store), activities_(&activities) {
    static_cast<void>(command_id_.Parse("4D078FDB-EB6B-4497-A412-4411087DB605"));
  }
  AgentConfigurationStoreStandin(const AgentConfigurationStoreStandin&) = delete;
  AgentConfigurationStoreStandin& operator=(const AgentConfigurationStoreStandin&) = delete;

  // Takes the processor's starts; the stand-in must outlive the processor's use.
  void Connect(MessageProcessorStandin& messages) {
    messages.SetStartHook([this](const Vum::CommandActivityRequest& request, Common::Guid& activity_id) {
      return Start(request, activity_id);
    });
  }

  // While held, started activities stay at "State" 1 until CompleteHeld.
  void HoldCompletion() {
    std::lock_guard<std::mutex> hold(lock_);
    holding_ = true;
  }
  // Completes the held activities and stops holding.
  void CompleteHeld() {
    std::vector<uint64_t> held;
    Common::Error completion;
    {
      std::lock_guard<std::mutex> hold(lock_);
      holding_ = false;
      held.swap(held_);
      completion = completion_;
    }
    for (uint64_t key : held) activities_->Complete(key, nullptr, completion);
  }
  // What activities complete with from now on (success by default).
  void SetCompletion(Common::Error completion) {
    std::lock_guard<std::mutex> hold(lock_);
    completion_ = std::move(completion);
  }
  // Every configuration written so far, oldest first.
  std::vector<UnitPointer> Written() const {
    std::lock_guard<std::mutex> hold(lock_);
    return written_;
  }
  // Activities started so far.
  size_t Started() const {
    std::lock_guard<std::mutex> hold(lock_);
    return started_;
  }

 private:
  Common::Error Start(const Vum::CommandActivityRequest& request, Common::Guid& activity_id) {
    if (request.CommandId != command_id_) {
      return Common::Error(kOtherCommandCode, u"The stand-in runs only the store-configuration command.",
                           COMMON_ERROR_LOCATION());
    }
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    const Lyx::View::Unit* configuration = FirstValue(request.Argument.get());
    if (configuration == nullptr) {
      return Common::Error(kNoConfigurationCode, u"The option set holds no configuration.", COMMON_ERROR_LOCATION());
    }
    UnitPointer copy(Lyx::Util::Copy(*configuration, factory));
    Common::Guid id;
    static_cast<void>(id.Generate(Common::GuidKind::kRandom));
    std::vector<uint64_t> replaced;
    bool holding = false;
    Common::Error completion;
    {
      std::lock_guard<std::mutex> hold(lock_);
      replaced.swap(stored_);
      written_.push_back(copy);
      ++started_;
      holding = holding_;
      completion = completion_;
    }
    for (uint64_t key : replaced) store_->Remove(key);
    const uint64_t stored = store_->Put(copy);
    const uint64_t key = activities_->Add(id, StoredActivitiesStandin::kStateStarted);
    {
      std::lock_guard<std::mutex> hold(lock_);
      stored_.push_back(stored);
      if (holding) held_.push_back(key);
    }
    if (!holding) activities_->Complete(key, nullptr, completion);
    activity_id = id;
    return Common::Error();
  }

  // The first element of the argument's "Values", or null.
  static const Lyx::View::Unit* FirstValue(const Lyx::View::Unit* argument) {
    if (argument == nullptr || !Lyx::Util::IsComposite(*argument)) return nullptr;
    const Lyx::View::Property* values = Lyx::Util::FindProperty(*argument, "Values");
    if (values == nullptr || Lyx::GetArraySize(values->GetValue()) == 0) return nullptr;
    return Lyx::GetArrayElement(values->GetValue(), 0);
  }

  PostOfficeStandin* store_;
  StoredActivitiesStandin* activities_;
  Common::Guid command_id_;
  mutable std::mutex lock_;
  bool holding_ = false;
  std::vector<uint64_t> held_;
  std::vector<uint64_t> stored_;
  std::vector<UnitPointer> written_;
  size_t started_ = 0;
  Common::Error completion_;
};

}  // namespace PlatformStandin
