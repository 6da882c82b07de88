#include "enterprise/common/lyx/unit_builder_ref.h"

#include <gtest/gtest.h>

#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;
using Lyx::Util::MakeUnitBuilder;

// Units of the in-memory factory, each wrapped so that the factory counts the units it made
// and the ones deleted again.
class LiveCountingFactory final : public Lyx::Construction::UnitFactory {
 public:
  mutable int made = 0;
  mutable int deleted = 0;

  UnitPtr CreateNil() const override { return Wrap(inner_.CreateNil()); }
  UnitPtr CreateBoolean(bool v) const override { return Wrap(inner_.CreateBoolean(v)); }
  UnitPtr CreateByte(unsigned char v) const override { return Wrap(inner_.CreateByte(v)); }
  UnitPtr CreateSByte(signed char v) const override { return Wrap(inner_.CreateSByte(v)); }
  UnitPtr CreateWord(unsigned short v) const override { return Wrap(inner_.CreateWord(v)); }
  UnitPtr CreateSWord(short v) const override { return Wrap(inner_.CreateSWord(v)); }
  UnitPtr CreateDWord(unsigned int v) const override { return Wrap(inner_.CreateDWord(v)); }
  UnitPtr CreateSDWord(int v) const override { return Wrap(inner_.CreateSDWord(v)); }
  UnitPtr CreateQWord(unsigned long long v) const override { return Wrap(inner_.CreateQWord(v)); }
  UnitPtr CreateSQWord(long long v) const override { return Wrap(inner_.CreateSQWord(v)); }
  UnitPtr CreateDouble(double v) const override { return Wrap(inner_.CreateDouble(v)); }
  UnitPtr CreateBlob(const Lyx::ByteArray& v) const override { return Wrap(inner_.CreateBlob(v)); }
  UnitPtr CreateGuid(const Common::Guid& v) const override { return Wrap(inner_.CreateGuid(v)); }
  UnitPtr CreateString(const Common::String& v) const override { return Wrap(inner_.CreateString(v)); }
  UnitPtr CreateError(const Common::Error& v) const override { return Wrap(inner_.CreateError(v)); }
  UnitPtr CreateArray() const override { return Wrap(inner_.CreateArray()); }
  UnitPtr CreateComposite() const override { return Wrap(inner_.CreateComposite()); }
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name, UnitPtr v) const override {
    return inner_.CreateTrait(name, std::move(v));
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(const Lyx::StaticName& name, UnitPtr v) const override {
    return inner_.CreateProperty(name, std::move(v));
  }

 private:
  class Counted final : public Lyx::Construction::Unit {
   public:
    Counted(UnitPtr inner, int& deleted) : inner_(std::move(inner)), deleted_(deleted) {}
    ~Counted() override { ++deleted_; }
    void Accept(Lyx::View::UnitReader& reader) const override { std::as_const(*inner_).Accept(reader); }
    void Accept(Lyx::Modification::UnitWriter& writer) override { inner_->Accept(writer); }
    void Accept(Lyx::Construction::UnitBuilder& builder) override { inner_->Accept(builder); }
    const Lyx::View::Traits& GetTraits() const override { return std::as_const(*inner_).GetTraits(); }
    Lyx::Construction::Traits& GetTraits() override { return inner_->GetTraits(); }

   private:
    UnitPtr inner_;
    int& deleted_;
  };

  UnitPtr Wrap(UnitPtr inner) const {
    ++made;
    return std::make_unique<Counted>(std::move(inner), deleted);
  }

  Lyx::Construction::InMemoryUnitFactory inner_;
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
