// The "Is" and "ValueIn" constraints of match patterns.
#include "enterprise/common/lyx/pattern_constraints.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

void ExpectTree(const Lyx::Unit& handle, const UnitPtr& expected) {
  ASSERT_TRUE(handle.Exists());
  const Lyx::View::Unit& actual = handle.AsConstUnit().GetUnit();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, *expected))
      << "tree:\n" << ConvertToUtf8(Lyx::Util::ToString(actual)) << "expected:\n"
      << ConvertToUtf8(Lyx::Util::ToString(*expected));
}

TEST(IsConstraint, MakesAnEmptyCompositeWhereThereIsNoUnit) {
  Lyx::Unit pattern;
  pattern.ApplyConstraint(MakeIsConstraint(u"Vum::History::Plain::Activity"));
  ExpectTree(pattern, WithTrait(Composite(), "Is", Str(u"Vum::History::Plain::Activity")));

  Lyx::Unit nested(Lyx::kNewCompositeRoot);
  nested["Owner"].ApplyConstraint(MakeIsConstraint("Ma\xC3\xAEtre"));
  ExpectTree(nested, Composite(Prop("Owner", WithTrait(Composite(), "Is", Str(u"Ma\u00EEtre")))));
}

TEST(IsConstraint, KeepsTheUnitThereAndAddsEachClassOnce) {
  Lyx::Unit pattern(Composite(Prop("a", DWord(1))));
  pattern.ApplyConstraint(MakeIsConstraint(u"A"));
  pattern.ApplyConstraint(MakeIsConstraint(u"B"));
  pattern.ApplyConstraint(MakeIsConstraint(u"A"));
  ExpectTree(pattern, WithTrait(WithTrait(Composite(Prop("a", DWord(1))), "Is", Str(u"A")), "Is", Str(u"B")));
  EXPECT_TRUE(Lyx::MatchUnit(*WithTrait(WithTrait(Composite(Prop("a", DWord(1)), Prop("b", Nil())), "Is", Str(u"B")),
                                        "Is", Str(u"A")),
                             pattern.AsConstUnit().GetUnit()));
  EXPECT_FALSE(Lyx::MatchUnit(*WithTrait(Composite(Prop("a", DWord(1))), "Is", Str(u"A")),
                              pattern.AsConstUnit().GetUnit()));
}

TEST(IsConstraint, KeepsItsOwnCopyOfTheName) {
  Common::String name = u"Vesk::Qeb::Item";
  std::unique_ptr<Lyx::Detail::IsConstraint> constraint = MakeIsConstraint(name);
  name = u"changed";
  EXPECT_EQ(constraint->GetValue(), u"Vesk::Qeb::Item");
  EXPECT_EQ(constraint->GetPatternName(), Lyx::StaticName("Is"));
  EXPECT_EQ(MakeIsConstraint(static_cast<const char*>(nullptr))->GetValue(), u"");
}

TEST(ValueInConstraint, ReplacesTheUnitByDWordZeroWithTheMembersAscending) {
  Lyx::Unit pattern(Composite(Prop("State", WithTrait(Str(u"old"), "Keep", Nil()))));
  pattern["State"].ApplyConstraint(std::make_unique<Lyx::Detail::ValueInConstraint<uint32_t>>(std::set<uint32_t>{4, 0, 2}));
  ExpectTree(pattern, Composite(Prop("State", WithTrait(DWord(0), "ValueIn", Array(DWord(0), DWord(2), DWord(4))))));
  const Lyx::View::Unit& tree = pattern.AsConstUnit().GetUnit();
  EXPECT_TRUE(Lyx::MatchUnit(*Composite(Prop("State", DWord(2))), tree));
  EXPECT_FALSE(Lyx::MatchUnit(*Composite(Prop("State", DWord(3))), tree));

  Lyx::Unit empty;
  empty["State"].ApplyConstraint(std::make_unique<Lyx::Detail::ValueInConstraint<uint32_t>>(std::set<uint32_t>{}));
  ExpectTree(empty, Composite(Prop("State", WithTrait(DWord(0), "ValueIn", Array()))));
}

TEST(TextValueInConstraint, KeepsEachTextOnceInCodeUnitOrder) {
  struct Case {
    const char* name;
    std::vector<Common::String> texts;
    std::vector<Common::String> members;
  };
  const Case cases[] = {
      {"repeated", {u"b", u"a", u"b"}, {u"a", u"b"}},
      {"empty list", {}, {}},
      // A surrogate pair (0xD83D...) sorts before U+FF01 by code units, after it by code points.
      {"code units, prefix first",
       {u"\uFF01", u"ab", u"\U0001F600", u"a", u"B", u""},
       {u"", u"B", u"a", u"ab", u"\U0001F600", u"\uFF01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lyx::Unit pattern(Lyx::kNewCompositeRoot);
    pattern["Class"].ApplyConstraint(Lyx::MakeValueInConstraint(c.texts));
    UnitPtr members = Array();
    for (const Common::String& member : c.members) Lyx::AppendArrayElement(*members, Str(member));
    ExpectTree(pattern, Composite(Prop("Class", WithTrait(Str(u""), "ValueIn", std::move(members)))));
  }
}

TEST(TextValueInConstraint, ReplacesTheUnitAndItsTraitsAndMatchesOnlyMembers) {
  Lyx::Unit pattern(Composite(Prop("ClusterTypeID", WithTrait(WithTrait(Str(u"old"), "Keep", Nil()), "ValueIn",
                                                             Array(Str(u"stale"))))));
  std::vector<Common::String> texts{u"Hyper-V", u"Failover"};
  std::unique_ptr<Lyx::Detail::ValueConstraint> constraint = Lyx::MakeValueInConstraint(texts);
  texts.clear();
  EXPECT_EQ(constraint->GetPatternName(), Lyx::StaticName("ValueIn"));
  pattern["ClusterTypeID"].ApplyConstraint(std::move(constraint));
  ExpectTree(pattern, Composite(Prop("ClusterTypeID", WithTrait(Str(u""), "ValueIn",
                                                                Array(Str(u"Failover"), Str(u"Hyper-V"))))));
  const Lyx::View::Unit& tree = pattern.AsConstUnit().GetUnit();
  EXPECT_TRUE(Lyx::MatchUnit(*Composite(Prop("ClusterTypeID", Str(u"Hyper-V"))), tree));
  EXPECT_FALSE(Lyx::MatchUnit(*Composite(Prop("ClusterTypeID", Str(u"hyper-v"))), tree));
  EXPECT_FALSE(Lyx::MatchUnit(*Composite(Prop("ClusterTypeID", Str(u""))), tree));
}

}  // namespace
