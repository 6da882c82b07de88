// Commands: the interface the host runs, the base every command of the module derives from with
// its run sequence and result errors, and the layer whose body returns a result unit.
//
//   class Hello : public Vum::CommandLogic {
//     Common::Guid GetID() const override { return id_; }
//     Common::String GetDescription() const override { return u"Says hello."; }
//     std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override { return factory.CreateString(u"hi"); }
//   };
//   Common::Error result = hello.Execute(context);  // never throws a Common::Error
#pragma once
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"

namespace Runtime {
class ActivityClient;
class HostServiceAccessor;
class LinkDefinition;
}  // namespace Runtime

namespace Vum {

class ActivityFork;
class LockList;

// What a command tells the host about itself.
struct CommandInfo {
  Common::Guid ID;
  Common::String Name;
  Common::String Description;
  std::shared_ptr<const Lyx::View::Unit> Details;
};

// The interface the host runs.
class Command : private Common::NonCopyable {
 public:
  virtual ~Command() = default;

  // Runs the command in `context` on the calling thread; the result is the command's result.
  virtual Common::Error Execute(ActivityContext& context) = 0;
  virtual CommandInfo GetInfo() = 0;

 protected:
  Command() = default;
};

// The run sequence: install the context, publish the details, define the run's links, push the
// cancel-handler stack into the context, take the locks, run SafeExecute, and turn what it
// throws or returns into the result. Execute runs on the host's thread; the cancel handler is
// called on the cancelling thread while a run may be in progress.
class CommandBase : public virtual Command {
 public:
  class CommandCancelHandler;
  class LockBatch;
  using LinkMap = std::map<Common::String, std::shared_ptr<Runtime::HostServiceAccessor>>;

  ~CommandBase() override;

  // Never throws a Common::Error; other exceptions pass after clean-up.
  Common::Error Execute(ActivityContext& context) override;
  // Details: GetInfoDetails marked with "Specific".
  CommandInfo GetInfo() override;

  virtual Common::String GetDescription() const = 0;
  virtual Common::Guid GetID() const = 0;
  // Empty by default.
  virtual Common::String GetName() const;
  // Null by default.
  virtual std::shared_ptr<const Lyx::View::Unit> GetActivityDetails();
  virtual std::shared_ptr<const Lyx::View::Unit> GetInfoDetails();
  // The command body: returns or throws its failure.
  virtual Common::Error SafeExecute(ActivityContext& context) = 0;
  // Defines the machine links of a run; nothing by default.
  virtual void DefineLinks(Runtime::LinkDefinition& links);
  // Called first in each run; nothing by default.
  virtual void PrepareExecution();
  // True by default: the details are marked "Business", otherwise "Infrastructural".
  virtual bool IsBusiness() const;
  // Names the locks of a run; none by default.
  virtual void CollectLocks(LockList& locks);
  // The process-wide in-memory factory by default.
  virtual const Lyx::Construction::UnitFactory& GetUnitFactory() const;
  // Called when the command is cancelled, on the cancelling thread; nothing by default.
  virtual void OnCancel();

  // The context of the current run; the module-wide stub outside a run.
  ActivityContext* GetActivityContext() const { return context_; }
  // Replaces the run's links with the ones DefineLinks makes over the host's service 185;
  // throws the service holder's error when that service is missing or mistyped.
  void DefineRunLinks();
  // The links of the last run.
  const LinkMap& GetRunLinks() const { return links_; }
  // A clone of the context's current activity from the host's activity storage (service 308),
  // with the patches laid over its record (first) and unit (second) when either is given, kept
  // in the storage while the fork lives. Throws Common::Error.
  std::shared_ptr<ActivityFork> CreateFork(std::shared_ptr<const Lyx::View::Unit> first_patch,
                                           std::shared_ptr<const Lyx::View::Unit> second_patch);
  // Lists a child activity, to be cancelled with the command. Any thread.
  void AddChild(std::shared_ptr<Runtime::ActivityClient> child);
  // True once the command has been cancelled.
  bool IsCancelled() const;

  // 0x01350016 with the name as "{0}" and "CommandID".
  Common::Error MakeFailResult() const;
  // The same with "AgentName" = the environment's agent property, or empty.
  Common::Error MakeFailResultWithName(const Lyx::View::Unit& environment) const;
  // 0x0135005E with "UserName" = who cancelled the activity, or 0x01350032 when the context
  // cannot tell; both with "CommandID".
  static Common::Error MakeCancelledResult(const Common::Guid& command_id, ActivityContext& context);
  // `details` with a property "Specific" naming the command's kind (a copy made with
  // GetUnitFactory); unchanged when it has one already, or when it is not a composite (then
  // 0x0135002E is traced at level 1). Null details give a composite holding only "Specific".
  std::shared_ptr<const Lyx::View::Unit> ResetSpecific(std::shared_ptr<const Lyx::View::Unit> details) const;

 protected:
  CommandBase();

 private:
  Common::Error Run(ActivityContext& context);
  Common::Error MapFailure(const Common::Error& failure, ActivityContext& context);
  std::unique_ptr<LockBatch> MakeLockBatch();

  ActivityContext* context_;
  LinkMap links_;
  const Lyx::Construction::UnitFactory* unit_factory_;
  std::shared_ptr<CommandCancelHandler> cancel_handler_;
  CancelHandlerStack cancel_stack_;
  std::mutex child_lock_;
  std::list<std::shared_ptr<Runtime::ActivityClient>> children_;
};

// The bottom handler of every command's stack. Cancel sets the flag, takes the children out and
// cancels each, then calls OnCancel. A child's or OnCancel's Common::Error does not stop the
// others: the first is the result, later ones are traced at level 1.
class CommandBase::CommandCancelHandler final : public CancelHandler {
 public:
  explicit CommandCancelHandler(CommandBase& command) : command_(&command) {}
  Common::Error Cancel(const Common::Error& reason) override;
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  CommandBase* command_;
  std::atomic<bool> cancelled_{false};
};

// A command whose body returns a result unit.
class CommandLogic : public virtual CommandBase {
 public:
  // Runs ExecuteLogic and hands its unit, if any, to SetResult of the current context.
  Common::Error SafeExecute(ActivityContext& context) override;
  // The result unit, or null; failures are thrown as Common::Error.
  virtual std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() = 0;
};

// Traces a failure at level 1 and throws it; nothing for a success.
void ThrowIfError(const Common::Error& error);

}  // namespace Vum
