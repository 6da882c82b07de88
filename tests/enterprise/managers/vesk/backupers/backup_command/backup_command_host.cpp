// The host of the backup command's tests, built once here: its stand-ins are the costliest code
// the tests would each compile.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_host.h"

namespace BackupHost {

Host::Host() {
  store.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
  });
  store_component.Offer<Zud::PostOffice>(&store);
  store_component.Offer<Zud::ObjectRegistry>(&store);
  services.Register(272, &store_component);
  services.Register(273, &store_component);
  storage.Put(std::make_shared<PlatformStandin::RecordedActivity>(
      std::make_unique<PlatformStandin::ActivityStandin>(Id(kActivity), UnitPointer(Factory().CreateComposite())),
      children));
  storage_component.Offer<Vum::ActivityStorage>(&storage);
  services.Register(Vum::kActivityStorageServiceId, &storage_component);
  session_component.Offer<Core::Sessions::SessionManager>(&sessions);
  services.Register(Core::Sessions::kSessionManagerServiceId, &session_component);
  context.SetIds(Common::Guid(), Id(kActivity));
  std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
  Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateGuid(Id(kProcessRoot)), Factory());
  Lyx::Util::AddProperty(*environment, "InstanceID", Factory().CreateGuid(Id(kRunInstance)), Factory());
  context.SetEnvironment(UnitPointer(std::move(environment)));
  AddonLoaderProviderClient::Set(&PlatformStandin::StandinAddonLoaderProvider());
}

Host::~Host() = default;

}  // namespace BackupHost
