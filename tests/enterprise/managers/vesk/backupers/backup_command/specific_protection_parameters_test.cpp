// The specific parameters of a plan.
#include "enterprise/managers/vesk/backupers/backup_command/specific_protection_parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "fuzz/data_object_rows.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using Vesk::Dto::SpecificProtectionParameters;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

TEST(SpecificProtectionParameters, ANewObjectHoldsSixUnsetFieldsWithTheRecordsDefaults) {
  const SpecificProtectionParameters parameters(Factory());
  EXPECT_EQ(Printed(parameters.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::SpecificProtectionParameters]\n"
            "   BackupType (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   CdpEnabled (b) = 0\n"
            "     [Nil (NIL)]\n"
            "   DiskLevelOptions (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::DiskBackupOptions]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     CheckFileTimeStamp (b) = 0\n"
            "     ChunkBlockSize (j) = 0\n"
            "     ExcludePagefiles (b) = 0\n"
            "     ExcludeQPV (b) = 0\n"
            "     ResetFreeBlocksList (b) = 0\n"
            "   FileLevelOptions (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::FileBackupOptions]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "   InclusionRules (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::CentralizedProtectionRules]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     NamedRules (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "     Rules (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "     RulesType (j) = 0\n"
            "   Meta (Array)\n"
            "     [Nil (NIL)]\n");
}

TEST(SpecificProtectionParameters, TheFactoryConfigurationAddsItsMark) {
  const Vesk::Dto::FactoryConfigurationParameters parameters(Factory());
  EXPECT_EQ(Printed(parameters.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Dto::FactoryConfigurationParameters]\n"
            "   [Is (Common::String) = Vesk::Dto::SpecificProtectionParameters]\n"
            "   BackupType (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   CdpEnabled (b) = 0\n"
            "     [Nil (NIL)]\n"
            "   DiskLevelOptions (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::DiskBackupOptions]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     CheckFileTimeStamp (b) = 0\n"
            "     ChunkBlockSize (j) = 0\n"
            "     ExcludePagefiles (b) = 0\n"
            "     ExcludeQPV (b) = 0\n"
            "     ResetFreeBlocksList (b) = 0\n"
            "   FileLevelOptions (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::FileBackupOptions]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "   InclusionRules (Composite)\n"
            "     [Is (Common::String) = Vesk::Dto::CentralizedProtectionRules]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     NamedRules (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "     Rules (Array)\n"
            "       [IsContainer (Common::String) = vector]\n"
            "     RulesType (j) = 0\n"
            "   IsFactoryConfiguration (b) = 0\n"
            "     [Nil (NIL)]\n"
            "   Meta (Array)\n"
            "     [Nil (NIL)]\n");
}

TEST(SpecificProtectionParameters, TheBackupTypeIsReadFromTheViewedUnit) {
  const SpecificProtectionParameters fresh(Factory());
  EXPECT_EQ(fresh.GetBackupType(), u"");
  EXPECT_FALSE(
      Lyx::Util::HasTrait(Lyx::Util::GetProperty(fresh.Branch(), Lyx::StaticName("BackupType")).GetValue(), "Nil"));
  std::shared_ptr<Lyx::Construction::Unit> plan_unit(fresh.Copy());
  Lyx::Util::AddProperty(*plan_unit, Lyx::StaticName("BackupType"), Factory().CreateString(u"files"), Factory());
  const SpecificProtectionParameters viewed(Lyx::PlainObjectData(*plan_unit, Factory()));
  EXPECT_EQ(viewed.GetBackupType(), u"files");
}

TEST(SpecificProtectionParameters, AMissingOrMistypedBackupTypeGoesToTheHandler) {
  struct Case {
    const char* name;
    bool remove;
    const char* reported;
    uint32_t thrown;
  };
  const Case cases[] = {
      {"missing", true, "missing BackupType\n", 0xfa000d},
      {"a dword", false, "mismatch BackupType 13 6\n", 0xfa000a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpecificProtectionParameters parameters(Factory());
    if (c.remove) {
      Lyx::Util::RemoveProperty(parameters.Branch(), Lyx::StaticName("BackupType"));
    } else {
      Lyx::Util::AddProperty(parameters.Branch(), Lyx::StaticName("BackupType"), Factory().CreateDWord(1), Factory());
    }
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)parameters.GetBackupType(); }), HasCode(c.thrown));
    DataObjectRows::RecordingHandler handler;
    const SpecificProtectionParameters recorded(Lyx::PlainObjectData(parameters.Root(), Factory(), &handler));
    EXPECT_EQ(recorded.GetBackupType(), u"");
    EXPECT_EQ(handler.log, c.reported);
  }
}

TEST(SpecificProtectionParameters, BothClassesAreRegistered) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  const auto general = types.find(Lyx::MakeTypeName("Vesk::Dto::SpecificProtectionParameters"));
  const auto factory = types.find(Lyx::MakeTypeName("Vesk::Dto::FactoryConfigurationParameters"));
  ASSERT_NE(general, types.end());
  ASSERT_NE(factory, types.end());
  EXPECT_EQ(general->second, &SpecificProtectionParameters::BuildSchema);
  EXPECT_EQ(factory->second, &Vesk::Dto::FactoryConfigurationParameters::BuildSchema);
}

}  // namespace
