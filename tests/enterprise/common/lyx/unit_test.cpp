// The three layers of a unit: each Accept reaches the visitor of its layer with that layer's
// value, and the traits are reached read-only or for change.
#include "enterprise/common/lyx/unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx {
namespace {

// Counts what is added; holds nothing.
class CountingTraits final : public Construction::Traits {
 public:
  void ForEach(ItemProcessor<const View::Trait>&) const override {}
  void ForEachNamed(const StaticName&, ItemProcessor<const View::Trait>&) const override {}
  void Add(std::unique_ptr<View::Trait>) override { ++added; }
  uint32_t Remove(const StaticName&) override { return 0; }
  int added = 0;
};

// A unit of all three layers over one holder.
template <typename H>
class LayeredUnit final : public Construction::Unit {
 public:
  template <typename... A>
  explicit LayeredUnit(A&&... args) : value_(std::forward<A>(args)...) {}
  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(value_); }
  const View::Traits& GetTraits() const override { return traits_; }
  Construction::Traits& GetTraits() override { return traits_; }
  const CountingTraits& Traits() const { return traits_; }

 private:
  H value_;
  CountingTraits traits_;
};

// Adds one to any scalar it is given through the Modification layer.
struct Increment {
  template <typename T>
  void Visit(Modification::ScalarValue<T>& value) {
    value.Set(static_cast<T>(value.Get() + 1));
  }
  template <typename V>
  void Visit(V&) {}
};

// Keeps the Construction value of the string it is given.
struct StringBuilderCast : Construction::NullVisitor {
  using NullVisitor::Visit;
  void Visit(Construction::ComplexValue<Common::String>& value) override { found = &value; }
  Construction::ComplexValue<Common::String>* found = nullptr;
};

TEST(Unit, EachLayerReachesItsOwnVisitor) {
  LayeredUnit<ScalarValueHolder<int>> number(41);
  Construction::Unit& unit = number;

  Increment increment;
  Modification::Detail::UnitVisitorAdaptor<Increment> writer(increment);
  unit.Accept(writer);

  const View::Unit& view = unit;
  EXPECT_EQ(Util::GetValueTypeIndex(view), 7u);
  struct Read : View::NullVisitor {
    using NullVisitor::Visit;
    void Visit(const View::ScalarValue<int>& value) override { seen = value.Get(); }
    int seen = 0;
  } reader;
  view.Accept(reader);
  EXPECT_EQ(reader.seen, 42);

  LayeredUnit<ComplexValueHolder<Common::String>> text(Common::String(u"a"));
  StringBuilderCast cast;
  static_cast<Construction::Unit&>(text).Accept(cast);
  ASSERT_NE(cast.found, nullptr);
  cast.found->Set(u"b");
  EXPECT_EQ(cast.found->Get(), u"b");
  StringBuilderCast none;
  unit.Accept(none);
  EXPECT_EQ(none.found, nullptr);
}

TEST(Unit, TraitsAreReadOnlyThroughTheViewAndMutableThroughConstruction) {
  LayeredUnit<NilValueHolder> nil;
  Construction::Unit& unit = nil;
  const View::Unit& view = nil;
  const View::Traits& read = view.GetTraits();
  Construction::Traits& change = unit.GetTraits();
  EXPECT_EQ(&read, &change);
  change.Add(nullptr);
  EXPECT_EQ(nil.Traits().added, 1);
}

}  // namespace
}  // namespace Lyx
