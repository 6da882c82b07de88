// Tests of object-model units as record fields: their trees over the tree recorders and over
// the object-model serializer, and what reading leaves in the member.
#include "enterprise/common/lyx/serialize/unit_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace UnitFieldTest {

// The unique_ptr makes this type move-only, so holders are built by Make and passed on as
// temporaries or by reference.
struct Holder {
  uint32_t Count = 0;
  std::unique_ptr<Lyx::Construction::Unit> Extra;
};

// GetMetaInfo returns a reference to this record, so it needs static lifetime. Its name appears as
// the "Is" attribute in the object-model tree.
const Serialization::MetaInfo kHolderRecord = Serialization::MakeTypeRecord("Test::Holder");

}  // namespace UnitFieldTest

using UnitFieldTest::Holder;

// This specialization and the Table one below must be declared before any use that would
// instantiate the primary template for Holder.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Holder>() {
  return UnitFieldTest::kHolderRecord;
}
template <>
struct Serialization::Table<Holder> {
  static constexpr uint64_t kModule = 1;
  // Fields are written in this order under these names, so the expected trees list Count before
  // Extra.
  static constexpr auto kFields = std::make_tuple(Field("Count", &Holder::Count), Field("Extra", &Holder::Extra));
};

namespace {

using SerializeTest::DWord;
using SerializeTest::Factory;
using SerializeTest::Nil;
using SerializeTest::Str;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;
using SerializeTest::UnitPtr;
using SerializeTest::With;

Holder Make(uint32_t count, UnitPtr extra) {
  Holder holder;
  holder.Count = count;
  holder.Extra = std::move(extra);
  return holder;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

TEST(UnitField, OverAPlainSerializerTheUnitTravelsAsItsByteForm) {
  struct Case {
    const char* name;
    UnitPtr extra;
    const char* tree;
  };
  // The array is not const because each unit is moved out of its case into the holder.
  Case cases[] = {
      {"a unit", DWord(0x01020304), "Count:u32=4 Extra{is_empty:bool=0 value:blob=55060403020145}"},
      {"no unit", nullptr, "Count:u32=4 Extra{is_empty:bool=1}"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeSerializer s;
    Serialization::WriteFields(s, Make(4, std::move(c.extra)));
    EXPECT_EQ(s.Tree(), c.tree);
    // A depth of zero means that every object opened while writing was closed again.
    EXPECT_EQ(s.Depth(), 0);
  }
}

TEST(UnitField, ReadingReplacesTheUnitOrKeepsItWhenTheFieldFails) {
  struct Case {
    const char* name;
    const char* tree;
    // "old": the member keeps its unit; "none": it is empty; else the printed unit read.
    const char* expected;
  };
  // Only an explicit is_empty of 1 clears the member. A missing field, a missing flag or bytes
  // that cannot be read all keep the old unit. The first blob is the one from the writing test,
  // and 16909060 is 0x01020304 in decimal. No tree has a Count, which does not stop Extra from
  // being read.
  const Case cases[] = {
      {"a unit", "Extra{is_empty:bool=0 value:blob=55060403020145}", " Root (j) = 16909060\n"},
      {"no unit", "Extra{is_empty:bool=1}", "none"},
      {"missing field", "", "old"},
      {"unreadable byte form", "Extra{is_empty:bool=0 value:blob=5506}", "old"},
      {"no flag", "Extra{value:blob=55060403020145}", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder = Make(9, Str(u"old"));
    TreeDeserializer d(c.tree);
    // A field that fails must not throw out of ReadFields, and the depth check after it shows that
    // the failed field was left too.
    Serialization::ReadFields(d, holder);
    EXPECT_EQ(d.Depth(), 0u);
    const std::string expected = c.expected;
    if (expected == "none") {
      EXPECT_EQ(holder.Extra, nullptr);
    } else if (expected == "old") {
      ASSERT_NE(holder.Extra, nullptr);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*holder.Extra, *Str(u"old")));
    } else {
      ASSERT_NE(holder.Extra, nullptr);
      EXPECT_EQ(Printed(*holder.Extra), expected);
    }
  }
}

TEST(UnitField, TheObjectModelSerializerTakesTheUnitAsTheField) {
  // The unit becomes the field itself: Extra prints as the number 5 with its own Tag beneath it,
  // with no is_empty or value entries in between.
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(Make(4, With(DWord(5), "Tag", Nil())), Factory());
  EXPECT_EQ(Printed(*unit),
            " Root (Composite)\n"
            "   [Is (Common::String) = Test::Holder]\n"
            "   [Version (y) = 1]\n"
            "   Count (j) = 4\n"
            "   Extra (j) = 5\n"
            "     [Tag (NIL)]\n");
  // Both members start with values that differ from the written ones, so a member that was skipped
  // in reading would show up.
  Holder read = Make(9, Str(u"old"));
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read.Count, 4u);
  ASSERT_NE(read.Extra, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*read.Extra, *With(DWord(5), "Tag", Nil())));
}

// The old unit has to be replaced by null, not kept as for a missing field, so a written null must
// stay distinguishable from an absent field.
TEST(UnitField, ANullUnitReadsBackAsNone) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(Make(4, nullptr), Factory());
  Holder read = Make(9, Str(u"old"));
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read.Count, 4u);
  EXPECT_EQ(read.Extra, nullptr);
}

}  // namespace
