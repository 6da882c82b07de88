/*
 * Checks which unit inside an object is taken as its key. The search goes level by level from the
 * object down, takes the first marked unit of the shallowest level and returns a reference into
 * the object. The tests therefore compare addresses: a path of steps leads to the expected unit,
 * and the result must be that very unit. An object without a key must give a specific error, and a
 * very deep object must work on a small stack.
 */
#include "enterprise/common/zud/get_object_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Marks the unit with a trait whose value is Nil, which makes the unit itself the key. Where the
// trait carries a composite or a string, as in some cases below, that value is the key instead.
UnitPtr Key(UnitPtr unit) { return WithTrait(std::move(unit), "PrimaryKey", Nil()); }

// The unit at `path`: property names, "#0" the first array element, "@" the value of the first
// "PrimaryKey" trait.
const Lyx::View::Unit* Follow(const Lyx::View::Unit& root, const std::vector<std::string>& path) {
  // Starts at the root, so an empty path names the object itself.
  const Lyx::View::Unit* unit = &root;
  for (const std::string& step : path) {
    if (step == "#0") {
      unit = Lyx::GetArrayElement(*unit, 0);
    } else if (step == "@") {
      struct First final : Lyx::ItemProcessor<const Lyx::View::Trait> {
        bool Process(const Lyx::View::Trait& trait) override {
          value = &trait.GetValue();
          return true;
        }
        const Lyx::View::Unit* value = nullptr;
      } first;
      // The value stays null if the unit has no such trait. A path may therefore go on after "@"
      // only where the case has put the trait there.
      unit->GetTraits().ForEachNamed("PrimaryKey", first);
      unit = first.value;
    } else {
      unit = &Lyx::Util::GetProperty(*unit, Lyx::StaticName::Owning(step)).GetValue();
    }
  }
  return unit;
}

TEST(GetObjectKey, FindsTheShallowestFirstKeyWithoutCopying) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> object;
    std::vector<std::string> key_path;
  };
  // Two cases settle the order. With B written before A on one level the key is A, so the order is
  // that of the composite's properties, not of the arguments. With a key at A/Deep and one at Z
  // the key is Z, since depth counts before property order.
  const Case cases[] = {
      {"flagged field of a data object",
       [] { return Composite(Prop("ID", Key(DWord(1))), Prop("Name", Str(u"n"))); }, {"ID"}},
      {"the object itself", [] { return Key(Composite(Prop("ID", Key(DWord(1))))); }, {}},
      {"composite value on the object beats a deeper flag",
       [] { return WithTrait(Composite(Prop("ID", Key(DWord(1)))), "PrimaryKey", Composite(Prop("K", DWord(2)))); },
       {"@"}},
      {"string value is taken as it is",
       [] { return Composite(Prop("Inner", WithTrait(DWord(3), "PrimaryKey", Str(u"k")))); }, {"Inner", "@"}},
      {"first of one level in property order",
       [] { return Composite(Prop("B", Key(DWord(2))), Prop("A", Key(DWord(1)))); }, {"A"}},
      {"higher level wins over a deeper one",
       [] {
         return Composite(Prop("A", Composite(Prop("Deep", Key(DWord(1))))), Prop("Z", Key(DWord(2))));
       },
       {"Z"}},
      {"keys below arrays are found",
       [] { return Composite(Prop("List", Array(Composite(Prop("ID", Key(DWord(4))))))); }, {"List", "#0", "ID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must stay alive while the key is used, because the key is a reference into it.
    const UnitPtr object = c.object();
    const Lyx::View::Unit& key = Zud::GetObjectKey(*object);
    // Equal addresses show that nothing was copied; an equal unit elsewhere would fail.
    EXPECT_EQ(&key, Follow(*object, c.key_path));
  }
}

TEST(GetObjectKey, ObjectWithoutKeyThrowsTheNoKeyError) {
  // Neither a trait of another name nor an unmarked array element may pass for a key.
  const UnitPtr object = Composite(Prop("ID", WithTrait(DWord(1), "ForeignKey", Nil())), Prop("N", Array(DWord(1))));
  const auto e = ExpectThrows<Common::Error>([&] { Zud::GetObjectKey(*object); });
  EXPECT_THAT(e, HasCode(0x00fc000au));
  EXPECT_THAT(e, TextIs("The object has no key."));
  EXPECT_STREQ(e.GetLocation().function, "GetObjectKey");
  // The reported source line is part of what is checked, so the error must keep giving 99 even
  // when the code around the throw moves.
  EXPECT_EQ(e.GetLocation().line, 99u);
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
}

// A key at the bottom of a chain deeper than the stack holds frames for.
TEST(GetObjectKey, FindsTheKeyAtTheBottomOfADeepChainOnASmallStack) {
  // The search must not use a stack frame per level: 5000 nested levels would not fit on the small
  // stack.
  const UnitPtr object = NestedChain(5000, Composite(Prop("ID", Key(DWord(9)))));
  OnSmallStack([&] {
    const Lyx::View::Unit& key = Zud::GetObjectKey(*object);
    EXPECT_EQ(DWordOf(key), 9);
  });
}

}  // namespace
