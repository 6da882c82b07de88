// Tests of the key marks "PrimaryKey" and "Type".
#include "enterprise/common/lyx/primary_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::TextIs;

// Folds two checks into one int: the size is the number of traits with that name, and the sign
// turns negative once one of them has a value whose type index is not 0. One nil mark gives 1, two
// text traits give -2, and no match gives 0.
int CountTraits(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  struct Count final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait& trait) override {
      ++count;
      nil = nil && Lyx::Util::GetValueTypeIndex(trait.GetValue()) == 0;
      // Returning false keeps the enumeration going, so repeated traits are counted as well; the
      // -2 expected further down depends on it.
      return false;
    }
    int count = 0;
    bool nil = true;
  } count;
  unit.GetTraits().ForEachNamed(name, count);
  return count.nil ? count.count : -count.count;
}

TEST(PrimaryKey, MarksOnce) {
  const Lyx::Unit root(Composite(Prop("id", DWord(1))));
  const Lyx::Unit marked = Lyx::MarkPrimaryKey(root["id"]);
  EXPECT_EQ(ConvertToUtf8(marked.GetPath()), ".id");
  // The returned handle must point into the same root as the one passed in, not into a copy of the
  // tree.
  EXPECT_EQ(marked.GetRootBox(), root.GetRootBox());
  // A second mark has to find the first and add nothing, so the count stays at 1.
  Lyx::MarkPrimaryKey(root["id"]);
  EXPECT_EQ(CountTraits(root["id"].GetUnit(), "PrimaryKey"), 1);
}

TEST(PrimaryKey, MarksTheTypeOncePerType) {
  const Lyx::Unit root(Composite(Prop("id", DWord(1))));
  Lyx::MarkPrimaryKeyOfType(root["id"], "Vum::Activity");
  Lyx::MarkPrimaryKeyOfType(root["id"], "Vum::Activity");
  const Lyx::View::Unit& id = root["id"].AsConstUnit().GetUnit();
  EXPECT_EQ(CountTraits(id, "PrimaryKey"), 1);
  // Negative because the single "Type" trait holds a text, while the key mark above holds a value
  // of type index 0.
  EXPECT_EQ(CountTraits(id, "Type"), -1);
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(id, "Type", u"Vum::Activity"));
  // Another type name adds a second "Type" trait beside the first, so repeats are recognised by
  // value and not by trait name alone.
  Lyx::MarkPrimaryKeyOfType(root["id"], "Other");
  EXPECT_EQ(CountTraits(id, "Type"), -2);
  Lyx::MarkPrimaryKeyOfType(root["id"], Lyx::StaticName());
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(id, "Type", u""));
}

// Two cases are kept apart by their messages: a handle without any root, and a root that has no
// unit at the path. For the typed form the message names "Type", not "PrimaryKey".
TEST(PrimaryKey, RefusesMissingUnitsAddingNothing) {
  const Lyx::Unit empty;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Lyx::MarkPrimaryKey(empty); }),
              TextIs("The trait \"PrimaryKey\" at the path \"\" cannot be reached: the handle has no root unit."));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Lyx::MarkPrimaryKeyOfType(empty, "T"); }),
              TextIs("The trait \"Type\" at the path \"\" cannot be reached: the handle has no root unit."));
  const Lyx::Unit root(Composite());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Lyx::MarkPrimaryKey(root["id"]); }),
              TextIs("The trait \"PrimaryKey\" cannot be reached: no unit exists at the path \".id\"."));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Lyx::MarkPrimaryKeyOfType(root["id"], "T"); }),
              TextIs("The trait \"Type\" cannot be reached: no unit exists at the path \".id\"."));
  EXPECT_FALSE(Lyx::Util::HasTraits(root.GetUnit()));
}

}  // namespace
