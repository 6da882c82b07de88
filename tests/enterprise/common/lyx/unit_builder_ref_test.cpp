#include "enterprise/common/lyx/unit_builder_ref.h"

#include <gtest/gtest.h>

#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/wrapping_factory.h"

namespace {

using namespace LyxTest;
using Lyx::Util::MakeUnitBuilder;

// Units of the in-memory factory, each wrapped so that the factory counts the units it made
// and the ones deleted again.
class LiveCountingFactory final : public WrappingUnitFactory {
 public:
  mutable int made = 0;
  mutable int deleted = 0;

 private:
  class Counted final : public ForwardingUnit {
   public:
    Counted(UnitPtr inner, int& deleted) : ForwardingUnit(std::move(inner)), deleted_(deleted) {}
    ~Counted() override { ++deleted_; }

   private:
    int& deleted_;
  };

  UnitPtr Wrap(UnitPtr inner) const override {
    ++made;
    return std::make_unique<Counted>(std::move(inner), deleted);
  }
};

TEST(UnitBuilderRef, BuildsInOneChain) {
  const UnitPtr unit = MakeUnitBuilder(Factory()).BeginComposite().Property("a").DWord(5).End().End().Result();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Composite(Prop("a", DWord(5)))));
}

TEST(UnitBuilderRef, DeclarationShapesOfDataObjects) {
  const UnitPtr marked_nil = WithTrait(Nil(), "Nil", Nil());
  const UnitPtr unit = MakeUnitBuilder(Factory())
                           .BeginComposite()
                           .Trait("Is")
                           .String(u"Thing")
                           .End()
                           .Property("name")
                           .String()
                           .Trait("Nil")
                           .Nil()
                           .End()
                           .End()
                           .Property("list")
                           .BeginArray()
                           .Trait("Nil")
                           .Nil()
                           .End()
                           .End()
                           .Property("copy")
                           .Append(*marked_nil)
                           .Trait("Extra")
                           .Bool(true)
                           .End()
                           .End()
                           .End()
                           .Result();
  const UnitPtr expected = WithTrait(
      Composite(Prop("name", WithTrait(Str(u""), "Nil", Nil())), Prop("list", WithTrait(Array(), "Nil", Nil())),
                Prop("copy", WithTrait(WithTrait(Nil(), "Nil", Nil()), "Extra", Bool(true)))),
      "Is", Str(u"Thing"));
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *expected));
  // The appended unit itself got no trait.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*marked_nil, *WithTrait(Nil(), "Nil", Nil())));
}

TEST(UnitBuilderRef, AppendOnANewBuilderGivesACopy) {
  const UnitPtr source = WithTrait(Array(Str(u"a"), Composite(Prop("p", Guid(GuidOf({7}))))), "Is", Str(u"X"));
  const UnitPtr copy = MakeUnitBuilder(Factory()).Append(*source).End().Result();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), source.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *source));
}

TEST(UnitBuilderRef, CopiesShareOneBuilder) {
  const Lyx::Util::UnitBuilderRef first = MakeUnitBuilder(Factory());
  const Lyx::Util::UnitBuilderRef second = first;
  first.BeginArray();
  second.Word(1).End();
  first.Word(2).End();
  second.End();
  const UnitPtr unit = first.Result();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Array(Word(1), Word(2))));
  EXPECT_EQ(second.Result(), nullptr) << "the result was taken through the other handle";
  EXPECT_EQ(&second.GetUnitFactory(), &Factory());
}

TEST(UnitBuilderRef, StringWithoutTextIsAnEmptyStringNotNil) {
  const UnitPtr unit = MakeUnitBuilder(Factory()).String().End().Result();
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Str(u"")));
}

TEST(UnitBuilderRef, TheUnfinishedUnitGoesWithTheLastHandle) {
  const LiveCountingFactory factory;
  {
    const Lyx::Util::UnitBuilderRef first = MakeUnitBuilder(factory);
    first.BeginComposite().Property("a").BeginArray().String(u"x");
    const Lyx::Util::UnitBuilderRef second = first;
    { const Lyx::Util::UnitBuilderRef dropped = first; }
    EXPECT_EQ(factory.deleted, 0) << "handles are left";
  }
  // The composite, the array and the string.
  EXPECT_EQ(factory.made, 3);
  EXPECT_EQ(factory.deleted, 3);
}

}  // namespace
