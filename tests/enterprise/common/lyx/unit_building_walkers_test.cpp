#include "enterprise/common/lyx/unit_building_walkers.h"

#include <gtest/gtest.h>

#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/unit_accumulator.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

UnitPtr Sample() {
  UnitPtr kinds = Factory().CreateArray();
  for (uint32_t kind = 0; kind <= 16; ++kind) {
    ArrayOf(*kinds).PushBack(WithTrait(UnitOfKind(kind), "k", UnitOfKind(16 - kind)));
  }
  return WithTrait(Composite(Prop("kinds", std::move(kinds)), Prop("n", WithTrait(Nil(), "Is", Str(u"x")))), "Is",
                   WithTrait(Str(u"T"), "Nil", Nil()));
}

TEST(UnitBuildingWalker, AValueFirstWalkIntoAnAccumulatorGivesADeepCopy) {
  const UnitPtr source = Sample();
  Lyx::Util::UnitAccumulator accumulator(Factory());
  Lyx::Util::UnitBuildingWalker walker(accumulator);
  Lyx::Util::WalkValueFirstGuide guide;
  Lyx::Util::WalkHierarchy(*source, guide, walker);
  const UnitPtr copy = accumulator.Result();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), source.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *source));
}

TEST(UnitBuildingWalker, ExtraBeginUnitEventsChangeNothing) {
  Lyx::Util::UnitAccumulator accumulator(Factory());
  Lyx::Util::UnitBuildingWalker walker(accumulator);
  walker.BeginUnit();
  walker.BeginUnit();
  walker.BeginUnit();
  walker.Composite(*static_cast<const Lyx::View::CompositeValue*>(&CompositeOf(*Composite())));
  walker.Property("a");
  walker.BeginUnit();
  walker.BeginUnit();
  walker.DWord(1);
  walker.End();
  walker.End();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*accumulator.Result(), *Composite(Prop("a", DWord(1)))));
}

TEST(UnitConstructingWalker, DrivesTheHandleAndKeepsTheReturnedOne) {
  const UnitPtr source = Sample();
  Lyx::Util::UnitBuilderRef handle = Lyx::Util::MakeUnitBuilder(Factory());
  const Lyx::Util::UnitBuilderRef original = handle;
  Lyx::Util::UnitConstructingWalker walker(handle);
  Lyx::Util::WalkValueFirstGuide guide;
  Lyx::Util::WalkHierarchy(*source, guide, walker);
  // Every handle shares the one builder, so the original sees the result too.
  const UnitPtr copy = original.Result();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *source));
}

}  // namespace
