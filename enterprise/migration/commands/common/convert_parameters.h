// The argument of the local conversion of an archive's last slice, made from a plan stage whose
// post action asks for a conversion to a virtual machine.
//
//   PolicyManagement::ConversionToVMInfo settings;
//   if (GetConversionToVMInfo(stage, settings)) { ... }
//   auto resolver = CreateLocalConvertParamsResolver(&credentials, factory);
//   ConvertLastSliceParameters parameters(factory);
//   Common::Error error = resolver->Resolve(protection, stage, parameters);
//
// A resolver belongs to one thread at a time; GetConversionToVMInfo from any thread.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/migration/commands/common/migration_command_data.h"

namespace AccessManagement {
class CredentialsResolverManager;
}  // namespace AccessManagement

namespace MigrationManagement::Commands {

// 0x00728069: the stage carries no conversion-to-VM settings.
inline constexpr uint32_t kConversionSettingsMissingCode = 0x00728069;

// True, with `settings` filled, when the stage's post action is a ConversionToVMAction whose
// Parameters are set; false with `settings` untouched otherwise. Accessor failures throw.
bool GetConversionToVMInfo(const Vesk::Dto::Stage& stage, PolicyManagement::ConversionToVMInfo& settings);

class ConvertParamsResolver : private Common::NonCopyable {
 public:
  virtual ~ConvertParamsResolver() = default;
  // Fills `parameters` from the stage's conversion settings and archive; the archive password
  // is resolved when `protection` asks for one. A failure leaves `parameters` as it was.
  virtual Common::Error Resolve(const ConfigurationManagement::ArchiveProtectionConfiguration& protection,
                                const Vesk::Dto::Stage& stage, ConvertLastSliceParameters& parameters) = 0;
  // The location URI that goes into the archive description.
  virtual Common::Error ResolveLocationUri(const Vesk::Dto::Stage& stage, Common::String& uri) = 0;
};

// `credentials` and `factory` are borrowed and must outlive the resolver.
std::unique_ptr<ConvertParamsResolver> CreateLocalConvertParamsResolver(
    AccessManagement::CredentialsResolverManager* credentials, const Lyx::Construction::UnitFactory& factory);

}  // namespace MigrationManagement::Commands
