// The step that converts the last stage's archive of an initial-seeding plan to append-only
// mode, unless the online archive reports its seeding verified.
#include "enterprise/managers/vesk/backupers/backup_command/impl/append_only_step.h"

#include <list>
#include <memory>
#include <string>

#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "core/common/uri/log_text.h"
#include "enterprise/backup/archive/initial_seeding.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

namespace Vesk::Backup {
namespace {

const Lyx::StaticName kLocationUriName("LocationUri");
const Lyx::StaticName kLocationCredentialsName("LocationCredentials");
const Lyx::StaticName kArchiveNameName("ArchiveName");

const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

Common::Credentials ToCredentials(const AccessManagement::Logon& logon) { return {logon.UserName, logon.Password}; }

// {"LocationUri", "LocationCredentials", "ArchiveName"} of the conversion command.
std::unique_ptr<Lyx::Construction::Unit> MakeConversionArgument(const Dto::Stage& online, const Dto::Stage& last) {
  const Lyx::Construction::UnitFactory& factory = ViewFactory();
  std::unique_ptr<Lyx::Construction::Unit> argument = factory.CreateComposite();
  Lyx::Util::AddProperty(*argument, kLocationUriName, factory.CreateString(last.LocationUri), factory);
  Lyx::Util::AddProperty(*argument, kLocationCredentialsName, CredentialsToUnit(last.LocationCredentials, factory),
                         factory);
  Lyx::Util::AddProperty(*argument, kArchiveNameName, factory.CreateString(online.ArchiveName), factory);
  return argument;
}

}  // namespace

const Common::Guid& AppendOnlyConversionCommandId() {
  static const Common::Guid id = [] {
    Common::Guid parsed;
    (void)COMMON_SAFE_ASSERT(Common::ParseGuidOrZero(parsed, "42C78B00-2B3A-4CF0-AE18-516425FDC744"));
    return parsed;
  }();
  return id;
}

std::unique_ptr<Lyx::Construction::Unit> CredentialsToUnit(const AccessManagement::Logon& credentials,
                                                           const Lyx::Construction::UnitFactory& factory) {
  return Lyx::Serialization::SerializeToUnit(credentials, factory);
}

// The conversion command's failure, a cancel of it included, is the step's error; the lookup,
// the seeding query and the start throw.
Common::Error BackupWorkflowCommand::ForceAppendInitialSeeding() {
  Logging::Section section(Common::kLogDetail, COMMON_LINE_TAG());
  section.Enter();
  const std::list<Dto::Stage>& stages = plan_.Route.Stages;
  Dto::Stage online;
  Dto::Stage last;
  if (!GetOnlineThenOfflineLastStages(stages, online, last)) {
    COMMON_LOG(Common::kLogInformation, "ForceAppendInitialSeeding: skipping because backup does not have PDS enabled");
    return Common::Error();
  }
  if (stages.size() <= 2) {
    ArchiveManagement::ArchiveManagerInternal& manager = GetArchiveManagerInternal(*services_, kArchiveManagerServiceId);
    const bool verified =
        IsInitialSeedingVerified(manager, online.LocationUri, online.ArchiveName, ToCredentials(online.LocationCredentials));
    // The location's password stays out of the log.
    COMMON_LOG(Common::kLogInformation, "ForceAppendInitialSeeding media stage: %s archive:%s, + '%s' completed=%d",
               UriUtils::WithoutPasswordUtf8(last.LocationUri).c_str(), ConvertToUtf8(last.ArchiveName).c_str(),
               ConvertToUtf8(online.ArchiveName).c_str(), verified ? 1 : 0);
    if (verified) {
      COMMON_LOG(Common::kLogInformation, "ForceAppendInitialSeeding - skipping because PDS was completed");
      return Common::Error();
    }
  }
  const std::unique_ptr<Lyx::Construction::Unit> argument = MakeConversionArgument(online, last);
  std::unique_ptr<Runtime::ActivityClient> client;
  {
    const std::shared_ptr<const Lyx::View::Unit> environment = MakeStepEnvironment(nullptr);
    client = Vum::StartCommandActivity(*this, AppendOnlyConversionCommandId(), *argument, environment);
  }
  // Waited for all the same: its cancelled result is the step's.
  (void)CancelChildStartedAfterCancel(*this, *client);
  try {
    (void)client->GetResult();
  } catch (const Common::Error& error) {
    return error;
  }
  return Common::Error();
}

}  // namespace Vesk::Backup
