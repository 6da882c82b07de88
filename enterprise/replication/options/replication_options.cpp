// The option record of a VM replication run.
#include "enterprise/replication/options/replication_options.h"

#include <memory>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Replication {
namespace {

using Lyx::DataField;
using Lyx::FieldDefault;
using Lyx::FieldDescription;
namespace CM = ConfigurationManagement;

// Comes first because objects in one file are initialised in the order they are written: this one
// is built before the tag, the names and the registration below.
const Serialization::UnitConstants kUnitConstants;

// The defaults of the records whose structs start elsewhere; the others are the structs' own.
std::unique_ptr<Lyx::Construction::Unit> DefaultErrorHandling(const Lyx::Construction::UnitFactory& factory) {
  // The values go to the struct's members by position, so reordering the struct changes what they
  // mean here. {1, 30} and the 30 after it are the retries {1, 30} x 30 that the header lists.
  return Lyx::Serialization::SerializeToUnit(CM::ErrorConfiguration{false, true, {1, 30}, 30, true}, factory);
}
std::unique_ptr<Lyx::Construction::Unit> DefaultPriority(const Lyx::Construction::UnitFactory& factory) {
  return Lyx::Serialization::SerializeToUnit(CM::PriorityConfiguration{3}, factory);
}
std::unique_ptr<Lyx::Construction::Unit> DefaultSimultaneousBackups(const Lyx::Construction::UnitFactory& factory) {
  // The 2 is wrapped by hand, so the record starts with a number present, two simultaneous
  // backups, and not with an empty optional.
  return Lyx::Serialization::SerializeToUnit(CM::SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(2)},
                                             factory);
}
std::unique_ptr<Lyx::Construction::Unit> DefaultPowerManagement(const Lyx::Construction::UnitFactory& factory) {
  // Options has no setter for this record, so a new object starts with these values and no method
  // declared in the class replaces them one by one.
  return Lyx::Serialization::SerializeToUnit(CM::VMPowerManagementConfiguration{true, false}, factory);
}

// A record row whose default unit `make` writes.
template <typename T>
constexpr DataField<T> RecordField(const Lyx::StaticName& name, Lyx::StructureDefault make) {
  // Fills the descriptor by position: the name's address, the structure kind, then empty slots up
  // to the maker. The address is kept, so `name` has to be a static object; that address is a
  // constant, which lets the constinit fields below be built from it.
  return {FieldDescription{&name, FieldDefault::kStructure, nullptr, 0, nullptr, make}};
}

// Goes into both the description and the registration. The two have to agree, or the type name in
// a unit and the registered builder would no longer belong together.
const Common::String kOptionsTag = Lyx::MakeTypeName("Replication::Options");
const Lyx::StaticName kCbtUsageName("CbtUsage");
const Lyx::StaticName kErrorHandlingName("ErrorHandling");
const Lyx::StaticName kEventTraceName("EventTrace");
const Lyx::StaticName kNotificationName("Notification");
const Lyx::StaticName kPrePostCommandsName("PrePostCommands");
const Lyx::StaticName kRestorePriorityName("RestorePriority");
const Lyx::StaticName kSimultaneousBackupsName("SimultaneousBackups");
const Lyx::StaticName kPowerManagementName("VMPowerManagement");
const Lyx::StaticName kSnapshotName("SnapshotConfiguration");

constinit const DataField<uint32_t> kCbtUsage = Lyx::MakeDataField<uint32_t>(kCbtUsageName);
constinit const DataField<CM::ErrorConfiguration> kErrorHandling =
    RecordField<CM::ErrorConfiguration>(kErrorHandlingName, &DefaultErrorHandling);
constinit const DataField<CM::EventTraceConfiguration> kEventTrace =
    Lyx::MakeDataField<CM::EventTraceConfiguration>(kEventTraceName);
constinit const DataField<CM::NotificationConfiguration> kNotification =
    Lyx::MakeDataField<CM::NotificationConfiguration>(kNotificationName);
constinit const DataField<CM::PrePostCommandConfiguration> kPrePostCommands =
    Lyx::MakeDataField<CM::PrePostCommandConfiguration>(kPrePostCommandsName);
constinit const DataField<CM::PriorityConfiguration> kRestorePriority =
    RecordField<CM::PriorityConfiguration>(kRestorePriorityName, &DefaultPriority);
constinit const DataField<CM::SimultaneousBackupsConfiguration> kSimultaneousBackups =
    RecordField<CM::SimultaneousBackupsConfiguration>(kSimultaneousBackupsName, &DefaultSimultaneousBackups);
constinit const DataField<CM::VMPowerManagementConfiguration> kPowerManagement =
    RecordField<CM::VMPowerManagementConfiguration>(kPowerManagementName, &DefaultPowerManagement);
// Made without a maker, so the defaults are the struct's own: snapshot retries {2, 5} x 3.
constinit const DataField<CM::VMSnapshotConfiguration> kSnapshot =
    Lyx::MakeDataField<CM::VMSnapshotConfiguration>(kSnapshotName);

// The typed fields are stored here as plain FieldDescriptions. A new field needs a row here
// besides its setter, because the description is built from this table.
const FieldDescription kOptionsFields[] = {
    kCbtUsage,       kErrorHandling,       kEventTrace,       kNotification, kPrePostCommands,
    kRestorePriority, kSimultaneousBackups, kPowerManagement, kSnapshot,
};
// Reads the tag and the table, so it stays below both. No row count is passed; it comes from the
// array's type.
const Lyx::RecordDescription kOptionsDescription = Lyx::DescribeRecord(kOptionsTag, kOptionsFields);
constinit Lyx::Util::StaticInstance kOptionsDefault(&Lyx::CreateRecordDefault<Options>);

// The initialiser is what matters here: it runs the registration at start-up, and it stands below
// the tag because it hands that tag over.
const bool kRegistered = [] {
  Lyx::RegisterType(kOptionsTag, &Options::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(Options, kOptionsDescription, kOptionsDefault)

void Options::SetCbtUsage(const uint32_t& value) { Lyx::SetField(*this, kCbtUsage, value); }
void Options::SetErrorHandling(const CM::ErrorConfiguration& value) { Lyx::SetField(*this, kErrorHandling, value); }
void Options::SetEventTrace(const CM::EventTraceConfiguration& value) { Lyx::SetField(*this, kEventTrace, value); }
void Options::SetNotification(const CM::NotificationConfiguration& value) {
  Lyx::SetField(*this, kNotification, value);
}
void Options::SetPrePostCommands(const CM::PrePostCommandConfiguration& value) {
  Lyx::SetField(*this, kPrePostCommands, value);
}
void Options::SetRestorePriority(const CM::PriorityConfiguration& value) {
  Lyx::SetField(*this, kRestorePriority, value);
}
void Options::SetSimultaneousBackups(const CM::SimultaneousBackupsConfiguration& value) {
  Lyx::SetField(*this, kSimultaneousBackups, value);
}
void Options::SetSnapshotConfiguration(const CM::VMSnapshotConfiguration& value) {
  Lyx::SetField(*this, kSnapshot, value);
}

}  // namespace Replication
