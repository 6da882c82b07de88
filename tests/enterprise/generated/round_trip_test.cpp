// Every record with a field table, written under "Root" as a unit, through the unit byte form
// and back. Rows are only ever appended.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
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
#include "enterprise/generated/centralized_rules_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/disk_parameters_common.h"
#include "enterprise/generated/file_parameters_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "enterprise/generated/zelm_common.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

UnitPtr ThroughBytes(const Lyx::View::Unit& unit) {
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(unit, bytes);
  return Lyx::Util::UnitFromBinary(bytes, Factory());
}

// The checks of one row, made from a filled value and a sentinel that differs in every field.
struct Row {
  const char* name;
  std::vector<std::string> fields;
  // A failing field fails the whole read, which keeps the sentinel.
  bool reads_whole = false;
  // Writes the filled value, hands its unit to `change`, reads it into the sentinel through
  // the byte form and returns, per field, whether it holds the filled value (else whether it
  // kept the sentinel's: 'f' filled, 's' sentinel, '?' neither).
  std::function<std::string(const std::function<void(Lyx::Construction::Unit&)>& change)> read_after;
};

template <typename T>
Row MakeRow(const char* name, T filled, T sentinel) {
  Row row{name, {}, Serialization::ReadsWhole<T>, {}};
  std::apply([&](const auto&... field) { (row.fields.push_back(field.Key), ...); },
             Serialization::Table<T>::kFields);
  row.read_after = [filled, sentinel](const std::function<void(Lyx::Construction::Unit&)>& change) {
    UnitPtr unit = Lyx::Serialization::SerializeToUnit(filled, Factory());
    change(*unit);
    UnitPtr read_unit = ThroughBytes(*unit);
    T read = sentinel;
    try {
      Lyx::Serialization::DeserializeFromUnit(*read_unit, read, Factory());
    } catch (const Common::Error&) {
      // Only a table that reads whole passes a field's failure on; the marks show what it kept.
    }
    std::string marks;
    std::apply(
        [&](const auto&... field) {
          ((marks += read.*field.Pointer == filled.*field.Pointer       ? 'f'
                     : read.*field.Pointer == sentinel.*field.Pointer ? 's'
                                                                      : '?'),
           ...);
        },
        Serialization::Table<T>::kFields);
    return marks;
  };
  return row;
}

// A GUID whose first byte is `n`, the rest zero.
Common::Guid GuidNumber(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = n;
  return Common::Guid::FromBytes(bytes);
}

std::vector<Row> Rows() {
  return {
      MakeRow("Core::Scripts::Dto::Script", Core::Scripts::Dto::Script{"echo 1", u"/opt/a.sh"},
              Core::Scripts::Dto::Script{"sentinel", u"sentinel"}),
      MakeRow("Common::TimePeriod", Common::TimePeriod{3, 10}, Common::TimePeriod{9, 99}),
      MakeRow("SecurityManagement::X509Certificate",
              SecurityManagement::X509Certificate{{0x30, 0x82}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
              SecurityManagement::X509Certificate{{0xee}, {0xee}}),
      MakeRow("Vum::ActivityOrigin", Vum::ActivityOrigin{GuidNumber(1), GuidNumber(2)},
              Vum::ActivityOrigin{GuidNumber(0xee), GuidNumber(0xef)}),
      MakeRow("Vum::ActivityTimePeriod", Vum::ActivityTimePeriod{1700000000, 1700000005, -1},
              Vum::ActivityTimePeriod{9, 99, 999}),
      MakeRow("Core::User", Core::User{u"operator", u"S-1-5-21", Core::Optional<bool>(false), GuidNumber(3)},
              Core::User{u"sentinel", u"sentinel", Core::Optional<bool>(true), GuidNumber(0xee)}),
      MakeRow("Common::Credentials", Common::Credentials{u"alice", u"pw-1"}, Common::Credentials{u"s", u"s"}),
      MakeRow("AccessManagement::Logon", AccessManagement::Logon{u"bob", u"pw-2"}, AccessManagement::Logon{u"s", u"s"}),
      MakeRow("NRV::ArchiveEventInfo",
              NRV::ArchiveEventInfo{u"ujep:///a.tib", {u"loc", u"pw-l"}, {u"arc", u"pw-a"}, {{"Kind", u"full"}, {"Size", u"10"}}},
              NRV::ArchiveEventInfo{u"sentinel", {u"s", u"s"}, {u"s", u"s"}, {{"s", u"s"}}}),
  };
}

// The composite the record's fields are properties of: the unit is "Root" itself.
Lyx::Construction::Unit& Fields(Lyx::Construction::Unit& unit) { return unit; }

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { SerializeTest::UseTestObscurerSettings(); }
};

TEST_F(RoundTrip, FilledValuesComeBackWhole) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit&) {}), std::string(row.fields.size(), 'f'));
  }
}

TEST_F(RoundTrip, ARemovedFieldKeepsItsValueAndTheRestRead) {
  for (const Row& row : Rows()) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      SCOPED_TRACE(std::string(row.name) + "." + row.fields[i]);
      std::string expected(row.fields.size(), row.reads_whole ? 's' : 'f');
      expected[i] = 's';
      const Lyx::StaticName name = Lyx::StaticName::Owning(row.fields[i]);
      EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) { Lyx::Util::RemoveProperty(Fields(unit), name); }),
                expected);
    }
  }
}

TEST_F(RoundTrip, VersionTraitsAndUnknownFieldsAreIgnored) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit& unit) {
      Lyx::Construction::Unit& fields = Fields(unit);
      Lyx::Util::AddTrait(fields, Lyx::StaticName("Version"), Factory().CreateQWord(7), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("Unknown"), Factory().CreateDWord(1), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("AAA"), Factory().CreateString(u"x"), Factory());
    }),
              std::string(row.fields.size(), 'f'));
  }
}

TEST_F(RoundTrip, OlderTreesWithoutTheLaterFieldsKeepTheirDefaults) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    std::string expected(row.fields.size(), 's');
    if (!row.reads_whole) expected[0] = 'f';
    EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) {
      for (size_t i = 1; i < row.fields.size(); ++i) {
        Lyx::Util::RemoveProperty(Fields(unit), Lyx::StaticName::Owning(row.fields[i]));
      }
    }),
              expected);
  }
}

TEST_F(RoundTrip, TheUnitCarriesTheTypeRecordAndTheObscuredKey) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(
      SecurityManagement::X509Certificate{{0x30}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = SecurityManagement::X509Certificate]\n"
            "   Body (Blob) Size = 1\n"
            "   Key (Blob) Size = 10\n"
            "     [Obscured (NIL)]\n");
}

// A data class's row: a filled object and its getters' answers as text.
struct ObjectRow {
  const char* name;
  std::function<std::shared_ptr<Lyx::Construction::Unit>()> filled_unit;
  std::function<std::string(const std::shared_ptr<Lyx::Construction::Unit>&)> answers;
};

template <typename T>
ObjectRow MakeObjectRow(const char* name, T (*fill)()) {
  return {name, [fill] { return std::shared_ptr<Lyx::Construction::Unit>(fill().Copy()); },
          [](const std::shared_ptr<Lyx::Construction::Unit>& root) { return DataObjectRows::ViewAnswers<T>(root); }};
}

std::vector<ObjectRow> ObjectRows() {
  return {
      MakeObjectRow("Vesk::Dto::ItemProgressKey", &FilledObjects::Key),
      MakeObjectRow("Vesk::Dto::ItemProgress", &FilledObjects::Progress),
      MakeObjectRow("Vesk::Backup::ItemInfo", +[] { return FilledObjects::Item(u"/home"); }),
      MakeObjectRow("Vesk::Backup::PersistentData", &FilledObjects::Persistent),
      MakeObjectRow("Vesk::Backup::BackupCommandDescription", &FilledObjects::Description),
  };
}

// `unit` written as the data-object field "Details" of "Root" and read back by the deserializer.
std::shared_ptr<Lyx::Construction::Unit> ThroughObjectField(const std::shared_ptr<Lyx::Construction::Unit>& unit) {
  const Lyx::BaseObject object(Lyx::PlainObjectData(unit, Factory()));
  UnitPtr written;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), written);
    Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
    Lyx::Serialization::WriteObject(*serializer, Serialization::Key("Details", false), object);
  }
  std::unique_ptr<Serialization::Deserializer> deserializer =
      Lyx::Serialization::CreateDeserializer(written.get(), 0, Factory());
  Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*deserializer, Serialization::Key("Details", false), loader);
  return loader.Root;
}

TEST_F(RoundTrip, DataObjectsComeBackWithEqualUnitsAndGetters) {
  for (const ObjectRow& row : ObjectRows()) {
    SCOPED_TRACE(row.name);
    const std::shared_ptr<Lyx::Construction::Unit> unit = row.filled_unit();
    const std::shared_ptr<Lyx::Construction::Unit> bytes_copy = ThroughBytes(*unit);
    const std::shared_ptr<Lyx::Construction::Unit> field_copy = ThroughObjectField(unit);
    ASSERT_NE(bytes_copy, nullptr);
    ASSERT_NE(field_copy, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*bytes_copy, *unit));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*field_copy, *unit));
    // The getters read their own copies, so each sees the unit as filled.
    const std::string expected = row.answers(row.filled_unit());
    EXPECT_EQ(row.answers(bytes_copy), expected);
    EXPECT_EQ(row.answers(field_copy), expected);
    EXPECT_EQ(expected.find("reports:\n") + 9, expected.size()) << "a getter reported:\n" << expected;
  }
}

// A record without a reader: its unit under "Root" and the tree it must be, built by hand.
struct WrittenRow {
  const char* name;
  std::function<UnitPtr()> written;
  std::function<UnitPtr()> expected;
};

template <typename T>
WrittenRow MakeWrittenRow(const char* name, T value, std::function<UnitPtr()> expected) {
  return {name, [value] { return Lyx::Serialization::SerializeToUnit(value, Factory()); }, std::move(expected)};
}

namespace Trees {

using namespace SerializeTest;

UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
UnitPtr Typed(UnitPtr unit, const char16_t* type, uint64_t version) {
  return With(Typed(std::move(unit), type), "Version", QWord(version));
}
UnitPtr Container(UnitPtr array, const char16_t* kind) { return With(std::move(array), "IsContainer", Str(kind)); }
UnitPtr Entry(const char16_t* first, const char16_t* second) {
  return Composite({{"first", Str(first)}, {"second", Str(second)}});
}
UnitPtr LogonUnit(const char16_t* user, const char16_t* password) {
  return Typed(Composite({{"UserName", Str(user)}, {"Password", Str(password)}}), u"AccessManagement::Logon", 1);
}
UnitPtr Period(uint32_t type, uint32_t value) {
  return Typed(Composite({{"PeriodType", DWord(type)}, {"Value", DWord(value)}}), u"Common::TimePeriod", 1);
}
UnitPtr PlanId(UnitPtr value, bool is_null) {
  return With(With(std::move(value), "IsOptional", Str(u"optional_type")), "is_null", Bool(is_null));
}

ArchiveManagement::ArchiveInfo FilledArchive() {
  ArchiveManagement::ArchiveInfo info;
  info.ArchiveUri = u"ujep:///a";
  info.Type = 2;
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
  info.Settings.CleanupRules = {{2, 7}, {1, 3}, 5, 1000, 1, 4, true, {u"s1"}};
  info.Settings.IsBackupToFile = true;
  info.Settings.Attributes = {{u"a", u"1"}};
  info.Settings.EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_AES128;
  info.Settings.EncryptionAlgorithmEx = 1;
  info.DeduplicatedSize = 80;
  info.LastSliceCreationTime = 1700000000;
  info.OriginalDataSize = 70;
  info.Attributes = {{u"k", u"v"}, {u"j", u""}};
  info.CompressedDataSize = 60;
  info.ForIndexingDataSize = 50;
  info.IsDeleted = true;
  info.MediaIDs = {u"m2", u"m1"};
  info.ClusterID = u"c";
  info.ClusterName = u"cn";
  info.ID = GuidNumber(1);
  info.LocationID = GuidNumber(2);
  info.IsImmutable = true;
  info.LogicalSize = 40;
  return info;
}

UnitPtr ArchiveTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
  const auto dword = [filled](uint32_t value) { return DWord(filled ? value : 0); };
  const auto qword = [filled](uint64_t value) { return QWord(filled ? value : 0); };
  const auto flag = [filled] { return Bool(filled); };
  UnitPtr slices = filled ? Array({{Str(u"s1")}}) : Array({});
  UnitPtr settings_attributes = filled ? Array({{Entry(u"a", u"1")}}) : Array({});
  UnitPtr attributes = filled ? Array({{Entry(u"j", u"")}, {Entry(u"k", u"v")}}) : Array({});
  UnitPtr media = filled ? Array({{Str(u"m2")}, {Str(u"m1")}}) : Array({});
  UnitPtr cleanup = Typed(Composite({{"SliceAge", filled ? Period(2, 7) : Period(0, 0)},
                                     {"SkipSliceAge", filled ? Period(1, 3) : Period(0, 0)},
                                     {"SlicesCount", dword(5)},
                                     {"ArchiveSize", qword(1000)},
                                     {"BackupSet", dword(1)},
                                     {"AffectOtherBackup", dword(4)},
                                     {"KeepLastSlice", flag()},
                                     {"SlicesUri", Container(std::move(slices), u"vector")}}),
                          u"ArchiveManagement::DeleteSliceFilter");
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
  config.PlanID.Set(GuidNumber(7));
  return config;
}

UnitPtr RecoveryTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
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

UnitPtr DiskTree(bool exclude, uint32_t chunk) {
  return Typed(Composite({{"ExcludeQPV", Bool(exclude)},
                          {"ExcludePagefiles", Bool(false)},
                          {"CheckFileTimeStamp", Bool(exclude)},
                          {"ChunkBlockSize", DWord(chunk)},
                          {"ResetFreeBlocksList", Bool(false)}}),
               u"Vesk::Dto::DiskBackupOptions", 1);
}

UnitPtr NamedRule(const char16_t* name, const char16_t* value) {
  return Typed(Composite({{"PropertyName", Str(name)}, {"PropertyValue", Str(value)}}), u"Vesk::Dto::CompositeRule", 1);
}

}  // namespace Trees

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
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules", Vesk::Dto::CentralizedProtectionRules{},
                     [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"RulesType", DWord(0)},
                                                      {"Rules", Trees::Container(Array({}), u"vector")},
                                                      {"NamedRules", Trees::Container(Array({}), u"vector")}}),
                                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules filled",
                     Vesk::Dto::CentralizedProtectionRules{2, {u"b", u""}, {{u"Name", u"db"}, {u"", u"x"}}},
                     [] {
                       using namespace SerializeTest;
                       return Trees::Typed(
                           Composite({{"RulesType", DWord(2)},
                                      {"Rules", Trees::Container(Array({{Str(u"b")}, {Str(u"")}}), u"vector")},
                                      {"NamedRules", Trees::Container(Array({{Trees::NamedRule(u"Name", u"db")},
                                                                             {Trees::NamedRule(u"", u"x")}}),
                                                                      u"vector")}}),
                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
  };
}

TEST_F(RoundTrip, RecordsWithoutAReaderGiveTheirTreesUnderRoot) {
  for (const WrittenRow& row : WrittenRows()) {
    SCOPED_TRACE(row.name);
    const UnitPtr written = row.written();
    const UnitPtr expected = row.expected();
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected))
        << "got\n" << SerializeTest::Printed(written.get()) << "expected\n" << SerializeTest::Printed(expected.get());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*ThroughBytes(*written), *expected));
  }
}

}  // namespace
