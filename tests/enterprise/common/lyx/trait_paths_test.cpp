// Tests of the enumeration of the paths of units carrying a trait.
#include "enterprise/common/lyx/trait_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

std::vector<std::string> Collect(const Lyx::View::Unit& root, bool include_traits) {
  // The list starts with an entry so that each expected result also shows that paths are appended
  // and earlier content is kept.
  std::vector<Common::String> paths = {u"kept"};
  Lyx::Util::CollectTraitPaths(root, "Mark", paths, include_traits);
  std::vector<std::string> texts;
  for (const Common::String& path : paths) texts.push_back(ConvertToUtf8(path));
  return texts;
}

// Array elements appear in a path by zero-based index, so the marked second element of b is
// ".b.1". The unmarked x and b itself are left out.
TEST(TraitPaths, ReportsCompositesAndArrayElementsInPreOrder) {
  // {a: composite marked, b: [x, y marked]}
  const UnitPtr root = Composite(Prop("a", WithTrait(Composite(), "Mark", Nil())),
                                 Prop("b", Array(Str(u"x"), WithTrait(Str(u"y"), "Mark", Nil()))));
  EXPECT_EQ(Collect(*root, false), (std::vector<std::string>{"kept", ".a", ".b.1"}));
}

// A dot in a name is written as "&d;" and a caret as "&r;", so they cannot be mistaken for path
// separators: "p.q" becomes ".p&d;q". The search goes on below a marked unit. "list" comes before
// "r^s" although it was added later, as properties are visited by name.
TEST(TraitPaths, DescendsBelowReportedUnitsAndEscapesNames) {
  const UnitPtr root = WithTrait(
      Composite(Prop("p.q", WithTrait(Composite(Prop("r^s", WithTrait(DWord(1), "Mark", Nil())),
                                                Prop("list", Array(Nil(), Array(WithTrait(Nil(), "Mark", Nil()))))),
                                      "Mark", Nil()))),
      "Mark", Nil());
  // The root itself is not reported.
  EXPECT_EQ(Collect(*root, false), (std::vector<std::string>{"kept", ".p&d;q", ".p&d;q.list.1.0", ".p&d;q.r&r;s"}));
}

// A trait value's path is its owner's path, a caret and the escaped trait name: "t.u" on a gives
// ".a^t&d;u". "Other" is searched too but carries no mark.
TEST(TraitPaths, SearchesTraitValuesOnlyWhenAsked) {
  const UnitPtr root = Composite(
      Prop("a", WithTrait(WithTrait(DWord(1), "t.u", WithTrait(Nil(), "Mark", Nil())), "Other", Composite())));
  EXPECT_EQ(Collect(*root, false), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(Collect(*root, true), (std::vector<std::string>{"kept", ".a^t&d;u"}));
}

TEST(TraitPaths, TheConsumerStopsTheEnumeration) {
  class FirstTwo final : public Lyx::Util::PathConsumer {
   public:
    bool Consume(const Common::String& path) override {
      paths.push_back(ConvertToUtf8(path));
      // True ends the whole enumeration, not just the current branch. The paths ".0" and ".0.in"
      // arrive first because a unit is reported before its children, and the marked elements 1 and
      // 2 are never delivered.
      return paths.size() == 2;
    }
    std::vector<std::string> paths;
  } consumer;
  const UnitPtr root = Array(WithTrait(Composite(Prop("in", WithTrait(Nil(), "Mark", Nil()))), "Mark", Nil()),
                             WithTrait(Nil(), "Mark", Nil()), WithTrait(Nil(), "Mark", Nil()));
  Lyx::Util::EnumerateTraitPaths(*root, "Mark", consumer, true);
  EXPECT_EQ(consumer.paths, (std::vector<std::string>{".0", ".0.in"}));
}

// The marked scalar is the root, which is not reported. Its trait value is searched as well, but
// that Nil has no mark, so nothing is added.
TEST(TraitPaths, ScalarsHaveNoChildren) {
  EXPECT_EQ(Collect(*WithTrait(Str(u"s"), "Mark", Nil()), true), (std::vector<std::string>{"kept"}));
}

}  // namespace
