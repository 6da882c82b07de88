// Records without a reader: their units under "Root" against trees built by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/backup_set_common.h"
#include "enterprise/generated/backup_scheme_common.h"
#include "enterprise/generated/centralized_rules_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/disk_common.h"
#include "enterprise/generated/disk_parameters_common.h"
#include "enterprise/generated/file_parameters_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "enterprise/generated/zelm_common.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/replication/options/replication_options.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/filled_schedule.h"
#include "tests/enterprise/generated/round_trip.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace RoundTripTest {
namespace {

// A record without a reader: its unit under "Root" and the tree it must be, built by hand.
struct WrittenRow {
  // Shown through SCOPED_TRACE when a check on the row fails. The pointer is stored as it is, so
  // the text has to outlive the row, which the string literals in the table do.
  const char* name;
  // Serializes when called, not when the table is built, so whatever goes wrong in the serializer
  // is reported under the row's trace.
  std::function<UnitPtr()> written;
  // Gives a new tree on each call. The builders below move child units into their parents, so a
  // tree is built for one comparison and not shared between rows.
  std::function<UnitPtr()> expected;
};

// Takes the record by value and copies it into the lambda, so the row stays usable after the
// caller's temporary is gone. T has to be copyable, because std::function copies its target
// whenever a row is copied, and the initializer list in WrittenRows copies rows into the vector.
template <typename T>
WrittenRow MakeWrittenRow(const char* name, T value, std::function<UnitPtr()> expected) {
  return {name, [value] { return Lyx::Serialization::SerializeToUnit(value, Factory()); }, std::move(expected)};
}

namespace Trees {

using namespace SerializeTest;

// Adds the class name as "Is". This form is for units that carry no "Version" of their own, such
// as the cleanup filter inside the archive settings. Picking the wrong overload gives a tree with
// one property too many or too few.
UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
// Puts "Version" as a 64-bit unit beside the "Is" of the shorter form. The number belongs to the
// class and the place: 1 for a time period, 6 for the recovery record, 18 for the archive, 56 for
// the restore options, 57 for a command.
UnitPtr Typed(UnitPtr unit, const char16_t* type, uint64_t version) {
  return With(Typed(std::move(unit), type), "Version", QWord(version));
}
// Marks an array as a container of the given kind, here "vector" or "map". The mark is there for
// an empty array too, so Array({}) alone would not match an empty field.
UnitPtr Container(UnitPtr array, const char16_t* kind) { return With(std::move(array), "IsContainer", Str(kind)); }
// One element of a map in its written form: a plain composite with the key under "first" and the
// value under "second", and no "Is".
UnitPtr Entry(const char16_t* first, const char16_t* second) {
  return Composite({{"first", Str(first)}, {"second", Str(second)}});
}
// A logon is written in full even when both texts are empty, so the default recovery record holds
// three of these units with empty strings, not null units.
UnitPtr LogonUnit(const char16_t* user, const char16_t* password) {
  return Typed(Composite({{"UserName", Str(user)}, {"Password", Str(password)}}), u"AccessManagement::Logon", 1);
}
// The type comes before the value, in the order of the record's own braces: {2, 7} in
// FilledArchive is Period(2, 7) here, giving PeriodType 2 and Value 7.
UnitPtr Period(uint32_t type, uint32_t value) {
  return Typed(Composite({{"PeriodType", DWord(type)}, {"Value", DWord(value)}}), u"Common::TimePeriod", 1);
}
// An optional field keeps its marks on the value itself. Set, it is the guid with is_null false;
// unset, it is a null unit with is_null true. The flag runs opposite to "is_init" in Checked
// below, so the two helpers can't stand in for each other.
UnitPtr PlanId(UnitPtr value, bool is_null) {
  return With(With(std::move(value), "IsOptional", Str(u"optional_type")), "is_null", Bool(is_null));
}

// The record behind ArchiveTree(true); a value changed here has to change there too. The sizes
// step down from 100 to 40 and the texts differ from one another, so two size or text fields
// written under each other's key would break the comparison.
ArchiveManagement::ArchiveInfo FilledArchive() {
  ArchiveManagement::ArchiveInfo info;
  info.ArchiveUri = u"ujep:///a";
  info.Type = 2;
  // A negative time tells a signed field from an unsigned one: the tree expects it as SQWord(-3).
  info.CreationTime = -3;
  info.OwnerID = u"o";
  info.OwnerName = u"on";
  info.MachineID = u"m";
  info.MachineName = u"mn";
  info.InstanceID = u"i";
  info.Size = 100;
  info.DataSize = 90;
  info.SlicesNumber = 3;
  info.Settings.Name = u"n";
  info.Settings.Description = u"d";
  info.Settings.ProtectedByPassword = true;
  // Filled by position, so the order matters: SliceAge {2, 7}, SkipSliceAge {1, 3}, SlicesCount 5,
  // ArchiveSize 1000, BackupSet 1, AffectOtherBackup 4, KeepLastSlice true, SlicesUri {"s1"}.
  info.Settings.CleanupRules = {{2, 7}, {1, 3}, 5, 1000, 1, 4, true, {u"s1"}};
  info.Settings.IsBackupToFile = true;
  info.Settings.Attributes = {{u"a", u"1"}};
  info.Settings.EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_AES128;
  info.Settings.EncryptionAlgorithmEx = 1;
  info.DeduplicatedSize = 80;
  info.LastSliceCreationTime = 1700000000;
  info.OriginalDataSize = 70;
  // Given as "k" then "j", yet expected as "j" then "k", because the map is written in key order.
  // The empty value of "j" shows that such an entry is still written.
  info.Attributes = {{u"k", u"v"}, {u"j", u""}};
  info.CompressedDataSize = 60;
  info.ForIndexingDataSize = 50;
  info.IsDeleted = true;
  // Deliberately out of sorted order: a vector has to keep "m2" before "m1", unlike the map above.
  info.MediaIDs = {u"m2", u"m1"};
  info.ClusterID = u"c";
  info.ClusterName = u"cn";
  info.ID = GuidNumber(1);
  info.LocationID = GuidNumber(2);
  info.IsImmutable = true;
  info.LogicalSize = 40;
  return info;
}

// One builder serves the default and the filled record, so both trees have the same keys and
// differ only in values. With `filled` false the helpers below give empty text, zero or false;
// fields whose default is something else are spelled out separately.
UnitPtr ArchiveTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
  const auto dword = [filled](uint32_t value) { return DWord(filled ? value : 0); };
  const auto qword = [filled](uint64_t value) { return QWord(filled ? value : 0); };
  const auto flag = [filled] { return Bool(filled); };
  // The containers are built ahead as locals because the composites below take them by move. Each
  // is used once; a second use would pass on a moved-from unit.
  UnitPtr slices = filled ? Array({{Str(u"s1")}}) : Array({});
  UnitPtr settings_attributes = filled ? Array({{Entry(u"a", u"1")}}) : Array({});
  UnitPtr attributes = filled ? Array({{Entry(u"j", u"")}, {Entry(u"k", u"v")}}) : Array({});
  UnitPtr media = filled ? Array({{Str(u"m2")}, {Str(u"m1")}}) : Array({});
  // The two ages are full time period units even when default, Period(0, 0), and carry their own
  // version. The filter around them has "Is" but no "Version".
  UnitPtr cleanup = Typed(Composite({{"SliceAge", filled ? Period(2, 7) : Period(0, 0)},
                                     {"SkipSliceAge", filled ? Period(1, 3) : Period(0, 0)},
                                     {"SlicesCount", dword(5)},
                                     {"ArchiveSize", qword(1000)},
                                     {"BackupSet", dword(1)},
                                     {"AffectOtherBackup", dword(4)},
                                     {"KeepLastSlice", flag()},
                                     {"SlicesUri", Container(std::move(slices), u"vector")}}),
                          u"ArchiveManagement::DeleteSliceFilter");
  // An enumeration is a composite of its own, keyed by the enumeration's type name, with the value
  // as a text. The default is written by name as well, as NONE, not as an empty text or a zero.
  UnitPtr algorithm = Composite({{"ArchiveEncryptionAlgorithm", Str(filled ? u"ARCHIVE_ENCRYPTION_ALGORITHM_AES128"
                                                                           : u"ARCHIVE_ENCRYPTION_ALGORITHM_NONE")}});
  UnitPtr settings = Typed(Composite({{"Name", text(u"n")},
                                      {"Description", text(u"d")},
                                      {"ProtectedByPassword", flag()},
                                      {"EncryptionAlgorithm", std::move(algorithm)},
                                      {"CleanupRules", std::move(cleanup)},
                                      {"IsBackupToFile", flag()},
                                      {"Attributes", Container(std::move(settings_attributes), u"map")},
                                      {"EncryptionAlgorithmEx", dword(1)}}),
                           u"ArchiveManagement::ArchiveSettings", 18);
  // Type can't go through the `dword` helper, since its default is 1 and not 0. The two signed
  // times need SQWord, and the guids fall back to a default Guid, which is still written as a guid
  // unit.
  return Typed(Composite({{"ArchiveUri", text(u"ujep:///a")},
                          {"Type", DWord(filled ? 2 : 1)},
                          {"CreationTime", SQWord(filled ? -3 : 0)},
                          {"OwnerID", text(u"o")},
                          {"OwnerName", text(u"on")},
                          {"MachineID", text(u"m")},
                          {"MachineName", text(u"mn")},
                          {"InstanceID", text(u"i")},
                          {"Size", qword(100)},
                          {"DataSize", qword(90)},
                          {"SlicesNumber", dword(3)},
                          {"Settings", std::move(settings)},
                          {"DeduplicatedSize", qword(80)},
                          {"LastSliceCreationTime", SQWord(filled ? 1700000000 : 0)},
                          {"OriginalDataSize", qword(70)},
                          {"Attributes", Container(std::move(attributes), u"map")},
                          {"CompressedDataSize", qword(60)},
                          {"ForIndexingDataSize", qword(50)},
                          {"IsDeleted", flag()},
                          {"MediaIDs", Container(std::move(media), u"vector")},
                          {"ClusterID", text(u"c")},
                          {"ClusterName", text(u"cn")},
                          {"ID", Guid(filled ? GuidNumber(1) : Common::Guid())},
                          {"LocationID", Guid(filled ? GuidNumber(2) : Common::Guid())},
                          {"IsImmutable", flag()},
                          {"LogicalSize", qword(40)}}),
               u"ArchiveManagement::ArchiveInfo", 18);
}

// The record behind RecoveryTree(true). Its five password texts all differ, and so do the three
// user names, so a logon or password written under the wrong key shows up in the comparison.
ZelmManagement::OneClickRecoveryConfig FilledRecovery() {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Weekly";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"ujep:///b";
  config.LocationType = 2;
  config.LocationCredentials = {u"loc", u"pw-l"};
  config.Password = u"pw";
  config.ArchivePasswordLink = {u"la", u"pw-la"};
  config.PasswordLink = {u"lp", u"pw-lp"};
  // Set is what turns the optional on; the tree then expects the guid with is_null false. The
  // default record leaves PlanID alone and expects a null unit with is_null true.
  config.PlanID.Set(GuidNumber(7));
  return config;
}

UnitPtr RecoveryTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
  // All nine members are expected in both forms. Unset texts are empty strings and unset logons
  // are whole units with empty texts; PlanID alone turns into a null unit.
  return Typed(Composite({{"ArchiveName", text(u"Weekly")},
                          {"ArchivePassword", text(u"pw-a")},
                          {"LocationUri", text(u"ujep:///b")},
                          {"LocationType", DWord(filled ? 2 : 0)},
                          {"LocationCredentials", filled ? LogonUnit(u"loc", u"pw-l") : LogonUnit(u"", u"")},
                          {"Password", text(u"pw")},
                          {"ArchivePasswordLink", filled ? LogonUnit(u"la", u"pw-la") : LogonUnit(u"", u"")},
                          {"PasswordLink", filled ? LogonUnit(u"lp", u"pw-lp") : LogonUnit(u"", u"")},
                          {"PlanID", filled ? PlanId(Guid(GuidNumber(7)), false) : PlanId(Nil(), true)}}),
               u"ZelmManagement::OneClickRecoveryConfig", 6);
}

// `exclude` drives two members, ExcludeQPV and CheckFileTimeStamp, while the other two flags stay
// false. That matches the filled row's {true, false, true, 4096, false}, whose alternating flags
// catch neighbouring members written in the wrong order.
UnitPtr DiskTree(bool exclude, uint32_t chunk) {
  return Typed(Composite({{"ExcludeQPV", Bool(exclude)},
                          {"ExcludePagefiles", Bool(false)},
                          {"CheckFileTimeStamp", Bool(exclude)},
                          {"ChunkBlockSize", DWord(chunk)},
                          {"ResetFreeBlocksList", Bool(false)}}),
               u"Vesk::Dto::DiskBackupOptions", 1);
}

// An item of "NamedRules". Unlike a file operation inside its list, each of these items carries
// its own version, 1.
UnitPtr NamedRule(const char16_t* name, const char16_t* value) {
  return Typed(Composite({{"PropertyName", Str(name)}, {"PropertyValue", Str(value)}}), u"Vesk::Dto::CompositeRule", 1);
}

// Wraps a checked field: the value, plus "is_init" telling whether it was set. An unset field is
// expected as Checked(Nil(), false), so it is present in the tree and not left out.
UnitPtr Checked(UnitPtr value, bool is_init) {
  return With(With(std::move(value), "IsOptional", Str(u"checked_type")), "is_init", Bool(is_init));
}
// Leaves out "Is" and "Version" so that the caller can add them: items inside the restore options
// take the name only, while an operation standing closer to "Root" takes version 56 as well. Empty
// content is still a blob unit.
UnitPtr FileOperationTree(const char16_t* name, const char16_t* action, Lyx::ByteArray content) {
  return Composite({{"Filename", Str(name)},
                    {"Action", Composite({{"FileOperationType", Str(action)}})},
                    {"Content", Blob(std::move(content))}});
}

// The restore options under "Root": every field unset except those given.
UnitPtr RestoreTree(std::vector<std::pair<const char*, UnitPtr>> set) {
  // The full set of 22 keys. A name passed in `set` has to be spelled exactly as here, because the
  // loop walks this list and would pass over an unknown name without a sign.
  const char* const names[] = {"PreCmd", "PostCmd", "PreSnapshotCmd", "PostSnapshotCmd", "UseActiveRestore",
                               "ValidateBefore", "ValidateAfter", "CheckFS", "ChangeSid", "RebootAfterOperation",
                               "Priority", "RunBareMetalRestore", "FtpConfiguration",
                               "IncrementalRestorePreviousSliceGuid", "DiskRestore", "LoadAllSlices", "FileOperations",
                               "FixBootability", "MakeDisksOnline", "UseIncrementalRestore", "MaxWriteThreadCount",
                               "MultiStreamingCount"};
  UnitPtr unit = Factory().CreateComposite();
  for (const char* name : names) {
    // Starts as unset and is replaced only if the caller gave a value, so RestoreTree({}) yields
    // the default record's tree.
    UnitPtr member = Checked(Nil(), false);
    for (auto& [set_name, value] : set) {
      // Compared as std::string, since comparing two char pointers would compare addresses. The
      // value is moved out, which works because a name occurs once in the list above.
      if (std::string(set_name) == name) member = Checked(std::move(value), true);
    }
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(name), std::move(member)));
  }
  return Typed(std::move(unit), u"DiskManagement::RestoreBackupOptions", 56);
}

// Sets seven of the fields and leaves the rest unset. Two of the seven hold a false and a zero on
// purpose: they must come out with is_init true, which shows that the flag follows the setting and
// not the value.
DiskManagement::RestoreBackupOptions FilledRestore() {
  DiskManagement::RestoreBackupOptions options;
  // By position: command, arguments, working directory, wait for completion, continue on error.
  // The empty arguments are expected as an empty text.
  options.PreCmd = Core::Checked<ConfigurationManagement::CommandConfiguration>({u"a.sh", u"", u"/", true, false});
  options.ValidateAfter = Core::Checked<bool>(true);
  options.RunBareMetalRestore = Core::Checked<bool>(false);
  options.IncrementalRestorePreviousSliceGuid = Core::Checked<Common::Guid>(GuidNumber(4));
  // The outer braces are the options, the next the list, the inner ones the operations. One has no
  // content and the other the single byte 7, so both blob forms are covered.
  options.FileOperations = Core::Checked<DiskManagement::InstallFilesOptions>(
      {{{u"a", DiskManagement::FileDelete, {}}, {u"b", DiskManagement::FileCreate, {7}}}});
  // The width of the checked type decides the unit: uint16_t is expected as Word(4), and the
  // uint32_t on the next line as DWord(0).
  options.MaxWriteThreadCount = Core::Checked<uint16_t>(4);
  options.MultiStreamingCount = Core::Checked<uint32_t>(0);
  return options;
}

// Lists only what FilledRestore sets; RestoreTree adds the remaining 15 keys as unset. The entries
// may come in any order, since RestoreTree looks them up by name.
UnitPtr FilledRestoreTree() {
  std::vector<std::pair<const char*, UnitPtr>> set;
  // The command keeps its own version, 57, inside options of version 56.
  set.emplace_back("PreCmd", Typed(Composite({{"Command", Str(u"a.sh")},
                                              {"CommandArguments", Str(u"")},
                                              {"WorkingDirectory", Str(u"/")},
                                              {"WaitCommandComplete", Bool(true)},
                                              {"ContinueOnCommandError", Bool(false)}}),
                                   u"ConfigurationManagement::CommandConfiguration", 57));
  set.emplace_back("ValidateAfter", Bool(true));
  set.emplace_back("RunBareMetalRestore", Bool(false));
  set.emplace_back("IncrementalRestorePreviousSliceGuid", Guid(GuidNumber(4)));
  // Only the options unit has the version here; the two operations in its list have "Is" alone. In
  // the row that serializes InstallFilesOptions directly the items do carry 56, so that tree can't
  // be reused for this one.
  set.emplace_back("FileOperations",
                   Typed(Composite({{"FileOperations",
                                     Container(Array({{Typed(FileOperationTree(u"a", u"FileDelete", {}),
                                                             u"DiskManagement::FileOperation")},
                                                      {Typed(FileOperationTree(u"b", u"FileCreate", {7}),
                                                             u"DiskManagement::FileOperation")}}),
                                               u"vector")}}),
                         u"DiskManagement::InstallFilesOptions", 56));
  set.emplace_back("MaxWriteThreadCount", Word(4));
  set.emplace_back("MultiStreamingCount", DWord(0));
  return RestoreTree(std::move(set));
}

}  // namespace Trees

// Most records come twice, once default and once filled: the default row pins what an untouched
// field gives, the filled one that values land under their own keys. FileBackupOptions has no
// members, so its tree is just "Is" and "Version". A new row needs a tree written by hand; one
// derived from the serializer would compare it with itself.
std::vector<WrittenRow> WrittenRows() {
  return {
      MakeWrittenRow("ArchiveManagement::ArchiveInfo", ArchiveManagement::ArchiveInfo{},
                     [] { return Trees::ArchiveTree(false); }),
      MakeWrittenRow("ArchiveManagement::ArchiveInfo filled", Trees::FilledArchive(),
                     [] { return Trees::ArchiveTree(true); }),
      MakeWrittenRow("ZelmManagement::OneClickRecoveryConfig", ZelmManagement::OneClickRecoveryConfig{},
                     [] { return Trees::RecoveryTree(false); }),
      MakeWrittenRow("ZelmManagement::OneClickRecoveryConfig filled", Trees::FilledRecovery(),
                     [] { return Trees::RecoveryTree(true); }),
      MakeWrittenRow("Vesk::Dto::DiskBackupOptions", Vesk::Dto::DiskBackupOptions{},
                     [] { return Trees::DiskTree(false, 0); }),
      MakeWrittenRow("Vesk::Dto::DiskBackupOptions filled", Vesk::Dto::DiskBackupOptions{true, false, true, 4096, false},
                     [] { return Trees::DiskTree(true, 4096); }),
      MakeWrittenRow("Vesk::Dto::FileBackupOptions", Vesk::Dto::FileBackupOptions{},
                     [] { return Trees::Typed(SerializeTest::Composite({}), u"Vesk::Dto::FileBackupOptions", 1); }),
      MakeWrittenRow("DiskManagement::RestoreBackupOptions", DiskManagement::RestoreBackupOptions{},
                     [] { return Trees::RestoreTree({}); }),
      MakeWrittenRow("DiskManagement::RestoreBackupOptions filled", Trees::FilledRestore(),
                     [] { return Trees::FilledRestoreTree(); }),
      MakeWrittenRow("DiskManagement::InstallFilesOptions",
                     DiskManagement::InstallFilesOptions{{{u"c", DiskManagement::FileCreate, {1, 2}}}},
                     [] {
                       using namespace SerializeTest;
                       // Under "Root" the word is still 0, so the items switch to 56.
                       return Trees::Typed(
                           Composite({{"FileOperations",
                                       Trees::Container(Array({{Trees::Typed(Trees::FileOperationTree(u"c", u"FileCreate", {1, 2}),
                                                                             u"DiskManagement::FileOperation", 56)}}),
                                                        u"vector")}}),
                           u"DiskManagement::InstallFilesOptions", 56);
                     }),
      MakeWrittenRow("DiskManagement::FileOperation", DiskManagement::FileOperation{},
                     [] {
                       // A default operation already has an action, FileCreate, so the name is
                       // expected and not a zero or an empty text.
                       return Trees::Typed(Trees::FileOperationTree(u"", u"FileCreate", {}),
                                           u"DiskManagement::FileOperation", 56);
                     }),
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules", Vesk::Dto::CentralizedProtectionRules{},
                     [] {
                       using namespace SerializeTest;
                       // Both lists are empty but still marked as vectors.
                       return Trees::Typed(Composite({{"RulesType", DWord(0)},
                                                      {"Rules", Trees::Container(Array({}), u"vector")},
                                                      {"NamedRules", Trees::Container(Array({}), u"vector")}}),
                                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules filled",
                     Vesk::Dto::CentralizedProtectionRules{2, {u"b", u""}, {{u"Name", u"db"}, {u"", u"x"}}},
                     [] {
                       using namespace SerializeTest;
                       // Empty texts count as elements: the second rule is "" and the second named
                       // rule has an empty name, and both must keep their places.
                       return Trees::Typed(
                           Composite({{"RulesType", DWord(2)},
                                      {"Rules", Trees::Container(Array({{Str(u"b")}, {Str(u"")}}), u"vector")},
                                      {"NamedRules", Trees::Container(Array({{Trees::NamedRule(u"Name", u"db")},
                                                                             {Trees::NamedRule(u"", u"x")}}),
                                                                      u"vector")}}),
                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
      MakeWrittenRow("ConfigurationManagement::VMPowerManagementConfiguration",
                     ConfigurationManagement::VMPowerManagementConfiguration{}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"PowerOffBeforeStart", Bool(false)},
                                                      {"PowerOnAfterFinish", Bool(false)}}),
                                           u"ConfigurationManagement::VMPowerManagementConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::VMPowerManagementConfiguration filled",
                     ConfigurationManagement::VMPowerManagementConfiguration{true, false}, [] {
                       using namespace SerializeTest;
                       // Only the first flag is true, so the two keys can't be swapped unnoticed.
                       // The same goes for the default row, which has both false, only together
                       // with this one.
                       return Trees::Typed(Composite({{"PowerOffBeforeStart", Bool(true)},
                                                      {"PowerOnAfterFinish", Bool(false)}}),
                                           u"ConfigurationManagement::VMPowerManagementConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::DiskRestoreConfiguration",
                     ConfigurationManagement::DiskRestoreConfiguration{}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"EnableResizeFromTapes", Bool(false)}}),
                                           u"ConfigurationManagement::DiskRestoreConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::DiskRestoreConfiguration filled",
                     ConfigurationManagement::DiskRestoreConfiguration{true}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"EnableResizeFromTapes", Bool(true)}}),
                                           u"ConfigurationManagement::DiskRestoreConfiguration", 57);
                     }),
  };
}

// Compares each record twice with the tree built by hand: straight from the serializer, and after
// a trip through the byte form.
TEST_F(RoundTrip, RecordsWithoutAReaderGiveTheirTreesUnderRoot) {
  for (const WrittenRow& row : WrittenRows()) {
    SCOPED_TRACE(row.name);
    const UnitPtr written = row.written();
    const UnitPtr expected = row.expected();
    // Has to stop the test, because the lines below dereference the unit. The comparisons
    // themselves use EXPECT, so one differing row doesn't hide the ones after it.
    ASSERT_NE(written, nullptr);
    // The streamed text is evaluated only when the check fails, so the trees are printed only
    // then.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected))
        << "got\n" << SerializeTest::Printed(written.get()) << "expected\n" << SerializeTest::Printed(expected.get());
    // Compared with `expected` and not with `written`, so this check stands by itself even when
    // the one above fails.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*ThroughBytes(*written), *expected));
  }
}

}  // namespace
}  // namespace RoundTripTest
