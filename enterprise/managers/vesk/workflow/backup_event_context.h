// The backup context stamped on archive events: which plan and profile they belong to, and
// whether the plan asks for cataloging.
//
//   std::unique_ptr<NRV::EventHandler> stamped = Vesk::Workflow::MakeBackupEventHandler(plan, handler);
//   // or, from an activity's environment unit:
//   stamped = Vesk::Workflow::MakeContextEventHandler(environment, factory, handler);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/nrv/common/event_handler.h"
#include "enterprise/nrv/common/overriding_event_handler.h"

namespace Vesk::Workflow {

// `handler` behind NRV::CreateOverridingEventHandler with the plan's context: "EnableCataloging"
// "1" when its backup options catalog, "BackupPlanID" its ID and "EffectiveProfileID" its
// owner, each as upper-case GUID text.
std::unique_ptr<NRV::EventHandler> MakeBackupEventHandler(const Vesk::Dto::BackupPlan& plan,
                                                          const std::shared_ptr<NRV::EventHandler>& handler);

// {"EnableCataloging": "1"} when `enabled`, else no entry.
NRV::EventAttributes BuildEnableCatalogingMap(bool enabled);

// "BackupPlanID" from the unit's property "ProtectionPlanID" and "EffectiveProfileID" from
// "EffectiveProfileID", each as upper-case GUID text, when the property is there. A property
// that holds no GUID throws the object model's Common::Error 0xfa0018 naming its path.
NRV::EventAttributes BuildEventContextFromUnit(const Lyx::View::Unit& unit);

// `handler` behind NRV::CreateOverridingEventHandler with BuildEventContextFromUnit(unit), owned
// by the caller; the factory is not used. Throws what those throw.
std::unique_ptr<NRV::EventHandler> MakeContextEventHandler(const Lyx::View::Unit& unit,
                                                           const Lyx::Construction::UnitFactory& factory,
                                                           const std::shared_ptr<NRV::EventHandler>& handler);

}  // namespace Vesk::Workflow
