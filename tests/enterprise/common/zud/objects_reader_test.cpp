// The report reader that keeps a copy of each reported object.
#include "enterprise/common/zud/objects_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

TEST(ObjectsReader, KeepsACopyOfEachObjectInReportOrder) {
  const UnitPtr first = WithTrait(Composite(Prop("ID", DWord(1)), Prop("Name", Str(u"one"))), "Is", Str(u"Thing"));
  const UnitPtr second = Composite(Prop("ID", DWord(2)), Prop("Items", Array(DWord(3), Str(u"x"))));
  std::vector<Lyx::Unit> objects;
  Zud::ObjectsReader reader(&Factory(), objects);
  reader.ReadObject(*first);
  reader.ReadObject(*second);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(objects[0].GetUnit(), *first));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(objects[1].GetUnit(), *second));
  // Copies, valid after the reported objects are gone.
  EXPECT_NE(&objects[0].GetUnit(), static_cast<const Lyx::View::Unit*>(first.get()));
}

TEST(ObjectsReader, WithoutAFactoryNothingIsKept) {
  std::vector<Lyx::Unit> objects;
  Zud::ObjectsReader reader(nullptr, objects);
  const UnitPtr object = Composite(Prop("ID", DWord(1)));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { reader.ReadObject(*object); }), HasCode(0xfa0001u));
  EXPECT_TRUE(objects.empty());
}

}  // namespace
