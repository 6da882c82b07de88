// Test pieces for the backup command: a host whose context offers every service a run uses
// (locks, connectivity, location manager, object store, activity storage, session manager) with
// the stand-in addon loader, and a plan written into the command's argument unit.
#pragma once
#include <memory>
#include <utility>

#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "platform/activity_storage_standin.h"
#include "platform/host_services_control.h"
#include "platform/post_office_standin.h"
#include "platform/session_manager_standin.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_plan_unit.h"
#include "tests/enterprise/nrv/common/service_command.h"

namespace BackupHost {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline constexpr char kActivity[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
inline constexpr char kProcessRoot[] = "0E984725-C51C-4BF4-9960-E1C80E27ABA0";
inline constexpr char kRunInstance[] = "A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90";
inline constexpr char kPlanId[] = "11111111-2222-3333-4444-555555555555";

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid Id(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

// NrvTest::ServiceHost with the object store (272, 273), the activity storage (308) holding the
// run's activity (its children recorded), the session manager (344), an environment with "ProcessRoot" and
// "InstanceID", and the stand-in addon loader.
struct Host : NrvTest::ServiceHost {
  Host();
  ~Host();

  PlatformStandin::PostOfficeStandin store;
  PlatformStandin::ComponentStandin store_component;
  // What the children forked from the run's activity are told.
  std::shared_ptr<PlatformStandin::CloneRecorder> children = std::make_shared<PlatformStandin::CloneRecorder>();
  PlatformStandin::ActivityStorageStandin storage;
  PlatformStandin::ComponentStandin storage_component;
  PlatformStandin::SessionManagerStandin sessions;
  PlatformStandin::ComponentStandin session_component;
};

// A backup command holding `plan`, read back from the unit the plan writes.
std::unique_ptr<Vesk::Backup::BackupCommand> MakeCommand(const Vesk::Dto::BackupPlan& plan);

}  // namespace BackupHost
