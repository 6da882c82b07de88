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
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "fuzz/data_object_rows.h"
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

}  // namespace
