// Tests of the unit form of item keys.
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"

namespace {

using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ItemKeyTagEntry;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

Common::Guid G(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text));
  return guid;
}

TEST(ItemKeyUnit, TheKeyOfTheExampleAndBack) {
  ItemKey key(u"C:", "disk");
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G("1F2E3D4C-0000-4000-8000-00000000000A"), "7")));
  const std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::ItemKey2Unit(key, Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Qeb::ItemKey]\n"
            "   [PrimaryKey (NIL)]\n"
            "   1F2E3D4C-0000-4000-8000-00000000000A (Common::String) = 7\n"
            "   ItemType (Common::String) = disk\n"
            "   LocalID (Common::String) = C:\n");
  EXPECT_EQ(Vesk::Qeb::Unit2ItemKey(*unit), key);
}

TEST(ItemKeyUnit, NonAsciiTextsComeBackUnchanged) {
  ItemKey key(u"D:\u00e9\U0001F600", "disk\xc3\xa9");
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G("2A3B4C5D-0000-4000-8000-00000000000B"), "v\xe2\x82\xac#")));
  EXPECT_EQ(Vesk::Qeb::Unit2ItemKey(*Vesk::Qeb::ItemKey2Unit(key, Factory())), key);
}

TEST(ItemKeyUnit, NamesThatAreNoGuidGiveTheZeroGuidOnce) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::ItemKey2Unit(ItemKey(u"C:", "disk"), Factory());
  Lyx::Util::AddProperty(*unit, Lyx::StaticName("disk"), Factory().CreateString(u"1"), Factory());
  Lyx::Util::AddProperty(*unit, Lyx::StaticName("part"), Factory().CreateString(u"2"), Factory());
  EXPECT_EQ(Vesk::Qeb::Unit2ItemKey(*unit).GetKeyTag(), "#00000000-0000-0000-0000-000000000000{1}");
}

TEST(ItemKeyUnit, MissingOrMistypedPropertiesFail) {
  struct Case {
    const char* name;
    const char* removed;
    const char* number_property;
  };
  const Case cases[] = {
      {"no LocalID", "LocalID", nullptr},
      {"no ItemType", "ItemType", nullptr},
      {"a number in a GUID-named property", nullptr, "1F2E3D4C-0000-4000-8000-00000000000A"},
      {"a number as LocalID", nullptr, "LocalID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::ItemKey2Unit(ItemKey(u"C:", "disk"), Factory());
    if (c.removed != nullptr) Lyx::Util::RemoveProperty(*unit, Lyx::StaticName::Owning(c.removed));
    if (c.number_property != nullptr) {
      Lyx::Util::AddProperty(*unit, Lyx::StaticName::Owning(c.number_property), Factory().CreateDWord(7), Factory());
    }
    EXPECT_THROW(Vesk::Qeb::Unit2ItemKey(*unit), Common::Error);
  }
  EXPECT_THROW(Vesk::Qeb::Unit2ItemKey(*Factory().CreateString(u"x")), Common::Error);
}

}  // namespace
