// Building the backup context of archive events.
#include "enterprise/managers/vesk/workflow/backup_event_context.h"

#include <string>
#include <utility>

#include "core/common/guid.h"
#include "enterprise/common/lyx/const_unit.h"

namespace Vesk::Workflow {
namespace {

Common::String GuidToU16String(const Common::Guid& guid) {
  const std::string text = guid.ToString();
  return Common::String(text.begin(), text.end());
}

// Adds `key` with the GUID of the property `name` when it is there.
void AddGuidProperty(NRV::EventAttributes& context, const Lyx::ConstUnit& root, const char* name, const char* key) {
  const Lyx::ConstUnit property = root[name];
  if (!property.Exists()) return;
  context.emplace(key, GuidToU16String(property.GetGuid()));
}

}  // namespace

std::unique_ptr<NRV::EventHandler> MakeBackupEventHandler(const Vesk::Dto::BackupPlan& plan,
                                                          const std::shared_ptr<NRV::EventHandler>& handler) {
  NRV::EventAttributes context = BuildEnableCatalogingMap(plan.Options.BackupOptions.BackupCataloging.IsEnabled);
  context.emplace("BackupPlanID", GuidToU16String(plan.ID));
  context.emplace("EffectiveProfileID", GuidToU16String(plan.OwnerID));
  return NRV::CreateOverridingEventHandler(handler, std::move(context));
}

NRV::EventAttributes BuildEnableCatalogingMap(bool enabled) {
  NRV::EventAttributes context;
  if (enabled) context.emplace("EnableCataloging", u"1");
  return context;
}

NRV::EventAttributes BuildEventContextFromUnit(const Lyx::View::Unit& unit) {
  const Lyx::ConstUnit root(unit);
  NRV::EventAttributes context;
  AddGuidProperty(context, root, "ProtectionPlanID", "BackupPlanID");
  AddGuidProperty(context, root, "EffectiveProfileID", "EffectiveProfileID");
  return context;
}

std::unique_ptr<NRV::EventHandler> MakeContextEventHandler(const Lyx::View::Unit& unit,
                                                           const Lyx::Construction::UnitFactory&,
                                                           const std::shared_ptr<NRV::EventHandler>& handler) {
  return NRV::CreateOverridingEventHandler(handler, BuildEventContextFromUnit(unit));
}

}  // namespace Vesk::Workflow
