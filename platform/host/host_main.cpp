// Host program stand-in: loads the addon module the way the agent process does and runs it.
//
// Usage: addon_host [OPTION...] [MODULE_PATH], or addon_host --restore STREAM FOLDER; --help
// lists the options (platform/host/protection_demo.h holds them and the run).
// Without a path, the module is looked for beside this program; when the program cannot tell
// where it is, it says so and exits with 2 rather than load a module from another folder.
// It takes the module's addons, initialises them, sums up their factories and declared types
// (--verbose lists them), and checks the backup command three times on a plan of one scratch
// folder, with the backuper module beside it: once as it is, once with the backuper's run
// switched to fail, once in a context a user cancelled (--verbose shows each check's progress,
// events and stream). Then it runs the demo plan through the backup workflow command and says
// where its archives are and how to restore one. It exits with 0 when the protection run
// succeeded, 1 when it failed or was cancelled or a check of the backup command did not give
// its expected result, 2 on a wrong option.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

// A fresh folder "addon_host.XXXXXX" under TMPDIR (or /tmp), absolute, or "" when none can be
// made.
std::string MakeScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::error_code failed;
  std::string path =
      std::filesystem::absolute(base != nullptr && *base != 0 ? base : "/tmp", failed).string() + "/addon_host.XXXXXX";
  return !failed && mkdtemp(path.data()) != nullptr ? path : std::string();
}

// --restore: the stream into an existing empty folder. 0 restored, 1 the restore failed (what
// it restored before the failure stays), 2 no such folder or one that is not empty.
int RestoreStream(const std::string& stream, const std::string& given) {
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::canonical(given, failed);
  if (failed || !std::filesystem::is_directory(folder, failed)) {
    std::fprintf(stderr, "host: --restore takes an existing empty folder: %s is none\n", given.c_str());
    return 2;
  }
  if (std::filesystem::directory_iterator(folder, failed) != std::filesystem::directory_iterator() || failed) {
    std::fprintf(stderr, "host: --restore takes an existing empty folder: %s %s\n", given.c_str(),
                 failed ? "cannot be read" : "is not empty");
    return 2;
  }
  const Common::Error restored = Host::RestoreStream(stream, folder.string());
  if (restored.IsFailure()) {
    std::fprintf(stderr, "host: cannot restore %s: %s\n", Host::WithoutPasswords(stream).c_str(),
                 Host::WithoutPasswords(Host::ErrorText(restored)).c_str());
    return 1;
  }
  std::printf("host: restored %s into %s\n", Host::WithoutPasswords(stream).c_str(), folder.c_str());
  return 0;
}

// Context calls the folder runs make too often to be worth a line each.
bool IsFrequentCall(const std::string& call) {
  return call == "GetServices" || call == "GetActivityId" || call == "GetEnvironment";
}

// The module's factories: a line each under --verbose, else one line for both.
void ShowFactories(Host::AddonSession& session, bool verbose) {
  std::string summary;
  for (const auto& [addon, role] : {std::pair{kBackupAddon, "backup command"}, std::pair{kWorkflowAddon, "workflow"}}) {
    Common::Error error;
    Vum::CommandFactory* factory = session.GetFactory(addon, &error);
    summary += summary.empty() ? "host: factories: " : ", ";
    if (factory == nullptr) {
      std::printf("host: %s gives no factory: %s\n", Host::ReadableTypeName(addon).c_str(),
                  Host::ErrorText(error).c_str());
      summary += std::string(role) + " none";
      continue;
    }
    summary += std::string(role) + " " + Host::GuidText(factory->GetID());
    if (!verbose) continue;
    std::printf("host: factory of %s: command ID %s, queue \"%s\", number %u, %s\n",
                Host::ReadableTypeName(addon).c_str(), Host::GuidText(factory->GetID()).c_str(),
                factory->GetQueueName().c_str(), factory->GetNumber(),
                factory->IsBusiness() ? "business" : "not business");
  }
  if (!verbose) std::printf("%s\n", summary.c_str());
}

// Runs the backup command on the folder plan; true when its result is `expected`. Its lines are
// shown under `verbose` or when the result is not the one expected.
bool RunBackup(Host::AddonSession& session, Host::BackupRun& backup, const std::string& source,
               const std::string& location, const char* what, const Common::String* cancelled_by,
               const Host::ExpectedResult& expected, bool verbose) {
  Vum::CommandFactory* factory = session.GetFactory(kBackupAddon);
  if (factory == nullptr) return false;
  const std::unique_ptr<Lyx::Construction::Unit> plan = backup.FolderPlan(source, location);
  if (plan == nullptr) {
    std::printf("host: the folder %s makes no file URI\n", location.c_str());
    return false;
  }
  // Context calls may come from the module's threads.
  std::mutex lines_lock;
  std::vector<std::string> lines;
  lines.push_back("host: running the backup command on the folder " + source + " into " + location + what);
  backup.ClearChildren();
  const Host::RunSetup setup{&backup.Services(), backup.ActivityId(), backup.Environment(), nullptr};
  const Host::RunRecord run = session.Run(
      *factory, *plan, cancelled_by,
      [&lines, &lines_lock](const std::string& call) {
        if (IsFrequentCall(call)) return;
        std::lock_guard<std::mutex> hold(lines_lock);
        lines.push_back("host:   context: " + call);
      },
      setup);
  bool as_expected = false;
  std::lock_guard<std::mutex> hold(lines_lock);
  if (!run.made) {
    lines.push_back("host: no command was made: " + Host::ErrorText(run.creation));
  } else {
    lines.push_back("host: result: " + Host::ErrorText(run.result));
    for (const std::string& line : backup.Report(run.result_unit.get(), source, location)) {
      lines.push_back("host:   " + line);
    }
    const std::string mismatch = Host::CheckRun(run, expected);
    if (!mismatch.empty()) lines.push_back("host: unexpected result: " + mismatch);
    as_expected = mismatch.empty();
  }
  if (verbose || !as_expected) {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  }
  return as_expected;
}

}  // namespace

int main(int argc, char** argv) {
  Host::BlockInterrupts();
  std::string path;
  Host::DemoOptions options;
  std::string option_error;
  if (!Host::ParseDemoOptions(argc, argv, options, path, option_error)) {
    std::fprintf(stderr, "host: %s\n%s\n", option_error.c_str(), Host::UsageLines().front().c_str());
    return 2;
  }
  if (options.help) {
    for (const std::string& line : Host::UsageLines()) std::printf("%s\n", line.c_str());
    return 0;
  }
  if (!options.restore_stream.empty()) {
    // No run to cancel: the signals end the program as they would any other.
    Host::UnblockInterrupts();
    return RestoreStream(options.restore_stream, options.restore_folder);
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
  const bool verbose = options.verbose;

  // The addon modules of other vendors that the agent loads too: an event-handler addon and a
  // backuper of folders; the host's loaders visit their addons beside the module's own.
  Host::AddonSession peer;
  Host::AddonSession backuper;
  Host::AddonSession peer_commands;
  const std::pair<Host::AddonSession*, const char*> peers[] = {{&peer, Host::kEventHandlerAddonFileName},
                                                               {&backuper, Host::kBackuperModuleFileName},
                                                               {&peer_commands, Host::kPeerCommandsFileName}};
  std::string peer_names;
  for (const auto& [session, file_name] : peers) {
    const std::optional<std::string> peer_path = Host::ModulePathBesideProgram("/proc/self/exe", file_name);
    if (!peer_path) continue;
    std::string peer_error;
    if (session->Load(*peer_path, peer_error)) {
      session->LoadAddons();
      for (const std::string& name : session->Names()) {
        if (verbose) std::printf("host: peer addon %s (taken)\n", name.c_str());
        peer_names += (peer_names.empty() ? "" : ", ") + name;
      }
    } else {
      std::printf("host: no peer addon module: %s\n", peer_error.c_str());
    }
  }
  if (!verbose) std::printf("host: peer addons taken: %s\n", peer_names.empty() ? "none" : peer_names.c_str());

  // The services of the protection run; the module's factories are made with them.
  Host::Services host_services;
  std::unique_ptr<Host::ProtectionRun> protection = Host::CreateProtectionRun(host_services);

  if (verbose) std::printf("host: loading module %s\n", path.c_str());
  Host::AddonSession session;
  session.SetFactoryServices(&protection->Services());
  std::string error;
  if (!session.Load(path, error)) {
    std::fprintf(stderr, "host: cannot load module: %s\n", error.c_str());
    return 1;
  }
  session.LoadAddons();
  size_t taken = 0;
  for (const Host::Offer& offer : session.Offers()) {
    taken += offer.taken ? 1 : 0;
    if (verbose) {
      std::printf("host: addon %s (%s)\n", Host::ReadableTypeName(offer.name).c_str(), offer.taken ? "taken" : "left");
    }
  }
  session.InitializeAll(2);
  if (verbose) {
    std::printf("host: initialised %zu addons at trace level 2\n", session.Names().size());
  } else {
    std::printf("host: module %s: %zu of %zu addons taken, %zu initialised at trace level 2\n", path.c_str(), taken,
                session.Offers().size(), session.Names().size());
  }
  const std::vector<std::string> types = session.DeclareTypes();
  std::printf("host: %zu declared types\n", types.size());
  if (verbose) {
    for (const std::string& type : types) std::printf("host:   type %s\n", type.c_str());
  }
  ShowFactories(session, verbose);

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
    ran = RunBackup(session, *backup, source, location, "", nullptr, {0, 0, nullptr}, verbose);
    control->FailRun(kSwitchedFailure);
    ran = RunBackup(session, *backup, source, location, " with the backuper's run switched to fail", nullptr,
                    {0x01350016, kSwitchedFailure, nullptr}, verbose) &&
          ran;
    control->FailRun(0);
    ran = RunBackup(session, *backup, source, location, " in a context that \"operator\" cancelled", &user,
                    {0x0135005E, 0, "operator"}, verbose) &&
          ran;
    if (!verbose) {
      std::printf("host: backup command checks on a folder (a run, a failed run, a cancelled run): %s\n",
                  ran ? "each gave its expected result" : "not as expected");
    }
  }
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  std::string result_line;
  Host::DemoOutcome outcome;
  if (control != nullptr) {
    const Host::DemoPeers demo_peers = Host::FindDemoPeers(peer_commands, backuper, peer);
    if (!Host::RunProtectionDemo(session, *protection, demo_peers, options, result_line, &outcome)) ran = false;
  }
  // The factories and children of the run go before the modules whose code they run.
  protection.reset();
  std::printf("host: unloading the module\n");
  session.Unload();
  peer_commands.Unload();
  backuper.Unload();
  peer.Unload();
  if (!result_line.empty()) std::printf("host: result: %s\n", result_line.c_str());
  if (outcome.succeeded && !outcome.kept_archives.empty()) {
    std::string archives;
    for (const std::string& archive : outcome.kept_archives) archives += (archives.empty() ? "" : ", ") + archive;
    std::printf("host: the archives are kept: %s\n", archives.c_str());
    std::printf("host: restore one into an existing empty folder FOLDER with: %s --restore %s FOLDER\n",
                Host::ShellQuoted(argv[0]).c_str(), Host::ShellQuoted(outcome.kept_archives.front()).c_str());
  }
  // A Ctrl-C or SIGTERM that came when there was no run to cancel still ends the program as a
  // failure.
  const bool interrupted = Host::TakePendingInterrupt();
  return ran && outcome.succeeded && !interrupted ? 0 : 1;
}
