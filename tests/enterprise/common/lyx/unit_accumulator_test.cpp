#include "enterprise/common/lyx/unit_accumulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using Lyx::Util::UnitAccumulator;
using Lyx::Util::UnitBuilder;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

std::string Printed(const Lyx::View::Unit* unit) {
  return unit == nullptr ? std::string("(no unit)") : ConvertToUtf8(Lyx::Util::ToString(*unit));
}

void ExpectUnit(const UnitPtr& actual, const UnitPtr& expected) {
  if (expected == nullptr) {
    EXPECT_EQ(actual, nullptr) << Printed(actual.get());
    return;
  }
  ASSERT_NE(actual, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*actual, *expected)) << "built:\n"
                                                         << Printed(actual.get()) << "expected:\n"
                                                         << Printed(expected.get());
}

struct BuildCase {
  const char* label;
  std::function<void(UnitBuilder&)> calls;
  std::function<UnitPtr()> expected;  // null for no unit
};

const BuildCase kNewTreeCases[] = {
    {"nothing built", [](UnitBuilder&) {}, [] { return UnitPtr(); }},
    {"one string",
     [](UnitBuilder& b) {
       b.String(u"a");
       b.End();
     },
     [] { return Str(u"a"); }},
    {"a second value for a root holding a value is ignored",
     [](UnitBuilder& b) {
       b.String(u"a");
       b.String(u"b");
       b.End();
     },
     [] { return Str(u"a"); }},
    {"a nil root is replaced",
     [](UnitBuilder& b) {
       b.Nil();
       b.String(u"b");
       b.End();
     },
     [] { return Str(u"b"); }},
    {"one End too many discards the result",
     [](UnitBuilder& b) {
       b.String(u"a");
       b.End();
       b.End();
     },
     [] { return UnitPtr(); }},
    {"array of two elements",
     [](UnitBuilder& b) {
       b.BeginArray();
       b.DWord(1);
       b.End();
       b.DWord(2);
       b.End();
       b.End();
     },
     [] { return Array(DWord(1), DWord(2)); }},
    {"a value inside an unclosed element is dropped with it",
     [](UnitBuilder& b) {
       b.BeginArray();
       b.DWord(1);
       b.DWord(2);
       b.End();
       b.End();
       b.End();
     },
     [] { return Array(DWord(1)); }},
    {"worked example: property and trait",
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.String(u"x");
       b.End();
       b.Trait("t");
       b.Nil();
       b.End();
       b.End();
     },
     [] { return WithTrait(Composite(Prop("a", Str(u"x"))), "t", Nil()); }},
    {"a property announced twice is assigned in place",
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.String(u"x");
       b.End();
       b.Property("a");
       b.String(u"y");
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", Str(u"y"))); }},
    {"traits after the elements belong to the array, a trait before a property's End to its value",
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("list");
       b.BeginArray();
       b.Byte(1);
       b.Trait("inner");
       b.Bool(true);
       b.End();
       b.End();
       b.Trait("outer");
       b.Nil();
       b.End();
       b.End();
       b.End();
     },
     [] { return Composite(Prop("list", WithTrait(Array(WithTrait(Byte(1), "inner", Bool(true))), "outer", Nil()))); }},
    {"a trait value with a trait of its own",
     [](UnitBuilder& b) {
       b.SWord(-3);
       b.Trait("Is");
       b.String(u"X");
       b.Trait("Nil");
       b.Nil();
       b.End();
       b.End();
       b.End();
     },
     [] { return WithTrait(SWord(-3), "Is", WithTrait(Str(u"X"), "Nil", Nil())); }},
    {"every kind as a property",
     [](UnitBuilder& b) {
       b.BeginComposite();
       const auto property = [&](const char* name, const std::function<void()>& value) {
         b.Property(Lyx::StaticName::Owning(name));
         value();
         b.End();
       };
       property("k00", [&] { b.Nil(); });
       property("k01", [&] { b.Bool(true); });
       property("k02", [&] { b.Byte(200); });
       property("k03", [&] { b.SByte(-100); });
       property("k04", [&] { b.Word(60000); });
       property("k05", [&] { b.SWord(-30000); });
       property("k06", [&] { b.DWord(4000000000u); });
       property("k07", [&] { b.SDWord(-2000000000); });
       property("k08", [&] { b.QWord(18000000000000000000ull); });
       property("k09", [&] { b.SQWord(-9000000000000000000ll); });
       property("k10", [&] { b.Double(0.25); });
       property("k11", [&] { b.Blob({0, 255}); });
       property("k12", [&] { b.Guid(GuidOf({9, 8, 7})); });
       property("k13", [&] { b.String(u"s"); });
       property("k14", [&] { b.Error(Common::Error(0x77, u"bad", Common::ErrorLocation{1, "f", "g", 2})); });
       property("k15", [&] { b.BeginArray(); });
       property("k16", [&] { b.BeginComposite(); });
       b.End();
     },
     [] {
       return Composite(Prop("k00", Nil()), Prop("k01", Bool(true)), Prop("k02", Byte(200)), Prop("k03", SByte(-100)),
                        Prop("k04", Word(60000)), Prop("k05", SWord(-30000)), Prop("k06", DWord(4000000000u)),
                        Prop("k07", SDWord(-2000000000)), Prop("k08", QWord(18000000000000000000ull)),
                        Prop("k09", SQWord(-9000000000000000000ll)), Prop("k10", Double(0.25)),
                        Prop("k11", Blob({0, 255})), Prop("k12", Guid(GuidOf({9, 8, 7}))), Prop("k13", Str(u"s")),
                        Prop("k14", Err(Common::Error(0x77, u"bad", Common::ErrorLocation{1, "f", "g", 2}))),
                        Prop("k15", Array()), Prop("k16", Composite()));
     }},
    {"a property without a value is dropped",
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.End();
       b.End();
     },
     [] { return Composite(); }},
    {"a nil property value is replaced by the next value",
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.Nil();
       b.QWord(5);
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", QWord(5))); }},
};

TEST(UnitAccumulator, BuildsNewTrees) {
  for (const BuildCase& c : kNewTreeCases) {
    SCOPED_TRACE(c.label);
    UnitAccumulator accumulator(Factory());
    c.calls(accumulator);
    ExpectUnit(accumulator.Result(), c.expected());
  }
}

TEST(UnitAccumulator, ResultIsTakenOnceAndTheNextRootFollows) {
  UnitAccumulator accumulator(Factory());
  accumulator.String(u"a");
  accumulator.End();
  ExpectUnit(accumulator.Result(), Str(u"a"));
  EXPECT_EQ(accumulator.Result(), nullptr);
  accumulator.DWord(2);
  accumulator.End();
  accumulator.DWord(3);
  accumulator.End();
  // The second root replaced the first, which nobody took.
  ExpectUnit(accumulator.Result(), DWord(3));
  EXPECT_EQ(accumulator.Depth(), 1u);
}

struct OverlayCase {
  const char* label;
  std::function<UnitPtr()> base;
  std::function<void(UnitBuilder&)> calls;
  std::function<UnitPtr()> expected;
};

const OverlayCase kOverlayCases[] = {
    {"composite: existing property assigned, missing one added, BeginComposite ignored",
     [] { return Composite(Prop("a", DWord(1)), Prop("b", Str(u"s"))); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.DWord(2);
       b.End();
       b.Property("c");
       b.Bool(true);
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", DWord(2)), Prop("b", Str(u"s")), Prop("c", Bool(true))); }},
    {"array: elements overwritten in order, then appended", [] { return Array(DWord(1), DWord(2)); },
     [](UnitBuilder& b) {
       b.BeginArray();
       b.DWord(7);
       b.End();
       b.DWord(8);
       b.End();
       b.DWord(9);
       b.End();
       b.End();
     },
     [] { return Array(DWord(7), DWord(8), DWord(9)); }},
    {"array: an overlay never shortens", [] { return Array(DWord(1), DWord(2)); },
     [](UnitBuilder& b) {
       b.BeginArray();
       b.DWord(7);
       b.End();
       b.End();
     },
     [] { return Array(DWord(7), DWord(2)); }},
    {"array of arrays: only the root's own BeginArray is absorbed", [] { return Array(Array(DWord(1))); },
     [](UnitBuilder& b) {
       b.BeginArray();
       b.BeginArray();
       b.DWord(2);
       b.End();
       b.End();
       b.End();
     },
     [] { return Array(Array(DWord(1), DWord(2))); }},
    {"existing array property overwritten element by element",
     [] { return Composite(Prop("a", Array(DWord(1), DWord(2)))); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.BeginArray();
       b.DWord(5);
       b.End();
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", Array(DWord(5), DWord(2)))); }},
    {"existing nil property replaced by a value", [] { return Composite(Prop("a", WithTrait(Nil(), "Nil", Nil()))); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.String(u"x");
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", Str(u"x"))); }},
    {"existing nil property replaced by an array", [] { return Composite(Prop("a", Nil())); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.BeginArray();
       b.DWord(1);
       b.End();
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", Array(DWord(1)))); }},
    {"elements announced for an existing value of another kind are dropped",
     [] { return Composite(Prop("a", Str(u"s"))); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.BeginArray();
       b.DWord(1);
       b.End();
       b.End();
       b.End();
     },
     [] { return Composite(Prop("a", Str(u"s"))); }},
    {"nested composites are laid over, traits added",
     [] { return Composite(Prop("inner", Composite(Prop("x", Word(1)), Prop("y", Word(2))))); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("inner");
       b.BeginComposite();
       b.Property("y");
       b.Word(3);
       b.End();
       b.Trait("Is");
       b.String(u"T");
       b.End();
       b.End();
       b.End();
     },
     [] {
       return Composite(Prop("inner", WithTrait(Composite(Prop("x", Word(1)), Prop("y", Word(3))), "Is", Str(u"T"))));
     }},
    {"a scalar base keeps its value", [] { return Str(u"a"); },
     [](UnitBuilder& b) {
       b.String(u"b");
       b.End();
     },
     [] { return Str(u"a"); }},
    {"no base", [] { return UnitPtr(); },
     [](UnitBuilder& b) {
       b.String(u"b");
       b.End();
     },
     [] { return Str(u"b"); }},
};

TEST(UnitAccumulator, LaysValuesOverABase) {
  for (const OverlayCase& c : kOverlayCases) {
    SCOPED_TRACE(c.label);
    UnitAccumulator accumulator(c.base(), Factory());
    c.calls(accumulator);
    ExpectUnit(accumulator.Result(), c.expected());
  }
}

TEST(UnitAccumulator, TakesTheBaseOver) {
  UnitPtr base = Composite();
  const Lyx::View::Unit* address = base.get();
  UnitAccumulator accumulator(std::move(base), Factory());
  EXPECT_EQ(base, nullptr);
  accumulator.End();
  EXPECT_EQ(accumulator.Result().get(), address);
}

struct RefusalCase {
  const char* label;
  std::function<UnitPtr()> base;
  std::function<void(UnitBuilder&)> calls;
  uint32_t code;
};

const RefusalCase kRefusalCases[] = {
    {"a dword for an existing string property", [] { return UnitPtr(); },
     [](UnitBuilder& b) {
       b.BeginComposite();
       b.Property("a");
       b.String(u"x");
       b.End();
       b.Property("a");
       b.DWord(1);
     },
     Lyx::kErrorAssignKindMismatch},
    {"a dword for an existing string element", [] { return Array(Str(u"s")); },
     [](UnitBuilder& b) {
       b.BeginArray();
       b.DWord(1);
     },
     Lyx::kErrorAssignKindMismatch},
    {"a property of a unit that is not a composite", [] { return UnitPtr(); },
     [](UnitBuilder& b) {
       b.String(u"x");
       b.Property("a");
     },
     Lyx::kErrorTypeMismatch},
};

TEST(UnitAccumulator, ErrorsOfAssignmentAndLookupPassThrough) {
  for (const RefusalCase& c : kRefusalCases) {
    SCOPED_TRACE(c.label);
    auto accumulator = std::make_unique<UnitAccumulator>(c.base(), Factory());
    const Common::Error error = ExpectThrows<Common::Error>([&] { c.calls(*accumulator); });
    EXPECT_THAT(error, HasCode(c.code));
    accumulator.reset();  // releases every frame's unit (checked under ASan)
  }
}

// The in-memory factory, failing with a Common::Error at the `fail_at`-th unit it makes.
class FailingFactory final : public Lyx::Construction::UnitFactory {
 public:
  explicit FailingFactory(int fail_at) : fail_at_(fail_at) {}

  UnitPtr CreateNil() const override { return Made(Factory().CreateNil()); }
  UnitPtr CreateBoolean(bool v) const override { return Made(Factory().CreateBoolean(v)); }
  UnitPtr CreateByte(unsigned char v) const override { return Made(Factory().CreateByte(v)); }
  UnitPtr CreateSByte(signed char v) const override { return Made(Factory().CreateSByte(v)); }
  UnitPtr CreateWord(unsigned short v) const override { return Made(Factory().CreateWord(v)); }
  UnitPtr CreateSWord(short v) const override { return Made(Factory().CreateSWord(v)); }
  UnitPtr CreateDWord(unsigned int v) const override { return Made(Factory().CreateDWord(v)); }
  UnitPtr CreateSDWord(int v) const override { return Made(Factory().CreateSDWord(v)); }
  UnitPtr CreateQWord(unsigned long long v) const override { return Made(Factory().CreateQWord(v)); }
  UnitPtr CreateSQWord(long long v) const override { return Made(Factory().CreateSQWord(v)); }
  UnitPtr CreateDouble(double v) const override { return Made(Factory().CreateDouble(v)); }
  UnitPtr CreateBlob(const Lyx::ByteArray& v) const override { return Made(Factory().CreateBlob(v)); }
  UnitPtr CreateGuid(const Common::Guid& v) const override { return Made(Factory().CreateGuid(v)); }
  UnitPtr CreateString(const Common::String& v) const override { return Made(Factory().CreateString(v)); }
  UnitPtr CreateError(const Common::Error& v) const override { return Made(Factory().CreateError(v)); }
  UnitPtr CreateArray() const override { return Made(Factory().CreateArray()); }
  UnitPtr CreateComposite() const override { return Made(Factory().CreateComposite()); }
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name, UnitPtr value) const override {
    return Factory().CreateTrait(name, std::move(value));
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(const Lyx::StaticName& name,
                                                              UnitPtr value) const override {
    return Factory().CreateProperty(name, std::move(value));
  }

 private:
  UnitPtr Made(UnitPtr unit) const {
    if (++made_ == fail_at_) throw Common::Error(0xfff2, Common::ErrorLocation{});
    return unit;
  }

  int fail_at_;
  mutable int made_ = 0;
};

TEST(UnitAccumulator, AFactoryFailureAtAnyUnitPassesThroughAndLeaksNothing) {
  const auto build = [](UnitBuilder& b) {
    b.BeginComposite();
    b.Property("list");
    b.BeginArray();
    b.String(u"a");
    b.Trait("Nil");
    b.Nil();
    b.End();
    b.End();
    b.End();
    b.Trait("Is");
    b.String(u"T");
    b.End();
    b.End();
  };
  const UnitPtr expected =
      WithTrait(Composite(Prop("list", Array(WithTrait(Str(u"a"), "Nil", Nil())))), "Is", Str(u"T"));
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    const FailingFactory factory(fail_at);
    UnitAccumulator accumulator(factory);
    try {
      build(accumulator);
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0xfff2u));
      continue;
    }
    ExpectUnit(accumulator.Result(), expected);
    EXPECT_EQ(fail_at, 6) << "the tree has five units";
    break;
  }
}

}  // namespace
