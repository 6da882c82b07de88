// The bases of the command-service commands: the runtime services and unit factory of the
// running command, and the description of a storage location for the command's details.
//
//   class Export : public NRV::CommonCommandBase, public Vum::TypifiedCommand<Request, Reply> { ... };
//   Lyx::Unit details = AddLocationDetails(u"omvx:/online?...");  // in a run
#pragma once
#include <string>

#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "enterprise/management_server/managers/location/impl/helper.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime
namespace LocationManagement {
struct LocationDescription;
}  // namespace LocationManagement

namespace NRV {

// The literal that stands for a storage host whose name is not shown.
inline constexpr char16_t kPartnerStorageHostName[] = u"partner-storage";

// The domain of the storage hosts whose names a command's details may show (UTF-8); empty, the
// default, shows every name. Any thread.
void SetStorageHostSuffix(const std::string& suffix);
// The setting as UTF-16 text.
Common::String GetStorageHostSuffix();

// `host_name` when `suffix` is empty or the name ends with it at a label boundary (the name is
// the suffix, the suffix begins with ".", or a "." comes before it); compared exactly, letter
// case included. Otherwise kPartnerStorageHostName.
Common::String ShownStorageHostName(const Common::String& host_name, const Common::String& suffix);

// A new composite made with `factory`: "ID" the location's GUID, "HostName" its name as
// ShownStorageHostName with `suffix` gives it, "StorageKind" LocationKindToUnit of its kind and
// "StorageUri" its storage URI. Object-model failures are thrown as Common::Error.
Lyx::Unit MakeLocationDescription(const LocationManagement::LocationDescription& location,
                                  const Common::String& suffix, const Lyx::Construction::UnitFactory& factory);

// The unit the object-model serializer builds for `kind` under "Root": a composite holding the
// narrow text "LocationKind" = the kind's name. A failure of closing "Root" is traced at level 4
// and the unit built so far (possibly none) is returned; other writer errors are thrown.
std::unique_ptr<Lyx::Construction::Unit> LocationKindToUnit(LocationManagement::LocationKind kind,
                                                            const Lyx::Construction::UnitFactory& factory);

// The command-framework side of every command-service command; holds nothing.
class CommandInvoker : public virtual Vum::PublicCommand {};

// Services, unit factory and location details of the running command. Holds nothing. A
// concrete command derives from it beside its typed-command base; the framework's bases are
// shared virtually.
class CommonCommandBase : public CommandInvoker {
 public:
  // The service provider of the current run's context; what the context throws passes through.
  Runtime::ServiceProvider& GetServices() const;
  // The factory the command was made with.
  const Lyx::Construction::UnitFactory& GetUnitFactory() const override;

  // The details value of the storage location `uri`: the location's description when the host's
  // location manager (service 154) knows it as an online location, otherwise a string unit of
  // `uri`. A query failure (a head code that is not 0) gives the string. Throws the service
  // holder's Common::Error when service 154 is missing or is no location manager.
  Lyx::Unit AddLocationDetails(const Common::String& uri);

  // `given` when its user name or password is set; otherwise what a fresh credentials lookup of
  // the run's activity answers (kind 9 for a virtual-machine-file URI, else 5), empty
  // credentials when nothing answers. What building the lookup or its sources throw passes on.
  virtual Common::Credentials GetLocationCredentials(const Common::String& uri, const Common::Credentials& given);
  // A non-empty `given`; otherwise the password a fresh lookup answers for kind 6, or empty.
  virtual Common::String GetArchivePassword(const Common::String& uri, const Common::String& given);

  // Nothing.
  virtual void Touch();

  // Nothing, in place of the framework's default.
  void PrepareExecution() override;
};

}  // namespace NRV
