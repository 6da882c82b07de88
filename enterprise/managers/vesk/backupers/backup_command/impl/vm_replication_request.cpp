// The parts of the VM replication command's request.
#include "enterprise/managers/vesk/backupers/backup_command/impl/vm_replication_request.h"

#include <string>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/replication/protection/protection_parameters.h"
#include "platform/credentials_resolver.h"
#include "text_format/message_format.h"

namespace Vesk::Backup {
namespace {

// Turns a backup plan and a source item into the separate parts of a replication request: source
// machine, target settings, target host and run options. Each builder stands alone and reports bad
// input by throwing, so a caller gets either a complete part or an error. The target settings
// builder rejects a route without stages, while the target host builder takes the first stage for
// granted, so the settings should be built first.
constexpr uint32_t kCredentialsResolverId = 627;

const Lyx::StaticName kUriAttribute("Uri");

// A text that cannot be found becomes an empty string, so errors can still be built from their
// code.
Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

// Accepts null because the error path for a missing item also asks for its name.
Common::String DisplayedName(const std::shared_ptr<const Qeb::Item>& item) {
  return item == nullptr ? Common::String() : item->GetDisplayedName();
}

// The low byte of each code unit.
std::string Narrowed(const Common::String& text) {
  std::string narrow;
  narrow.reserve(text.size());
  // GUID text consists of ASCII characters, which fit in the low byte, so a valid ID passes
  // unchanged.
  for (char16_t unit : text) narrow.push_back(static_cast<char>(unit & 0xFF));
  return narrow;
}

// The part after the last "/", the whole text without one.
Common::String LastSegment(const Common::String& path) {
  const size_t slash = path.rfind(u'/');
  // "/group/host-12" gives "host-12"; a path that ends in a slash gives an empty string.
  return slash == Common::String::npos ? path : path.substr(slash + 1);
}

}  // namespace

const Common::Guid& VmReplicationCommandId() {
  static const Common::Guid id = [] {
    Common::Guid parsed;
    (void)COMMON_SAFE_ASSERT(parsed.Parse("D0A1935E-05A7-4A14-B2EE-AA4C56DB3358"));
    return parsed;
  }();
  return id;
}

Common::String FormatMessageWithTextArgument(const Common::String& pattern, const Common::String& text) {
  std::unique_ptr<TextFormat::MessageFormat> formatter = TextFormat::CreateMessageFormat();
  // The count passed to Format below must match the length of this array.
  const TextFormat::Argument arguments[] = {TextFormat::Argument(text)};
  return formatter->Format(pattern, arguments, 1);
}

Replication::HostedMachine GetHostedMachine(const std::shared_ptr<const Qeb::Item>& item,
                                            const Lyx::Construction::UnitFactory& factory) {
  // The value read here is thrown away; the block exists for the errors it raises. It runs before
  // the ID is parsed, so an item with neither a text URI nor a GUID fails with the object model's
  // error.
  if (item != nullptr) {
    const Lyx::ConstDataAccessor uri = Lyx::ConstDataAccessor(item->GetAttributes())[kUriAttribute];
    uri.EnsureUnitIsValid();
    (void)Lyx::Util::GetValue<Common::String>(uri.Get());
  }
  Replication::HostedMachine machine(factory);
  Common::Guid id;
  // The null test guards the access to the key. A null item therefore ends in the same error as a
  // bad ID, with an empty name in the message.
  if (item == nullptr || !id.Parse(Narrowed(item->GetKey().GetLocalID()).c_str())) {
    throw Common::Error(kReplicationSourceInvalidCode,
                        FormatMessageWithTextArgument(LocalizedText(Common::Texts::kVmReplicationSourceInvalid),
                                                      DisplayedName(item))
                            .c_str(),
                        COMMON_ERROR_LOCATION());
  }
  machine.SetMachineID(id);
  return machine;
}

// `item` serves only to name the machine in the error message; the settings come from the plan
// alone.
Replication::DestinationSettings GetTargetSettings(const std::shared_ptr<const Qeb::Item>& item,
                                                   const Dto::BackupPlan& plan, const Runtime::ServiceHolder&) {
  // Checked before the specific parameters, so a plan that lacks both reports the missing stages.
  if (plan.Route.Stages.empty()) {
    throw Common::Error(kPlanWithoutStagesCode, LocalizedText(Common::Texts::kBackupPlanStagesEmpty).c_str(),
                        COMMON_ERROR_LOCATION());
  }
  if (plan.Options.SpecificParameters == nullptr) {
    throw Common::Error(kReplicationSourceInvalidCode,
                        FormatMessageWithTextArgument(LocalizedText(Common::Texts::kVmReplicationSourceInvalid),
                                                      DisplayedName(item))
                            .c_str(),
                        COMMON_ERROR_LOCATION());
  }
  const Lyx::Construction::UnitFactory* view = Runtime::ServiceHolder::GetUnitFactory();
  const Lyx::Construction::UnitFactory& factory = view != nullptr ? *view : Lyx::GetDefaultUnitFactory();
  // The stored parameters are an untyped unit; this view gives typed access, and the null check
  // above makes the dereference valid.
  const Replication::ProtectionParameters parameters(
      Lyx::PlainObjectData(*plan.Options.SpecificParameters, factory));
  return parameters.GetTargetSettings();
}

Replication::DestinationHost GetTargetHost(const Dto::BackupPlan& plan, const Runtime::ServiceHolder& services) {
  // The route must have at least one stage, since front() is undefined on an empty list.
  const Dto::Stage& stage = plan.Route.Stages.front();
  auto* resolver = services.GetService<AccessManagement::CredentialsResolverManager>(kCredentialsResolverId);
  AccessManagement::Logon resolved;
  const Common::Error answer = resolver->Resolve(stage.LocationCredentials, resolved);
  // Stops before any host data is built, so unresolved credentials never reach the request.
  if (answer.IsFailure()) throw answer;

  const Lyx::Construction::UnitFactory* view = Runtime::ServiceHolder::GetUnitFactory();
  const Lyx::Construction::UnitFactory& factory = view != nullptr ? *view : Lyx::GetDefaultUnitFactory();
  Replication::HostParameters host(factory);
  host.SetHostCredentials(Common::Credentials{resolved.UserName, resolved.Password});
  const Uri location(stage.LocationUri);
  Common::String address = location.GetHost();
  // The port is added only when it is positive: host "esx1" with port 443 gives "esx1:443", with
  // port 0 just "esx1".
  if (location.GetPort() > 0) {
    const std::string port = std::to_string(static_cast<long long>(location.GetPort()));
    address += u':';
    // The digits are ASCII, so copying them char by char into the UTF-16 string keeps their
    // values.
    address.append(port.begin(), port.end());
  }
  host.SetHostIP(address);

  // The destination starts from a copy of the host's unit, which brings the credentials and
  // address along; only the host ID is still to be set.
  Replication::DestinationHost destination(Lyx::PlainObjectData(host.Copy(), host.Factory()));
  destination.SetHostID(LastSegment(location.GetPath()));
  return destination;
}

// Copies just the option groups listed here; a new backup option has no effect on replication
// until it is added.
Replication::ReplicateConfiguration GetReplicateConfiguration(
    const ConfigurationManagement::BackupConfiguration& options, const Lyx::Construction::UnitFactory& factory) {
  Replication::ReplicateConfiguration configuration(factory);
  Replication::Options replication(factory);
  replication.SetCbtUsage(options.IncrementalBackup.CbtUsage);
  replication.SetErrorHandling(options.ErrorHandling.CommonErrorHandling);
  replication.SetEventTrace(options.EventTrace);
  replication.SetNotification(options.Notification);
  replication.SetPrePostCommands(options.PrePostCommands);
  // The plan's backup priority is passed on as the restore priority, the field replication has for
  // it.
  replication.SetRestorePriority(options.BackupPriority);
  replication.SetSimultaneousBackups(options.SimultaneousBackups);
  replication.SetSnapshotConfiguration(options.VMBackup.Snapshot);
  // Handed over last, once all the options above have been set.
  configuration.SetOptions(replication);
  return configuration;
}

}  // namespace Vesk::Backup
