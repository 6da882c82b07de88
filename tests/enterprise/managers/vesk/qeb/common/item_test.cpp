// Tests of items and their unit form.
#include "enterprise/managers/vesk/qeb/common/item.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "core/common/guid.h"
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

// A free function rather than a local variable, because the captureless lambdas in the case table
// below become plain function pointers and can reach the factory only by calling something at
// namespace scope.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Compares the whole printed tree, so an extra property, a lost trait or a changed value type
// fails here. In the expected text traits stand in brackets and properties follow in alphabetical
// order.
TEST(Item, UnitFormWithAndWithoutABasePath) {
  // The parents' local IDs equal their positions in the list, so "0" and "1" show up twice in the
  // expected text: as the array index and as LocalID. The null attributes must leave no line at
  // all.
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {ItemKey(u"0", "disk"), ItemKey(u"1", "disk")}, u"System",
                          nullptr);
  // The base path and the path element are joined with one slash: "Disks" and "C:" give the
  // FullPath "Disks/C:". PathElement itself stays "C:".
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
  // With an empty base path no separator is written, so FullPath is "C:" and not "/C:".
  const std::unique_ptr<Lyx::Construction::Unit> plain = Vesk::Qeb::Item2Unit(item, u"", Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(Lyx::Util::GetProperty(*plain, Lyx::StaticName("FullPath")).GetValue())),
            " Root (Common::String) = C:\n");
  // Reads back the unit that was written with a base path, to show that the base does not leak
  // into the key or the parents.
  const std::unique_ptr<Vesk::Qeb::Item> back = Vesk::Qeb::Unit2Item(*unit, Factory());
  EXPECT_EQ(back->GetKey(), item.GetKey());
  EXPECT_EQ(back->GetParents(), item.GetParents());
}

// Every case starts from a good unit, spoils one thing in it and expects the same outer error. The
// cause is told apart only by the nested reason, so both levels are checked.
TEST(Item, UnreadableUnitsFailWithTheReason) {
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {}, u"System", nullptr);
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table may not capture, and they change the unit
    // in place.
    void (*spoil)(Lyx::Construction::Unit& unit);
    // Code of the error nested in the thrown one, not of the thrown error itself.
    uint32_t reason;
  };
  // The cases that remove a property share one reason code, also when the gap is one level down
  // inside "ID". The case that puts a number where a text belongs has a different code, so a
  // missing value and a value of the wrong kind stay distinguishable.
  const Case cases[] = {
      {"no PathElement", [](Lyx::Construction::Unit& u) { Lyx::Util::RemoveProperty(u, "PathElement"); }, 0xfa000d},
      {"no DisplayedName", [](Lyx::Construction::Unit& u) { Lyx::Util::RemoveProperty(u, "DisplayedName"); },
       0xfa000d},
      {"no ID", [](Lyx::Construction::Unit& u) { Lyx::Util::RemoveProperty(u, "ID"); }, 0xfa000d},
      {"a key without LocalID",
       [](Lyx::Construction::Unit& u) { Lyx::Util::RemoveProperty(Lyx::Util::GetProperty(u, "ID").GetValue(), "LocalID"); },
       0xfa000d},
      {"a number as PathElement",
       [](Lyx::Construction::Unit& u) { Lyx::Util::AddProperty(u, "PathElement", Factory().CreateDWord(1), Factory()); },
       0xfa000a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since the spoiling of one case would otherwise still be there in
    // the next.
    std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::Item2Unit(item, u"", Factory());
    c.spoil(*unit);
    // Caught by hand instead of with EXPECT_THROW, because the code, the text and the reason of
    // the error are examined afterwards. ADD_FAILURE covers the path on which nothing is thrown.
    try {
      Vesk::Qeb::Unit2Item(*unit, Factory());
      ADD_FAILURE() << "no throw";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, TestSupport::HasCode(0x14B000Bu));
      EXPECT_THAT(e, TestSupport::TextIs("The item cannot be read from the unit."));
      EXPECT_THAT(e.GetReason(), TestSupport::HasCode(c.reason));
    }
  }
}

// Shows which parts of a unit may be absent or odd without failing the read: no "Parents" gives an
// empty list, no "Attributes" gives null, and a FullPath that disagrees with PathElement is not an
// error.
TEST(Item, OptionalPartsDuplicatesAndAForeignFullPath) {
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {}, u"System", nullptr);
  std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::Item2Unit(item, u"", Factory());
  Lyx::Util::RemoveProperty(*unit, "Parents");
  // Replaces the FullPath "C:" that Item2Unit wrote. The path element still reads as "C:" below,
  // which shows that it comes from its own property and is not cut from the end of the full path.
  Lyx::Util::AddProperty(*unit, "FullPath", Factory().CreateString(u"somewhere/else"), Factory());
  const std::unique_ptr<Vesk::Qeb::Item> read = Vesk::Qeb::Unit2Item(*unit, Factory());
  EXPECT_TRUE(read->GetParents().empty());
  EXPECT_EQ(read->GetAttributes(), nullptr);
  EXPECT_EQ(read->GetPathElement(), u"C:");
  EXPECT_EQ(read->GetDisplayedName(), u"System");
  // Writing the read item again shows how the two empty parts differ: an empty parent list is
  // written as an empty array, while null attributes produce no property.
  const std::unique_ptr<Lyx::Construction::Unit> again = Vesk::Qeb::Item2Unit(*read, u"", Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(Lyx::Util::GetProperty(*again, "Parents").GetValue())),
            " Root (Array)\n");
  EXPECT_EQ(Lyx::Util::FindProperty(*again, "Attributes"), nullptr);

  // A parent named twice is kept once.
  const ReadOnlyItem twice(ItemKey(u"C:", "volume"), u"C:", {ItemKey(u"0", "disk"), ItemKey(u"0", "disk")}, u"System",
                           nullptr);
  // Goes through both directions, so it fixes the result of the round trip, two equal keys in and
  // one out, and not the step at which the second key is dropped.
  EXPECT_EQ(Vesk::Qeb::Unit2Item(*Vesk::Qeb::Item2Unit(twice, u"", Factory()), Factory())->GetParents(),
            std::vector<ItemKey>{ItemKey(u"0", "disk")});
}

// Follows the attributes through three stages: the item takes them over, a clone shares them, and
// an item read from the unit has its own.
TEST(Item, AttributesAreCopiedInAndShared) {
  std::unique_ptr<Lyx::Construction::Unit> attributes = Factory().CreateComposite();
  Lyx::Util::AddProperty(*attributes, "Size", Factory().CreateDWord(42), Factory());
  const ReadOnlyItem item(ItemKey(u"C:", "volume"), u"C:", {}, u"System", std::move(attributes));
  const std::unique_ptr<Vesk::Qeb::Item> clone = item.Clone();
  // Compares the pointers and not the contents: the clone refers to the very same attributes
  // object.
  EXPECT_EQ(clone->GetAttributes(), item.GetAttributes());
  // The separator is added even when the base path already ends in one, so "Disks/" and "C:" give
  // "Disks//C:".
  const std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::Item2Unit(item, u"Disks/", Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(Lyx::Util::GetProperty(*unit, "FullPath").GetValue())),
            " Root (Common::String) = Disks//C:\n");
  const std::unique_ptr<Vesk::Qeb::Item> read = Vesk::Qeb::Unit2Item(*unit, Factory());
  ASSERT_NE(read->GetAttributes(), nullptr);
  // Different pointers with equal contents, checked next: the item that was read does not refer to
  // the attributes of the item that was written.
  EXPECT_NE(read->GetAttributes(), item.GetAttributes());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*read->GetAttributes())),
            " Root (Composite)\n"
            "   Size (j) = 42\n");
}

}  // namespace

namespace {

// The key, its tag, the texts and the parents of items read from their units, for keys with
// and without tag entries and lists of parents long and short.
TEST(Item, KeysTextsAndParentsComeBackFromTheUnit) {
  Common::Guid volume_guid;
  Common::Guid disk_guid;
  ASSERT_TRUE(Common::ParseGuidOrZero(volume_guid, "1F2E3D4C-0000-4000-8000-00000000000A"));
  ASSERT_TRUE(Common::ParseGuidOrZero(disk_guid, "00000000-0000-4000-8000-000000000001"));
  // The last two fields are the expected key tags as text. A key without entries has an empty tag.
  struct Case {
    const char* label;
    bool tagged_key;
    int parents;
    bool tagged_parents;
    const char* key_tag;
    const char* parent_tag;
  };
  // In the tag text an entry is "#", the GUID, and the value in braces. A "#" inside the value is
  // doubled, so the parent entry "d#" appears as "{d##}".
  const Case cases[] = {
      {"plain key, no parent", false, 0, false, "", ""},
      {"plain key, one parent", false, 1, false, "", ""},
      {"tagged key, three tagged parents", true, 3, true, "#1F2E3D4C-0000-4000-8000-00000000000A{7}",
       "#00000000-0000-4000-8000-000000000001{d##}"},
      {"plain key, twenty parents", false, 20, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ItemKey key(u"vol-0001", "volume");
    if (c.tagged_key) key.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(volume_guid, "7"));
    std::vector<ItemKey> parents;
    for (int i = 0; i < c.parents; ++i) {
      // Gives each parent its own letter, from "disk-a" for 0 to "disk-t" for 19. They have to
      // differ, because equal parents are kept once and the size check below would then fail.
      ItemKey parent(u"disk-" + Common::String(1, static_cast<char16_t>(u'a' + i)), "disk");
      if (c.tagged_parents) parent.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(disk_guid, "d#"));
      parents.push_back(parent);
    }
    // The displayed name looks like a path on purpose: it must come back whole and must not affect
    // the path element.
    const ReadOnlyItem item(key, u"Volume 0001", parents, u"/srv/data/projects/department-1/0001", nullptr);
    const std::unique_ptr<Vesk::Qeb::Item> read = Vesk::Qeb::Unit2Item(*Vesk::Qeb::Item2Unit(item, u"", Factory()), Factory());
    EXPECT_EQ(read->GetKey().GetLocalID(), u"vol-0001");
    EXPECT_EQ(read->GetKey().GetItemType(), "volume");
    EXPECT_EQ(read->GetKey().GetKeyTag(), c.key_tag);
    EXPECT_EQ(read->GetPathElement(), u"Volume 0001");
    EXPECT_EQ(read->GetDisplayedName(), u"/srv/data/projects/department-1/0001");
    const std::vector<ItemKey> read_parents = read->GetParents();
    // Has to be an ASSERT, since the loop after it indexes the list up to the expected count. That
    // loop also checks that the parents keep their order.
    ASSERT_EQ(read_parents.size(), static_cast<size_t>(c.parents));
    for (int i = 0; i < c.parents; ++i) {
      EXPECT_EQ(read_parents[i].GetLocalID(), u"disk-" + Common::String(1, static_cast<char16_t>(u'a' + i)));
      EXPECT_EQ(read_parents[i].GetItemType(), "disk");
      EXPECT_EQ(read_parents[i].GetKeyTag(), c.parent_tag);
    }
  }
}

}  // namespace
