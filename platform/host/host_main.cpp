// Host program stand-in: loads the addon module the way the agent process does and runs it.
//
// Usage: addon_host [MODULE_PATH]
// Without a path, the module is looked for beside this program; when the program cannot tell
// where it is, it says so and exits with 2 rather than load a module from another folder.
// It takes the module's addons, initialises them, shows their factories and declared types,
// and runs the backup command twice: once as it is, once in a context a user cancelled. It
// exits with 1 when a run's result is not the one expected of it.
#include <cstdio>
#include <optional>
#include <utility>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "platform/host/addon_session.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_units.h"
#include "platform/host/module_path.h"
#include "platform/host/run_check.h"
#include "platform/host/type_name.h"
#include "platform/lyx_view_control.h"

namespace {

constexpr char kBackupAddon[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";
constexpr char kWorkflowAddon[] = "BackupWorkflowCommandAddon";

std::unique_ptr<Lyx::Construction::Unit> Plan() {
  const Lyx::Construction::UnitFactory& factory = Host::UnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> plan = factory.CreateComposite();
  Host::SetProperty(*plan, "Name", factory.CreateString(u"Weekly"));
  return plan;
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

// Runs the backup command; true when its result is `expected`.
bool RunBackup(Host::AddonSession& session, const Common::String* cancelled_by, const Host::ExpectedResult& expected) {
  Vum::CommandFactory* factory = session.GetFactory(kBackupAddon);
  if (factory == nullptr) return false;
  const std::unique_ptr<Lyx::Construction::Unit> plan = Plan();
  std::printf("host: running the backup command on %s%s\n", Host::UnitText(*plan).c_str(),
              cancelled_by != nullptr ? " in a context that \"operator\" cancelled" : "");
  const Host::RunRecord run = session.Run(*factory, *plan, cancelled_by, [](const std::string& call) {
    std::printf("host:   context: %s\n", call.c_str());
  });
  if (!run.made) {
    std::printf("host: no command was made: %s\n", Host::ErrorText(run.creation).c_str());
    return false;
  }
  std::printf("host: result: %s\n", Host::ErrorText(run.result).c_str());
  const std::string mismatch = Host::CheckRun(run, expected);
  if (!mismatch.empty()) {
    std::printf("host: unexpected result: %s\n", mismatch.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  if (argc > 1) {
    path = argv[1];
  } else {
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
  const std::pair<Host::AddonSession*, const char*> peers[] = {{&peer, Host::kEventHandlerAddonFileName},
                                                               {&backuper, Host::kBackuperModuleFileName}};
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

  std::printf("host: loading module %s\n", path.c_str());
  Host::AddonSession session;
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

  // Until the backup body exists, a run fails with "not supported yet" as its reason; the
  // cancelled run names the user.
  const Common::String user = u"operator";
  const bool ran = RunBackup(session, nullptr, {0x01350016, 0x01350002, nullptr}) &&
                   RunBackup(session, &user, {0x0135005E, 0, "operator"});
  std::printf("host: unloading the module\n");
  session.Unload();
  backuper.Unload();
  peer.Unload();
  return ran ? 0 : 1;
}
