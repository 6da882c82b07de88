// The command-service command bases and the storage location description.
#include "enterprise/nrv/common/command_base.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/generated/location_common.h"
#include "enterprise/managers/credentials/credentials_lookup.h"
#include "enterprise/serialize/key.h"
#include "platform/location_manager.h"

namespace NRV {
namespace {

constexpr const char kSource[] = "enterprise/nrv/common/command_base";
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant(kSource);

constexpr Common::ErrorLocation Location(const char* function, uint32_t line) {
  return Common::ErrorLocation{kFileConstant + line, kSource, function, line};
}

std::mutex g_suffix_lock;
std::string g_suffix;

}  // namespace

void SetStorageHostSuffix(const std::string& suffix) {
  const std::lock_guard<std::mutex> hold(g_suffix_lock);
  g_suffix = suffix;
}

Common::String GetStorageHostSuffix() {
  std::string suffix;
  {
    const std::lock_guard<std::mutex> hold(g_suffix_lock);
    suffix = g_suffix;
  }
  return Common::MakeU16String(suffix.c_str());
}

Common::String ShownStorageHostName(const Common::String& host_name, const Common::String& suffix) {
  if (suffix.empty()) return host_name;
  const std::u16string_view name(host_name);
  // A suffix found anywhere in the name would show "storage.example.com.other.net" and
  // "xstorage.example.com"; only a whole trailing run of labels names a storage host.
  if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
    const size_t before = name.size() - suffix.size();
    if (before == 0 || suffix.front() == u'.' || name[before - 1] == u'.') return host_name;
  }
  return kPartnerStorageHostName;
}

std::unique_ptr<Lyx::Construction::Unit> LocationKindToUnit(LocationManagement::LocationKind kind,
                                                            const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
  const Serialization::Key root(Lyx::Serialization::Names::kRoot, false);
  serializer->BeginObject(root);
  *serializer << kind;
  try {
    serializer->EndObject(root);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogError, error);
  }
  serializer.reset();
  return unit;
}

Lyx::Unit MakeLocationDescription(const LocationManagement::LocationDescription& location,
                                  const Common::String& suffix, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> description = factory.CreateComposite();
  Lyx::Util::AddProperty(*description, "ID", factory.CreateGuid(location.ID), factory);
  Lyx::Util::AddProperty(*description, "HostName",
                         factory.CreateString(ShownStorageHostName(location.HostName, suffix)), factory);
  std::unique_ptr<Lyx::Construction::Unit> kind = LocationKindToUnit(location.Kind, factory);
  if (kind == nullptr) kind = factory.CreateNil();
  Lyx::Util::AddProperty(*description, "StorageKind", std::move(kind), factory);
  Lyx::Util::AddProperty(*description, "StorageUri", factory.CreateString(location.StorageUri), factory);
  return Lyx::Unit(std::move(description));
}

Runtime::ServiceProvider& CommonCommandBase::GetServices() const { return GetActivityContext()->GetServices(); }

const Lyx::Construction::UnitFactory& CommonCommandBase::GetUnitFactory() const {
  return Vum::PublicCommand::GetUnitFactory();
}

Lyx::Unit CommonCommandBase::AddLocationDetails(const Common::String& uri) {
  const Runtime::ServiceHolder services(&GetServices());
  auto* locations = services.GetService<LocationManagement::LocationManager>(154);
  LocationManagement::LocationDescription location;
  const Common::Error error = locations->GetLocationByUri(uri, Common::Credentials(), false, location);
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  if (error.GetCode() != 0 || location.Kind != LocationManagement::LocationKind::ONLINE_LOCATION) {
    return Lyx::Unit(factory.CreateString(uri));
  }
  return MakeLocationDescription(location, GetStorageHostSuffix(), factory);
}

Common::Credentials CommonCommandBase::GetLocationCredentials(const Common::String& uri,
                                                             const Common::Credentials& given) {
  if (!given.UserName.empty() || !given.Password.empty()) return given;
  CredentialsManagement::CredentialsAccessor accessor(
      CredentialsManagement::StartLookupWithActivityContext(*GetActivityContext()));
  return accessor.GetLocationCredentials(Location("GetLocationCredentials", 236), uri);
}

Common::String CommonCommandBase::GetArchivePassword(const Common::String& uri, const Common::String& given) {
  if (!given.empty()) return given;
  CredentialsManagement::CredentialsAccessor accessor(
      CredentialsManagement::StartLookupWithActivityContext(*GetActivityContext()));
  return accessor.GetArchivePassword(Location("GetArchivePassword", 244), uri);
}

void CommonCommandBase::Touch() {}

void CommonCommandBase::PrepareExecution() {}

}  // namespace NRV
