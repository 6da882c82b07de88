// Tests of item types read from their unit form.
#include "enterprise/managers/vesk/qeb/common/item_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;

// The ID goes from UTF-16 to UTF-8, so U+00E9 becomes the two bytes C3 A9. Parent types keep the
// order of their first appearance: a, b, a is read as a, b.
TEST(ItemType, ReadsIdParentTypesOnceAndACopyOfTheExtensions) {
  const UnitPtr unit = Composite(Prop("ID", Str(u"volume\u00e9")), Prop("ParentTypes", Array(Str(u"a"), Str(u"b"), Str(u"a"))),
                                 Prop("Extensions", Composite(Prop("Icon", DWord(3)))));
  const std::unique_ptr<Vesk::Qeb::ItemType> type = Vesk::Qeb::Unit2Type(*unit, Factory());
  EXPECT_EQ(type->ID, "volume\xc3\xa9");
  EXPECT_EQ(type->ParentTypes, (std::vector<std::string>{"a", "b"}));
  ASSERT_NE(type->Extensions, nullptr);
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*type->Extensions)),
            " Root (Composite)\n"
            "   Icon (j) = 3\n");

  // With "ID" alone the type is still readable: missing parent types give an empty list and
  // missing extensions give null.
  const std::unique_ptr<Vesk::Qeb::ItemType> bare = Vesk::Qeb::Unit2Type(*Composite(Prop("ID", Str(u"disk"))), Factory());
  EXPECT_EQ(bare->ID, "disk");
  EXPECT_TRUE(bare->ParentTypes.empty());
  EXPECT_EQ(bare->Extensions, nullptr);
}

TEST(ItemType, UnreadableUnitsFailWithTheReason) {
  struct Case {
    const char* name;
    // A maker instead of a finished unit, so that each unit is built under the trace that names
    // its case.
    UnitPtr (*unit)();
    uint32_t reason;
  };
  // "ID" is the one property whose absence is an error here. A number in place of a text fails
  // with another reason, whether it is the ID or an element of the parent types, and a unit that
  // is no composite fails with that same reason.
  const Case cases[] = {
      {"no ID", [] { return Composite(Prop("ParentTypes", Array())); }, 0xfa000d},
      {"a number as ID", [] { return Composite(Prop("ID", DWord(1))); }, 0xfa000a},
      {"a number among parent types", [] { return Composite(Prop("ID", Str(u"x")), Prop("ParentTypes", Array(DWord(1)))); },
       0xfa000a},
      {"not a composite", [] { return Str(u"x"); }, 0xfa000a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = c.unit();
    // Caught by hand so that the nested reason can be checked as well as the outer code and text,
    // which are the same for every case.
    try {
      Vesk::Qeb::Unit2Type(*unit, Factory());
      ADD_FAILURE() << "no throw";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, TestSupport::HasCode(0x14B000Bu));
      EXPECT_THAT(e, TestSupport::TextIs("The item cannot be read from the unit."));
      EXPECT_THAT(e.GetReason(), TestSupport::HasCode(c.reason));
    }
  }
}

}  // namespace
