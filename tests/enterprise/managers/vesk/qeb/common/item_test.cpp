// Tests of items and their unit form.
#include "enterprise/managers/vesk/qeb/common/item.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"

namespace {

using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ReadOnlyItem;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

TEST(Item, UnitFormWithAndWithoutABasePath) {
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {ItemKey(u"0", "disk"), ItemKey(u"1", "disk")}, u"System",
                          nullptr);
  const std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::Item2Unit(item, u"Disks", Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Qeb::Item]\n"
            "   DisplayedName (Common::String) = System\n"
            "   FullPath (Common::String) = Disks/C:\n"
            "   ID (Composite)\n"
            "     [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "     [PrimaryKey (NIL)]\n"
            "     ItemType (Common::String) = volume\n"
            "     LocalID (Common::String) = C:\n"
            "   Parents (Array)\n"
            "     0 (Composite)\n"
            "       [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "       [PrimaryKey (NIL)]\n"
            "       ItemType (Common::String) = disk\n"
            "       LocalID (Common::String) = 0\n"
            "     1 (Composite)\n"
            "       [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "       [PrimaryKey (NIL)]\n"
            "       ItemType (Common::String) = disk\n"
            "       LocalID (Common::String) = 1\n"
            "   PathElement (Common::String) = C:\n");
  const std::unique_ptr<Lyx::Construction::Unit> plain = Vesk::Qeb::Item2Unit(item, u"", Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(Lyx::Util::GetProperty(*plain, Lyx::StaticName("FullPath")).GetValue())),
            " Root (Common::String) = C:\n");
  const std::unique_ptr<Vesk::Qeb::Item> back = Vesk::Qeb::Unit2Item(*unit, Factory());
  EXPECT_EQ(back->GetKey(), item.GetKey());
  EXPECT_EQ(back->GetParents(), item.GetParents());
}

TEST(Item, UnreadableUnitsFailWithTheReason) {
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {}, u"System", nullptr);
  struct Case {
    const char* removed;
    bool parents_removed_only;
  };
  const Case cases[] = {{"PathElement", false}, {"ID", false}, {"DisplayedName", false}, {"Parents", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::Item2Unit(item, u"", Factory());
    Lyx::Util::RemoveProperty(*unit, Lyx::StaticName::Owning(c.removed));
    if (c.parents_removed_only) {
      EXPECT_TRUE(Vesk::Qeb::Unit2Item(*unit, Factory())->GetParents().empty());
      continue;
    }
    try {
      Vesk::Qeb::Unit2Item(*unit, Factory());
      ADD_FAILURE() << "no throw";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, TestSupport::HasCode(0x14B000Bu));
      ASSERT_NE(e.GetHead(), nullptr);
      EXPECT_NE(e.GetHead()->reason, nullptr);
    }
  }
}

}  // namespace
