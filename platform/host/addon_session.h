// What the host does with an addon module: load it, take its addons through LoadAddons,
// initialise them, get their factories and declared types, and run commands.
//
//   Host::AddonSession session;
//   if (!session.Load(path, error)) return 1;
//   session.LoadAddons();
//   session.InitializeAll(2);
//   Host::RunRecord run = session.Run(*session.GetFactory("BackupWorkflowCommandAddon"), *plan);
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "platform/addon.h"
#include "platform/host/host_context.h"

namespace Vum {
class CommandFactory;
}  // namespace Vum

namespace Host {

// One offer of LoadAddons, in order.
struct Offer {
  std::string name;
  bool taken;
};

struct RunRecord {
  Common::Error creation;   // of the factory's CreateCommand
  bool made = false;        // a command came back
  Common::Error result;     // of Execute
  std::vector<std::string> calls;  // of the context, in order
  std::shared_ptr<const Lyx::View::Unit> details;  // the last published, or null
  std::shared_ptr<const Lyx::View::Unit> result_unit;  // the last set, or null
};

// Where a run takes place: the services (null: the session's own), and the activity's ID and
// environment its context answers.
struct RunSetup {
  Runtime::ServiceProvider* services = nullptr;
  Common::Guid activity_id;
  std::shared_ptr<const Lyx::View::Unit> environment;
  // Told of the run's context before the command runs and again with null once it has ended,
  // so that another thread can cancel the run meanwhile.
  std::function<void(ActivityContext*)> context_observer;
};

// Used by one thread. Addons are deleted before the module is unloaded.
class AddonSession {
 public:
  AddonSession();
  ~AddonSession();
  AddonSession(const AddonSession&) = delete;
  AddonSession& operator=(const AddonSession&) = delete;

  // dlopen with every symbol bound now, then the LoadAddons entry; false with the reason.
  bool Load(const std::string& path, std::string& error);
  // Calls LoadAddons with a registrar that takes each addon while `take` is true; each addon
  // taken is visited by the stand-in loaders until Unload.
  void LoadAddons(bool take = true);
  const std::vector<Offer>& Offers() const { return offers_; }
  // Names of the addons the session holds, in order.
  std::vector<std::string> Names() const;

  // Initialises each held addon with `provider` (null: the stand-in addon-loader provider)
  // and `trace_level`.
  void InitializeAll(int32_t trace_level, Core::AddonLoaderProvider* provider = nullptr);
  // The services that factories are made with from now on (null: the session's own); an addon
  // keeps the services of its first factory. `provider` is borrowed.
  void SetFactoryServices(Runtime::ServiceProvider* provider) { factory_services_ = provider; }
  // The named addon's factory (the addon keeps it), or null with the failure in `error`.
  Vum::CommandFactory* GetFactory(const std::string& addon_name, Common::Error* error = nullptr);
  // The UTF-8 names the addons' type declarations hand over, in order.
  std::vector<std::string> DeclareTypes();

  // Creates a command for `argument` and runs it in a new context; with `cancelled_by`, the
  // context is cancelled by that user before the run. Each context call is also handed to
  // `printer` when set.
  RunRecord Run(Vum::CommandFactory& factory, const Lyx::View::Unit& argument, const Common::String* cancelled_by,
                const std::function<void(const std::string&)>& printer = nullptr, const RunSetup& setup = {});
  // The interface `type_name` of the first addon held that answers it, or null.
  void* FindInterface(const char* type_name) const;

  // Deletes the addons (releasing their factories), then unloads the module.
  void Unload();

 private:
  class Registrar;
  Core::Addon* Find(const std::string& name) const;

  void* module_ = nullptr;
  void (*entry_)(Core::AddonRegistrar&) = nullptr;
  std::vector<Offer> offers_;
  std::vector<std::unique_ptr<Core::Addon>> addons_;
  Services services_;
  Runtime::ServiceProvider* factory_services_ = nullptr;
};

}  // namespace Host
