// The convert parameters resolver: conversion settings of a stage and the local conversion's
// argument.
#include "enterprise/migration/commands/common/convert_parameters.h"

#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/generated/migration_common.h"
#include "platform/credentials_resolver.h"

namespace MigrationManagement::Commands {
namespace {

// The host service id of the credentials resolver.
constexpr uint32_t kCredentialsResolverServiceId = 627;

Common::String LocalizedText(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

class BaseConvertParamsResolver : public ConvertParamsResolver {
 public:
  Common::Error Resolve(const ConfigurationManagement::ArchiveProtectionConfiguration& protection,
                        const Vesk::Dto::Stage& stage, ConvertLastSliceParameters& parameters) override {
    PolicyManagement::ConversionToVMInfo settings;
    if (!GetConversionToVMInfo(stage, settings)) {
      return Common::Error(kConversionSettingsMissingCode,
                           LocalizedText(Common::Texts::kConversionToVmSettingsMissing).c_str(),
                           COMMON_ERROR_LOCATION());
    }

    ArchiveDescription archive(Factory());
    Common::String uri;
    const Common::Error located = ResolveLocationUri(stage, uri);
    if (located.IsFailure()) return located;
    archive.SetLocationUri(uri);
    archive.SetLocationCredentials(stage.LocationCredentials);
    archive.SetArchiveName(stage.ArchiveName);

    Common::String password;
    if (protection.UsePassword) {
      AccessManagement::CredentialsResolverManager* credentials = Credentials();
      if (credentials == nullptr) return Runtime::MakeNotFoundError(kCredentialsResolverServiceId);
      AccessManagement::Logon resolved;
      const Common::Error answer = credentials->Resolve(protection.PasswordUrl, resolved);
      if (answer.IsFailure()) return answer;
      password = std::move(resolved.Password);
    }
    archive.SetArchivePassword(password);
    parameters.SetArchive(archive);

    MigrationManagement::VMConfiguration vm;
    vm.Type = settings.VirtualServerType;
    vm.Storage = settings.VirtualServerStorage;
    vm.Name = settings.VirtualMachineName;
    vm.Memory.IsNull = settings.MemorySize.IsNull;
    vm.Memory.Value = settings.MemorySize.IsNull ? 0 : uint64_t{settings.MemorySize.Value};
    vm.Processors = settings.CpuCount;
    vm.Host = settings.VirtualServerHost;
    vm.InventoryPath = settings.VCenterFolder;
    parameters.SetVM(vm);
    parameters.SetFlags(0);
    parameters.SetVMAccessCredentials(settings.VirtualServerStorageCreds);
    return Common::Error();
  }

 protected:
  virtual AccessManagement::CredentialsResolverManager* Credentials() const = 0;
  virtual const Lyx::Construction::UnitFactory& Factory() const = 0;
};

class ConvertParamsResolverForLocal final : public BaseConvertParamsResolver {
 public:
  ConvertParamsResolverForLocal(AccessManagement::CredentialsResolverManager* credentials,
                                const Lyx::Construction::UnitFactory& factory)
      : credentials_(credentials), factory_(&factory) {}

  Common::Error ResolveLocationUri(const Vesk::Dto::Stage& stage, Common::String& uri) override {
    uri = stage.LocationUri;
    return Common::Error();
  }

 protected:
  AccessManagement::CredentialsResolverManager* Credentials() const override { return credentials_; }
  const Lyx::Construction::UnitFactory& Factory() const override { return *factory_; }

 private:
  AccessManagement::CredentialsResolverManager* credentials_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace

bool GetConversionToVMInfo(const Vesk::Dto::Stage& stage, PolicyManagement::ConversionToVMInfo& settings) {
  if (!stage.PostAction.HasBranch()) return false;
  const ConversionToVMAction model;
  if (!Lyx::Util::TraitsIncluded(*model.DefaultValue(), stage.PostAction.Branch())) return false;
  const ConversionToVMAction action(stage.PostAction.GetData());
  if (!action.HasParameters()) return false;
  settings = action.GetParameters();
  return true;
}

std::unique_ptr<ConvertParamsResolver> CreateLocalConvertParamsResolver(
    AccessManagement::CredentialsResolverManager* credentials, const Lyx::Construction::UnitFactory& factory) {
  return std::make_unique<ConvertParamsResolverForLocal>(credentials, factory);
}

}  // namespace MigrationManagement::Commands
