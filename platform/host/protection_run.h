// What the host program gives a whole protection run of the backup workflow command: every host
// service the workflow and its sub-commands reach (archive manager, credentials resolver,
// machine information, task manager, location manager, facade, feature registry, activity
// storage, object store, message processor, session manager beside the host's locks and
// connectivity), the host's command factories that the facade and the registry hand out, the
// demo plan and the run's environment. Built into libaddon_host_backup.so with its own hidden
// copy of the module code, like the backup run.
//
//   std::unique_ptr<Host::ProtectionRun> run = Host::CreateProtectionRun(host_services);
//   session.SetFactoryServices(&run->Services());   // before the first GetFactory
//   run->AddFactory(backup_factory);
//   std::unique_ptr<Lyx::Construction::Unit> plan = run->DemoPlan(settings);
//   ... run the workflow with run->Services(), run->ActivityId(), run->Environment(part) ...
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "platform/service_provider.h"

namespace Vum {
class CommandFactory;
}  // namespace Vum

namespace PlatformStandin {
class PeerCommandsControl;
}  // namespace PlatformStandin

namespace Host {

// The demo plan: the folder `source`, stages 1 and 2 as the folders `stage1` and `stage2`
// (absolute paths; archive "demo"), an after-backup staging rule (unless `staging` is false), validation of
// the first stage after full backups, the pre-command and the post-command.
struct DemoPlanSettings {
  std::string source;
  std::string stage1;
  std::string stage2;
  bool staging = true;
  bool cdp = false;
  bool forensic = false;
  // Program and arguments of the runners (split at blanks, double quotes keep a word), run in
  // `command_folder`.
  std::string pre_program;
  std::string pre_arguments;
  bool continue_on_pre_error = false;
  std::string post_program;
  std::string post_arguments;
  std::string command_folder;
  // The archive password link of the plan, resolved by the credentials resolver.
  std::string password_link = "demo-archive-password";
};

// Used by the host's thread; the stand-ins inside take their own locks for the module's threads.
class ProtectionRun {
 public:
  ProtectionRun() = default;
  ProtectionRun(const ProtectionRun&) = delete;
  ProtectionRun& operator=(const ProtectionRun&) = delete;
  virtual ~ProtectionRun() = default;

  // Every service of the run; valid while the run object lives.
  virtual Runtime::ServiceProvider& Services() = 0;
  // A factory the facade and the registry hand out by its command ID; a later one with the
  // same ID hides an earlier one.
  virtual void AddFactory(std::shared_ptr<Vum::CommandFactory> factory) = 0;
  // The peer-commands module's pre- and post-command runners and its staging, archive
  // validation and re-index commands.
  virtual void AddPeerCommands(PlatformStandin::PeerCommandsControl& peers) = 0;
  // "staging runs: N, validation runs: N, re-index runs: N": the commands started.
  virtual std::string PeerRuns() const = 0;
  // The workflow's activity.
  virtual Common::Guid ActivityId() const = 0;
  // {"TaskId": the run's task, "ProcessRoot": a GUID} and, when `part` is not empty,
  // {"ToBeContinued": `part`}.
  virtual std::shared_ptr<const Lyx::View::Unit> Environment(const std::string& part) const = 0;
  virtual Common::Guid TaskId() const = 0;
  // An instance other than the run's, for the items: each gets a child activity whose progress
  // the host folds into the backup's.
  virtual Common::Guid ItemInstance() const = 0;
  // Null when a stage folder makes no file URI.
  virtual std::unique_ptr<Lyx::Construction::Unit> DemoPlan(const DemoPlanSettings& settings) const = 0;
  // The tasks the scheduler notices named, oldest first, as GUID texts.
  virtual std::vector<std::string> NotifiedTasks() const = 0;
  // Children the facade started so far, and how many of them have ended.
  virtual size_t StartedChildren() const = 0;
  virtual size_t EndedChildren() const = 0;
  // The progress of the workflow's context as a whole percentage, or -1 for a unit that is no
  // progress record.
  virtual int ProgressPercent(const Lyx::View::Unit& progress) const = 0;
  // Every link resolves to `password` from now on; it is never shown.
  virtual void SetResolvedPassword(const std::string& password) = 0;
  // How often the resolver was asked.
  virtual size_t ResolverCalls() const = 0;
};

// `host` is borrowed and must outlive the run object.
__attribute__((visibility("default"))) std::unique_ptr<ProtectionRun> CreateProtectionRun(
    Runtime::ServiceProvider& host);

}  // namespace Host
