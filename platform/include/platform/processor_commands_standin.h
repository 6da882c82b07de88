// A stand-in for the host component that runs the commands started through the message
// processor, for tests: through the message-processor stand-in's start hook it takes each
// request, makes the command the request names with the host's factories (from the request's
// argument), stores its activity as a started one with a new random ID, and runs the command on
// a thread of its own in an activity context with the request's environment and the test's
// services; when the command ends, the stored activity completes with the last result unit the
// command set and its error, where a follower of stored activities sees it. A request for a
// command without factory, or whose factory makes none, is refused. Cancel messages are not
// delivered to the running command. Not part of what a real host gives the module. Built into
// the program that includes it; any thread.
//
//   PlatformStandin::StoredActivitiesStandin activities(post_office, diff_maker);
//   PlatformStandin::ProcessorCommandsStandin commands(factories, activities, &services);
//   commands.Connect(messages);
//   factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(id, script));
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/activity_context_standin.h"
#include "platform/feature_registry_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/service_provider.h"
#include "platform/stored_activities_standin.h"

namespace PlatformStandin {

class ProcessorCommandsStandin {
 public:
  static constexpr uint32_t kNoFactoryCode = 0xE00000F1u;  // no factory for the command ID
  static constexpr uint32_t kNoCommandCode = 0xE00000F2u;  // the factory made no command

  // Borrows all three, which must outlive the stand-in; `services` is what the commands'
  // contexts offer (may be null).
  ProcessorCommandsStandin(const CommandFactoriesStandin& factories, StoredActivitiesStandin& activities,
                           Runtime::ServiceProvider* services)
      : factories_(&factories), activities_(&activities), services_(services) {}
  // Waits for the commands still running.
  ~ProcessorCommandsStandin() { WaitEnded(); }
  ProcessorCommandsStandin(const ProcessorCommandsStandin&) = delete;
  ProcessorCommandsStandin& operator=(const ProcessorCommandsStandin&) = delete;

  // Takes the processor's starts; the stand-in must outlive the processor's use.
  void Connect(MessageProcessorStandin& messages) {
    messages.SetStartHook([this](const Vum::CommandActivityRequest& request, Common::Guid& activity_id) {
      return Start(request, activity_id);
    });
  }

  // Commands started so far.
  size_t Started() const {
    std::lock_guard<std::mutex> hold(lock_);
    return runs_.size();
  }
  // Blocks until every command started so far has ended.
  void WaitEnded() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> hold(lock_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }

 private:
  // What one command runs in; lives as long as the stand-in.
  struct Run {
    ActivityContextStandin context;
    uint64_t key = 0;
  };

  Common::Error Start(const Vum::CommandActivityRequest& request, Common::Guid& activity_id) {
    const std::shared_ptr<Vum::CommandFactory> factory = factories_->Find(request.CommandId);
    if (factory == nullptr) {
      return Common::Error(kNoFactoryCode, u"No factory makes the command.", COMMON_ERROR_LOCATION());
    }
    const std::unique_ptr<Lyx::Construction::Unit> nil = Lyx::GetDefaultUnitFactory().CreateNil();
    std::unique_ptr<Vum::Command> command;
    const Common::Error made = factory->CreateCommand(request.Argument ? *request.Argument : *nil, command);
    if (made.IsFailure()) return made;
    if (command == nullptr) return Common::Error(kNoCommandCode, u"The factory made no command.", COMMON_ERROR_LOCATION());

    Common::Guid id;
    static_cast<void>(id.Generate(Common::GuidKind::kRandom));
    auto run = std::make_unique<Run>();
    run->context.SetServices(services_);
    run->context.SetEnvironment(request.Environment);
    run->context.SetIds(Common::Guid(), id);
    run->key = activities_->Add(id, StoredActivitiesStandin::kStateStarted);
    Run* running = run.get();
    std::lock_guard<std::mutex> hold(lock_);
    runs_.push_back(std::move(run));
    threads_.emplace_back([this, running, command = std::shared_ptr<Vum::Command>(std::move(command))]() mutable {
      const Common::Error result = command->Execute(running->context);
      command.reset();
      const auto results = running->context.Units(ActivityContextStandin::UnitKind::kResult);
      activities_->Complete(running->key, results.empty() ? nullptr : results.back().get(), result);
    });
    activity_id = id;
    return Common::Error();
  }

  const CommandFactoriesStandin* factories_;
  StoredActivitiesStandin* activities_;
  Runtime::ServiceProvider* services_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<std::thread> threads_;
};

}  // namespace PlatformStandin
