// Tests of the unit form of item keys.
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using Vesk::Qeb::ItemKey;
using Vesk::Qeb::ItemKeyTagEntry;

using LyxTest::Factory;
using LyxTest::Prop;
using LyxTest::Str;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Converts item keys to units and back, alone and in lists, and checks what the readers accept,
// drop or reject. ItemKey2Unit writes the item type, the local ID and one string property per key
// tag entry, named by its GUID; Unit2ItemKey reads them back and treats every other property name
// as an entry. The list readers return each element once, at its first place. Malformed units are
// reported by throwing Common::Error, which ThrownBy captures so that its code and text can be
// checked.
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The error that `read` throws; an empty error when it throws none.
template <typename Read>
Common::Error ThrownBy(Read read) {
  // Exceptions of other types are not caught here and fail the test that called it.
  try {
    read();
  } catch (const Common::Error& error) {
    return error;
  }
  // With no throw, the empty error reaches the caller's matchers, so a read that wrongly succeeds
  // fails on the expected code.
  return Common::Error();
}

// The message names the kind expected first and the kind found second; both kinds are part of the
// checked text.
constexpr char kStringExpectedDWord[] =
    "Type mismatch: a value of type string was expected, but the unit holds a value of type dword.";
constexpr char kArrayExpectedComposite[] =
    "Type mismatch: a value of type array was expected, but the unit holds a value of type composite.";

Common::Guid G(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text));
  return guid;
}

// The unit carries the key's class name and a PrimaryKey trait, and the entry 7 sits beside
// ItemType and LocalID as an ordinary property. Reading back must give an equal key, not merely
// the same text.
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
  // The local ID is UTF-16, here with a character that needs a surrogate pair, while the item type
  // and entry values are UTF-8 bytes. The value also ends in #, so tag escaping is part of the
  // round trip.
  ItemKey key(u"D:\u00e9\U0001F600", "disk\xc3\xa9");
  ASSERT_TRUE(key.AddKeyTagEntry(ItemKeyTagEntry(G("2A3B4C5D-0000-4000-8000-00000000000B"), "v\xe2\x82\xac#")));
  EXPECT_EQ(Vesk::Qeb::Unit2ItemKey(*Vesk::Qeb::ItemKey2Unit(key, Factory())), key);
}

// Both disk and part fail to parse as GUIDs and fall back to the zero GUID. The second is then a
// duplicate and is refused, which leaves the value 1 of disk.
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
    // Each case starts from a complete key unit and makes one change, so that change alone
    // accounts for the error.
    std::unique_ptr<Lyx::Construction::Unit> unit = Vesk::Qeb::ItemKey2Unit(ItemKey(u"C:", "disk"), Factory());
    if (c.removed != nullptr) Lyx::Util::RemoveProperty(*unit, Lyx::StaticName::Owning(c.removed));
    if (c.number_property != nullptr) {
      Lyx::Util::AddProperty(*unit, Lyx::StaticName::Owning(c.number_property), Factory().CreateDWord(7), Factory());
    }
    EXPECT_THROW(Vesk::Qeb::Unit2ItemKey(*unit), Common::Error);
  }
  // A unit that is not a composite at all is rejected in the same way.
  EXPECT_THROW(Vesk::Qeb::Unit2ItemKey(*Factory().CreateString(u"x")), Common::Error);
}

TEST(ItemKeyUnit, ADiskNamedPropertyGivesTheZeroGuidEntry) {
  // This unit has no Is or PrimaryKey trait and is still read, so Unit2ItemKey goes by the
  // properties and does not demand the traits.
  const LyxTest::UnitPtr unit =
      LyxTest::Composite(Prop("ItemType", Str(u"volume")), Prop("LocalID", Str(u"C:")), Prop("disk", Str(u"1")));
  const ItemKey key = Vesk::Qeb::Unit2ItemKey(*unit);
  EXPECT_EQ(key.GetKeyTag(), "#00000000-0000-0000-0000-000000000000{1}");
  EXPECT_EQ(key.GetItemType(), "volume");
  EXPECT_EQ(key.GetLocalID(), u"C:");
}

TEST(ItemKeyUnit, TypeMismatchesNameTheKindsExpectedAndFound) {
  struct Case {
    const char* name;
    // The unit comes from a function, so it is built when its case runs.
    LyxTest::UnitPtr (*unit)();
    std::vector<std::string> (*read)(const Lyx::View::Unit&);
    const char* text;
  };
  // The lambdas give the different readers one signature. They capture nothing, which is what lets
  // them be stored as plain function pointers.
  auto key_tag = [](const Lyx::View::Unit& unit) { return std::vector<std::string>{Vesk::Qeb::Unit2ItemKey(unit).GetKeyTag()}; };
  auto keys = [](const Lyx::View::Unit& unit) {
    // The contents do not matter, as the read is expected to throw before a list is built.
    return std::vector<std::string>(Vesk::Qeb::Unit2ItemKeys(unit).size(), "key");
  };
  const Case cases[] = {
      {"a number in a GUID-named property",
       [] {
         return LyxTest::Composite(Prop("ItemType", Str(u"disk")), Prop("LocalID", Str(u"0")),
                                   Prop("1F2E3D4C-0000-4000-8000-00000000000A", LyxTest::DWord(7)));
       },
       key_tag, kStringExpectedDWord},
      {"a number among type IDs", [] { return LyxTest::Array(Str(u"a"), LyxTest::DWord(1)); },
       &Vesk::Qeb::Unit2ItemTypeIDs, kStringExpectedDWord},
      {"a composite as a list of keys", [] { return LyxTest::Composite(); }, keys, kArrayExpectedComposite},
      {"a composite as a list of type IDs", [] { return LyxTest::Composite(); }, &Vesk::Qeb::Unit2ItemTypeIDs,
       kArrayExpectedComposite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LyxTest::UnitPtr unit = c.unit();
    const Common::Error error = ThrownBy([&] { c.read(*unit); });
    EXPECT_THAT(error, HasCode(Lyx::kErrorTypeMismatch));
    EXPECT_THAT(error, TextIs(c.text));
  }
}

// The list b, a, b is reduced to b, a: the first place counts and the result is not sorted.
TEST(ItemKeyUnit, ListsKeepTheFirstOfEqualElements) {
  EXPECT_EQ(Vesk::Qeb::Unit2ItemTypeIDs(*LyxTest::Array(Str(u"b"), Str(u"a"), Str(u"b"))),
            (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(Vesk::Qeb::Unit2ItemTypeIDs(*LyxTest::Array()).empty());
  EXPECT_TRUE(Vesk::Qeb::Unit2ItemKeys(*LyxTest::Array()).empty());
  // An empty list of keys becomes an empty array, not a nil unit, so it can be read back as a
  // list.
  EXPECT_EQ(Printed(*Vesk::Qeb::ItemKeys2Unit({}, Factory())), " Root (Array)\n");
  // One key whose entry is named in upper case, then in lower case, then another key.
  auto key_unit = [](const char16_t* local_id, const char* guid_name) {
    return LyxTest::Composite(Prop("ItemType", Str(u"disk")), Prop("LocalID", Str(local_id)),
                              Prop(Lyx::StaticName::Owning(guid_name), Str(u"7")));
  };
  const LyxTest::UnitPtr list =
      LyxTest::Array(key_unit(u"0", "1F2E3D4C-0000-4000-8000-00000000000A"),
                     key_unit(u"0", "1f2e3d4c-0000-4000-8000-00000000000a"),
                     key_unit(u"1", "1F2E3D4C-0000-4000-8000-00000000000A"));
  // GUID names are parsed without regard to case, so the first two units give equal keys and one
  // is dropped. The third differs in its local ID and stays. The tag shows the GUID in upper case.
  const std::vector<ItemKey> keys = Vesk::Qeb::Unit2ItemKeys(*list);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].GetLocalID(), u"0");
  EXPECT_EQ(keys[0].GetKeyTag(), "#1F2E3D4C-0000-4000-8000-00000000000A{7}");
  EXPECT_EQ(keys[1].GetLocalID(), u"1");
}

// Short lists and lists beyond the searched length alike: each element once, where it first came.
TEST(ItemKeyUnit, ListsOfAnyLengthKeepTheFirstOfEqualElements) {
  // The rows include lists of sixteen and seventeen distinct letters, with and without a repeat at
  // the end, and one with many repeats of few letters. The result must not depend on how
  // duplicates are looked for.
  const struct {
    const char* elements;  // one element per letter
    const char* kept;
  } cases[] = {
      {"", ""},
      {"aa", "a"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},
      {"abcdefghijklmnopa", "abcdefghijklmnop"},
      {"abcdefghijklmnopqa", "abcdefghijklmnopq"},
      {"abcdefghijklmnopqrstatkuuq", "abcdefghijklmnopqrstu"},
      {"zzzzzzzzzzzzzzzzzzzzyzzzx", "zyx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    LyxTest::UnitPtr types = LyxTest::Array();
    LyxTest::UnitPtr keys = LyxTest::Array();
    for (const char* letter = c.elements; *letter != '\0'; ++letter) {
      // One letter serves both readers: as a type ID, and as the local ID of a key whose type is
      // the same throughout, so the keys differ in their local ID alone.
      const Common::String text(1, static_cast<char16_t>(*letter));
      Lyx::AppendArrayElement(*types, Str(text));
      Lyx::AppendArrayElement(*keys, Vesk::Qeb::ItemKey2Unit(ItemKey(text, "disk"), Factory()));
    }
    std::string type_letters;
    for (const std::string& type : Vesk::Qeb::Unit2ItemTypeIDs(*types)) type_letters += type;
    EXPECT_EQ(type_letters, c.kept);
    std::string key_letters;
    for (const ItemKey& key : Vesk::Qeb::Unit2ItemKeys(*keys)) {
      EXPECT_EQ(key.GetItemType(), "disk");
      key_letters += static_cast<char>(key.GetLocalID().at(0));
    }
    EXPECT_EQ(key_letters, c.kept);
  }
}

TEST(ItemKeyUnit, ManyEntriesAreReadInOrderAndEachGuidOnce) {
  // Names in reverse order of their GUIDs, and each GUID twice (upper, then lower case): the
  // composite's name order decides which value of a GUID is kept.
  LyxTest::UnitPtr unit = LyxTest::Composite(Prop("ItemType", Str(u"disk")), Prop("LocalID", Str(u"0")));
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    // A GUID text has 36 characters, so 40 bytes leave room for the terminator.
    char upper[40];
    char lower[40];
    std::snprintf(upper, sizeof(upper), "%08X-0000-4000-8000-00000000000A", i);
    // Even where the number has no letter digits, the two names differ in their final A or a, so
    // they are separate properties for one GUID.
    std::snprintf(lower, sizeof(lower), "%08x-0000-4000-8000-00000000000a", i);
    Lyx::Util::AddProperty(*unit, Lyx::StaticName::Owning(upper), Str(u"U"), Factory());
    Lyx::Util::AddProperty(*unit, Lyx::StaticName::Owning(lower), Str(u"l"), Factory());
    expected += std::string("#") + upper + "{U}";
  }
  // Upper case sorts before lower case, so U is met first and l is refused. Name order is still
  // not GUID order: 0000000a comes after 0000000F. The tag must nevertheless list the GUIDs in
  // ascending order.
  EXPECT_EQ(Vesk::Qeb::Unit2ItemKey(*unit).GetKeyTag(), expected);
}

TEST(ItemKeyUnit, BrowsingSessionAndTypePattern) {
  Common::Guid session;
  ASSERT_TRUE(session.Parse("8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  LyxTest::UnitPtr context = LyxTest::Composite(Prop("Other", Str(u"kept")));
  // The session is added to the given unit in place, and properties already there are kept.
  Vesk::Qeb::AddBrowsingSession(*context, session, Factory());
  EXPECT_EQ(Printed(*context),
            " Root (Composite)\n"
            "   BrowsingSession (Common::Guid) = 8F01AC13-F59E-4851-9204-DE1FD77E36B4\n"
            "   Other (Common::String) = kept\n");
  // A type pattern is a composite with a single Is trait and no properties. MakeItemTypePattern
  // uses a fixed class name, while MakeTypePattern takes it from the caller.
  EXPECT_EQ(Printed(*Vesk::Qeb::MakeItemTypePattern(Factory())),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Qeb::ItemType]\n");
  EXPECT_EQ(Printed(*Vesk::Qeb::MakeTypePattern(Factory(), u"Vesk::Qeb::Item")),
            " Root (Composite)\n"
            "   [Is (Common::String) = Vesk::Qeb::Item]\n");
}

}  // namespace
