// Host program stand-in: loads the addon module the way the agent process does and runs it.
//
// Usage: addon_host [OPTION...] [MODULE_PATH]
// Without a path, the module is looked for beside this program; when the program cannot tell
// where it is, it says so and exits with 2 rather than load a module from another folder.
// It takes the module's addons, initialises them, shows their factories and declared types,
// and runs the backup command three times on a plan of one scratch folder, with the backuper
// module beside it: once as it is (showing the folder's progress, the events and the stream),
// once with the backuper's run switched to fail, once in a context a user cancelled. Then it
// runs the demo plan through the backup workflow command (platform/host/protection_demo.h for
// the options and what it shows). It exits with 1 when a backup run's result is not the one
// expected of it, 2 on a wrong option.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/common/guid.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "platform/backuper_control.h"
#include "platform/host/addon_session.h"
#include "platform/host/backup_run.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_units.h"
#include "platform/host/module_path.h"
#include "platform/host/protection_demo.h"
#include "platform/host/protection_run.h"
#include "platform/host/run_check.h"
#include "platform/host/type_name.h"
#include "platform/event_handler_addon_control.h"
#include "platform/logging_control.h"
#include "platform/lyx_view_control.h"
#include "platform/peer_commands_control.h"

namespace {

constexpr char kBackupAddon[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";
constexpr char kWorkflowAddon[] = "BackupWorkflowCommandAddon";

// The backuper module fails the second run's Run with this code.
constexpr uint32_t kSwitchedFailure = 0x0FFF0210;

// A fresh folder "addon_host.XXXXXX" under TMPDIR (or /tmp), or "" when none can be made.
std::string MakeScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/addon_host.XXXXXX";
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

// Context calls the folder runs make too often to be worth a line each.
bool IsFrequentCall(const std::string& call) {
  return call == "GetServices" || call == "GetActivityId" || call == "GetEnvironment";
}

void ShowFactory(Host::AddonSession& session, const char* addon) {
  Common::Error error;
  Vum::CommandFactory* factory = session.GetFactory(addon, &error);
  if (factory == nullptr) {
    std::printf("host: %s gives no factory: %s\n", Host::ReadableTypeName(addon).c_str(),
                Host::ErrorText(error).c_str());
    return;
  }
  std::printf("host: factory of %s: command ID %s, queue \"%s\", number %u, %s\n",
              Host::ReadableTypeName(addon).c_str(), Host::GuidText(factory->GetID()).c_str(),
              factory->GetQueueName().c_str(), factory->GetNumber(),
              factory->IsBusiness() ? "business" : "not business");
}

// Runs the backup command on the folder plan; true when its result is `expected`.
bool RunBackup(Host::AddonSession& session, Host::BackupRun& backup, const std::string& source,
               const std::string& location, const char* what, const Common::String* cancelled_by,
               const Host::ExpectedResult& expected) {
  Vum::CommandFactory* factory = session.GetFactory(kBackupAddon);
  if (factory == nullptr) return false;
  const std::unique_ptr<Lyx::Construction::Unit> plan = backup.FolderPlan(source, location);
  std::printf("host: running the backup command on the folder %s into %s%s\n", source.c_str(), location.c_str(), what);
  backup.ClearChildren();
  const Host::RunSetup setup{&backup.Services(), backup.ActivityId(), backup.Environment(), nullptr};
  const Host::RunRecord run = session.Run(
      *factory, *plan, cancelled_by,
      [](const std::string& call) {
        if (!IsFrequentCall(call)) std::printf("host:   context: %s\n", call.c_str());
      },
      setup);
  if (!run.made) {
    std::printf("host: no command was made: %s\n", Host::ErrorText(run.creation).c_str());
    return false;
  }
  std::printf("host: result: %s\n", Host::ErrorText(run.result).c_str());
  for (const std::string& line : backup.Report(run.result_unit.get(), source, location)) {
    std::printf("host:   %s\n", line.c_str());
  }
  const std::string mismatch = Host::CheckRun(run, expected);
  if (!mismatch.empty()) {
    std::printf("host: unexpected result: %s\n", mismatch.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Host::BlockInterrupts();
  std::string path;
  Host::DemoOptions options;
  std::string option_error;
  if (!Host::ParseDemoOptions(argc, argv, options, path, option_error)) {
    std::fprintf(stderr, "host: %s\n", option_error.c_str());
    return 2;
  }
  if (!options.log_file.empty() && !PlatformStandin::SetLogFile(options.log_file)) {
    std::fprintf(stderr, "host: cannot open the log file %s\n", options.log_file.c_str());
    return 2;
  }
  if (options.log_level >= 0) PlatformStandin::SetLogThreshold(static_cast<uint32_t>(options.log_level));
  if (path.empty()) {
    const std::optional<std::string> beside = Host::ModulePathBesideProgram();
    if (!beside) {
      std::fprintf(stderr, "host: cannot read /proc/self/exe to find the module beside this program; "
                           "give the module's path\n");
      return 2;
    }
    path = *beside;
  }
  PlatformStandin::InstallViewUnitBacking(Host::UnitFactory());
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // The addon modules of other vendors that the agent loads too: an event-handler addon and a
  // backuper of folders; the host's loaders visit their addons beside the module's own.
  Host::AddonSession peer;
  Host::AddonSession backuper;
  Host::AddonSession peer_commands;
  const std::pair<Host::AddonSession*, const char*> peers[] = {{&peer, Host::kEventHandlerAddonFileName},
                                                               {&backuper, Host::kBackuperModuleFileName},
                                                               {&peer_commands, Host::kPeerCommandsFileName}};
  for (const auto& [session, file_name] : peers) {
    const std::optional<std::string> peer_path = Host::ModulePathBesideProgram("/proc/self/exe", file_name);
    if (!peer_path) continue;
    std::string peer_error;
    if (session->Load(*peer_path, peer_error)) {
      session->LoadAddons();
      for (const std::string& name : session->Names()) std::printf("host: peer addon %s (taken)\n", name.c_str());
    } else {
      std::printf("host: no peer addon module: %s\n", peer_error.c_str());
    }
  }

  // The services of the protection run; the module's factories are made with them.
  Host::Services host_services;
  std::unique_ptr<Host::ProtectionRun> protection = Host::CreateProtectionRun(host_services);

  std::printf("host: loading module %s\n", path.c_str());
  Host::AddonSession session;
  session.SetFactoryServices(&protection->Services());
  std::string error;
  if (!session.Load(path, error)) {
    std::fprintf(stderr, "host: cannot load module: %s\n", error.c_str());
    return 1;
  }
  session.LoadAddons();
  for (const Host::Offer& offer : session.Offers()) {
    std::printf("host: addon %s (%s)\n", Host::ReadableTypeName(offer.name).c_str(), offer.taken ? "taken" : "left");
  }
  session.InitializeAll(2);
  std::printf("host: initialised %zu addons at trace level 2\n", session.Names().size());
  const std::vector<std::string> types = session.DeclareTypes();
  std::printf("host: %zu declared types\n", types.size());
  for (const std::string& type : types) std::printf("host:   type %s\n", type.c_str());
  ShowFactory(session, kBackupAddon);
  ShowFactory(session, kWorkflowAddon);

  auto* control = static_cast<PlatformStandin::BackuperControl*>(
      backuper.FindInterface("PN15PlatformStandin15BackuperControlE"));
  const std::string scratch = MakeScratchFolder();
  const std::string source = scratch + "/source";
  const std::string location = scratch + "/location";
  bool ran = false;
  if (control == nullptr) {
    std::printf("host: no backuper module: there is nothing to back the folder up with\n");
  } else if (scratch.empty() || !Host::MakeSampleTree(source, 200000) || mkdir(location.c_str(), 0700) != 0) {
    std::printf("host: cannot make the scratch folders under %s\n", scratch.empty() ? "TMPDIR" : scratch.c_str());
  } else {
    const std::unique_ptr<Host::BackupRun> backup = Host::CreateBackupRun(host_services);
    // The folder is an item of an instance of its own, so its progress is a child activity. The
    // progress takes the callback: the store stand-in serves one request at a time on its
    // thread, so a progress record's news could not wait there for the folder's resolution.
    control->SetItemInstance(backup->OtherInstance());
    control->SetDirectProgress(true);
    const Common::String user = u"operator";
    ran = RunBackup(session, *backup, source, location, "", nullptr, {0, 0, nullptr});
    control->FailRun(kSwitchedFailure);
    ran = RunBackup(session, *backup, source, location, " with the backuper's run switched to fail", nullptr,
                    {0x01350016, kSwitchedFailure, nullptr}) &&
          ran;
    control->FailRun(0);
    ran = RunBackup(session, *backup, source, location, " in a context that \"operator\" cancelled", &user,
                    {0x0135005E, 0, "operator"}) &&
          ran;
  }
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  std::string result_line;
  if (control != nullptr) {
    const Host::DemoPeers demo_peers = Host::FindDemoPeers(peer_commands, backuper, peer);
    if (!Host::RunProtectionDemo(session, *protection, demo_peers, options, result_line)) ran = false;
  }
  // The factories and children of the run go before the modules whose code they run.
  protection.reset();
  std::printf("host: unloading the module\n");
  session.Unload();
  peer_commands.Unload();
  backuper.Unload();
  peer.Unload();
  if (!result_line.empty()) std::printf("host: result: %s\n", result_line.c_str());
  return ran ? 0 : 1;
}
