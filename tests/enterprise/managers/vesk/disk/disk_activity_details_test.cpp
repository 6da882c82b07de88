// The details of disk activities.
#include "enterprise/managers/vesk/disk/disk_activity_details.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/registered_types.h"

namespace {

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

TEST(DiskActivityDetails, AFileRestoreHoldsTheBaseFieldAndTheWholePersistentRecordUnset) {
  const Vesk::FileRestoreActivityDetails details(Factory());
  EXPECT_EQ(Printed(details.Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n"
            "   [Is (Common::String) = Vesk::FileRestoreActivityDetails]\n"
            "   DataType (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   DestinationPath (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   Persistent (Composite)\n"
            "     [Is (Common::String) = Vesk::PersistentData]\n"
            "     [Nil (NIL)]\n"
            "     ArchiveName (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     BackupLocation (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     BitlockerEncrypted (b) = 0\n"
            "       [Nil (NIL)]\n"
            "     DestinationPath (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     RecoveryItems (NIL)\n"
            "       [Nil (NIL)]\n"
            "     RecoveryPoint (x) = 0\n"
            "       [Nil (NIL)]\n"
            "     ResourceType (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     SliceTenant (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "     StartedByTenant (Common::String) = \n"
            "       [Nil (NIL)]\n"
            "   SourceSliceUri (Common::String) = \n"
            "     [Nil (NIL)]\n");
}

TEST(DiskActivityDetails, TheDiskRestoreDefaultSetsBootFixingDisksOnlineAndOneWriteThreadOnly) {
  const Vesk::DiskRestoreActivityDetails details(Factory());
  EXPECT_EQ(Printed(*details.DefaultValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n"
            "   [Is (Common::String) = Vesk::DiskRestoreActivityDetails]\n"
            "   DataType (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   Options (Composite)\n"
            "     [Is (Common::String) = DiskManagement::RestoreBackupOptions]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 56]\n"
            "     ChangeSid (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     CheckFS (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     DiskRestore (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     FileOperations (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     FixBootability (b) = 1\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 1]\n"
            "     FtpConfiguration (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     IncrementalRestorePreviousSliceGuid (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     LoadAllSlices (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     MakeDisksOnline (b) = 1\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 1]\n"
            "     MaxWriteThreadCount (t) = 1\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 1]\n"
            "     MultiStreamingCount (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     PostCmd (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     PostSnapshotCmd (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     PreCmd (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     PreSnapshotCmd (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     Priority (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     RebootAfterOperation (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     RunBareMetalRestore (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     UseActiveRestore (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     UseIncrementalRestore (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     ValidateAfter (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "     ValidateBefore (NIL)\n"
            "       [IsOptional (Common::String) = checked_type]\n"
            "       [is_init (b) = 0]\n"
            "   SourceObjects (Array)\n"
            "     [Nil (NIL)]\n");
}

TEST(DiskActivityDetails, TheRecordsWithoutFieldsOfTheirOwnHoldTheDataTypeAlone) {
  EXPECT_EQ(Printed(Vesk::CreateQPVActivityDetails(Factory()).Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::CreateQPVActivityDetails]\n"
            "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n"
            "   DataType (Common::String) = \n"
            "     [Nil (NIL)]\n");
  EXPECT_EQ(Printed(Vesk::PartitioningActivityDetails(Factory()).Branch()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n"
            "   [Is (Common::String) = Vesk::PartitioningActivityDetails]\n"
            "   DataType (Common::String) = \n"
            "     [Nil (NIL)]\n");
}

TEST(DiskActivityDetails, SixClassesRegisteredWithTheirDeclarations) {
  TestSupport::ExpectRegistered({
      {"Vesk::DiskPerformActivityDetails", &Vesk::DiskPerformActivityDetails::BuildSchema},
      {"Vesk::PersistentData", &Vesk::PersistentData::BuildSchema},
      {"Vesk::FileRestoreActivityDetails", &Vesk::FileRestoreActivityDetails::BuildSchema},
      {"Vesk::DiskRestoreActivityDetails", &Vesk::DiskRestoreActivityDetails::BuildSchema},
      {"Vesk::CreateQPVActivityDetails", &Vesk::CreateQPVActivityDetails::BuildSchema},
      {"Vesk::PartitioningActivityDetails", &Vesk::PartitioningActivityDetails::BuildSchema},
  });
}

TEST(DiskActivityDetails, TheBaseViewsAnyDerivedUnitAndADerivedDefaultIsItsOwn) {
  const Vesk::DiskRestoreActivityDetails details(Factory());
  const Vesk::DiskPerformActivityDetails base(Lyx::PlainObjectData(details.Root(), Factory()));
  EXPECT_EQ(Printed(*base.DefaultValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::DiskPerformActivityDetails]\n"
            "   DataType (Common::String) = \n"
            "     [Nil (NIL)]\n");
  EXPECT_EQ(Printed(*details.DefaultValue()), Printed(details.Branch()));
}

}  // namespace
