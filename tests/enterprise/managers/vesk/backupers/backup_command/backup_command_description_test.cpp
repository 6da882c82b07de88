// The backup command's description, its items and its persistent part.
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using Vesk::Backup::BackupCommandDescription;
using Vesk::Backup::ItemInfo;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

const Lyx::View::Unit& Field(const Lyx::BaseObject& object, const char* name) {
  return Lyx::Util::GetProperty(object.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

constexpr const char* kFields[] = {"BackupPlanID", "BackupFrameID",  "Sources",    "ArchiveName", "ArchiveLocation",
                                   "Comments",     "BackupPlanName", "BackupType", "Persistent"};

TEST(BackupCommandDescription, ANewDescriptionHasNineUnsetFieldsAndCopiesToItsIsAlone) {
  const BackupCommandDescription description(Factory());
  for (const char* name : kFields) EXPECT_TRUE(Lyx::Util::HasTrait(Field(description, name), "Nil")) << name;
  EXPECT_EQ(Printed(*description.CopyWithoutNil()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Backup::BackupCommandDescription]\n");
  EXPECT_EQ(Printed(Field(description, "Persistent")),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Backup::PersistentData]\n"
            "   [Nil (NIL)]\n"
            "   Sources (Array)\n"
            "     [Nil (NIL)]\n");
}

TEST(BackupCommandDescription, TheShortFormKeepsTheRestUnset) {
  BackupCommandDescription description(Factory());
  description.SetBackupPlanID(FilledObjects::MakeGuid("F30407D6-601F-11E0-9C67-FF46DFD72085"));
  description.SetBackupPlanName(u"Plan A");
  description.SetBackupFrameID(u"frame-1");
  for (const char* name : {"Sources", "ArchiveName", "ArchiveLocation", "Comments", "BackupType", "Persistent"}) {
    EXPECT_TRUE(Lyx::Util::HasTrait(Field(description, name), "Nil")) << name;
  }
  EXPECT_EQ(Printed(*description.CopyWithoutNil()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Backup::BackupCommandDescription]\n"
            "   BackupFrameID (Common::String) = frame-1\n"
            "   BackupPlanID (Common::Guid) = F30407D6-601F-11E0-9C67-FF46DFD72085\n"
            "   BackupPlanName (Common::String) = Plan A\n");
}

TEST(BackupCommandDescription, AnEmptyListIsRootAndVectorWithoutItems) {
  BackupCommandDescription description(Factory());
  description.SetSources({});
  EXPECT_FALSE(Lyx::Util::HasTrait(Field(description, "Sources"), "Nil"));
  EXPECT_EQ(Printed(Field(description, "Sources")),
            " Root (Array)\n"
            "   [IsContainer (Common::String) = vector]\n");
  EXPECT_TRUE(description.GetSources().empty());
}

TEST(BackupCommandDescription, TwoItemsPrintInOrderWithTheirUnsetFieldsMarked) {
  ItemInfo first(Factory());
  first.SetBackupType(u"full");
  first.SetItemPath(u"/home");
  ItemInfo second(Factory());
  second.SetItemPath(u"/etc");
  BackupCommandDescription description(Factory());
  description.SetBackupType(2);
  description.SetSources({first, second});
  EXPECT_EQ(Printed(*description.CopyWithoutNil()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Backup::BackupCommandDescription]\n"
            "   BackupType (j) = 2\n"
            "   Sources (Array)\n"
            "     [IsContainer (Common::String) = vector]\n"
            "     0 (Composite)\n"
            "       [Is (Common::String) = Vesk::Backup::ItemInfo]\n"
            "       BackupType (Common::String) = full\n"
            "       ItemPath (Common::String) = /home\n"
            "     1 (Composite)\n"
            "       [Is (Common::String) = Vesk::Backup::ItemInfo]\n"
            "       ItemPath (Common::String) = /etc\n");
  // In the description's own unit each item still carries its unset fields, marked.
  const Lyx::View::Unit& sources = Field(description, "Sources");
  EXPECT_THAT(Printed(sources), ::testing::HasSubstr("     ItemPathes (Array)\n       [Nil (NIL)]\n"));
  const std::vector<ItemInfo> read = description.GetSources();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].GetItemPath(), u"/home");
  EXPECT_EQ(read[1].GetItemPath(), u"/etc");
  EXPECT_FALSE(read[1].HasBackupType());
}

TEST(BackupCommandDescription, EachBackupTypeKeepsItsKindAndRefusesAnother) {
  BackupCommandDescription description(Factory());
  description.SetBackupType(3);
  EXPECT_EQ(Printed(Field(description, "BackupType")), " Root (j) = 3\n");
  ItemInfo item(Factory());
  item.SetBackupType(u"incremental");
  EXPECT_EQ(Printed(Field(item, "BackupType")), " Root (Common::String) = incremental\n");
  Lyx::Util::AddProperty(description.Branch(), "BackupType", Factory().CreateString(u"x"), Factory());
  Lyx::Util::AddProperty(item.Branch(), "BackupType", Factory().CreateDWord(1), Factory());
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { description.SetBackupType(4); }), HasCode(0xfa000a));
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { item.SetBackupType(u"full"); }), HasCode(0xfa000a));
}

TEST(BackupCommandDescription, AnItemKeyIsItsUnitFormWithoutNil) {
  ItemInfo item(Factory());
  item.SetItemKey(FilledObjects::MakeKey());
  const std::string printed = Printed(Field(item, "ItemKey"));
  EXPECT_THAT(printed, ::testing::StartsWith(" Root (Composite)\n"
                                             "   [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
                                             "   [PrimaryKey (NIL)]\n"
                                             "   [Version (y) = 1]\n"));
  EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("Nil")));
  EXPECT_THAT(printed, ::testing::HasSubstr("= C:"));
  EXPECT_THAT(printed, ::testing::HasSubstr("= disk"));
  EXPECT_EQ(item.GetItemKey(), FilledObjects::MakeKey());
}

TEST(BackupCommandDescription, TextListsAndNestedViewsReadBack) {
  ItemInfo item(Factory());
  item.SetItemPathes({u"/a", u"/b"});
  EXPECT_EQ(item.GetItemPathes(), (std::vector<Common::String>{u"/a", u"/b"}));
  const BackupCommandDescription description = FilledObjects::Description();
  EXPECT_FALSE(description.GetPersistent().HasSources());
  EXPECT_EQ(description.GetSources().size(), 2u);
}

TEST(BackupCommandDescription, TheThreeClassesAreRegisteredInOrder) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  EXPECT_EQ(types.at(Lyx::MakeTypeName("Vesk::Backup::ItemInfo")), &ItemInfo::BuildSchema);
  EXPECT_EQ(types.at(Lyx::MakeTypeName("Vesk::Backup::PersistentData")), &Vesk::Backup::PersistentData::BuildSchema);
  EXPECT_EQ(types.at(Lyx::MakeTypeName("Vesk::Backup::BackupCommandDescription")),
            &BackupCommandDescription::BuildSchema);
}

}  // namespace
