// The in-memory composite: properties sorted by name, replaced by name, removed by name, and
// iterators that share one position over the live properties.
#include "enterprise/common/lyx/composite_value_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_holder.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

std::string Describe(const View::Property& p) {
  return std::string(p.GetName().GetView()) + "=" + std::to_string(DWordOf(p.GetValue()));
}

template <typename P>
class PropertyLister final : public ItemProcessor<P> {
 public:
  explicit PropertyLister(size_t stop_at = 0) : stop_at_(stop_at) {}
  bool Process(P& property) override {
    seen.push_back(Describe(property));
    return seen.size() == stop_at_;
  }
  std::vector<std::string> seen;

 private:
  size_t stop_at_;
};

std::vector<std::string> All(const CompositeValueHolder& composite) {
  PropertyLister<const View::Property> lister;
  composite.ForEach(lister);
  return lister.seen;
}

void Set(CompositeValueHolder& composite, const StaticName& name, unsigned value) {
  composite.Set(Factory().CreateProperty(name, DWord(value)));
}

// A property that reports its deletion.
class WatchedProperty final : public Construction::Property {
 public:
  WatchedProperty(const StaticName& name, UnitPtr value, bool& deleted)
      : name_(name), value_(std::move(value)), deleted_(deleted) {}
  ~WatchedProperty() override { deleted_ = true; }
  const StaticName& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *value_; }
  Construction::Unit& GetValue() override { return *value_; }

 private:
  StaticName name_;
  UnitPtr value_;
  bool& deleted_;
};

TEST(CompositeValueHolder, KeepsPropertiesInNameOrder) {
  CompositeValueHolder composite;
  EXPECT_TRUE(All(composite).empty());
  Set(composite, "b", 2);
  Set(composite, "a", 1);
  Set(composite, "c", 3);
  Set(composite, "B", 4);
  Set(composite, "ab", 5);
  EXPECT_EQ(All(composite), (std::vector<std::string>{"B=4", "a=1", "ab=5", "b=2", "c=3"}));
  PropertyLister<const View::Property> two(2);
  composite.ForEach(two);
  EXPECT_EQ(two.seen, (std::vector<std::string>{"B=4", "a=1"}));
}

TEST(CompositeValueHolder, ReplacesThePropertyOfTheSameName) {
  CompositeValueHolder composite;
  Set(composite, "a", 1);
  bool deleted = false;
  composite.Set(std::make_unique<WatchedProperty>("b", DWord(2), deleted));
  Set(composite, "c", 3);
  Set(composite, StaticName::Owning("b"), 20);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(All(composite), (std::vector<std::string>{"a=1", "b=20", "c=3"}));
  PropertyLister<const View::Property> found;
  EXPECT_TRUE(composite.FindNamed("b", found));
  EXPECT_EQ(found.seen, (std::vector<std::string>{"b=20"}));
}

TEST(CompositeValueHolder, FindsAndRemovesByName) {
  CompositeValueHolder composite;
  Set(composite, "a", 1);
  Set(composite, "b", 2);
  Set(composite, "c", 3);
  PropertyLister<const View::Property> absent;
  EXPECT_FALSE(composite.FindNamed("bb", absent));
  EXPECT_TRUE(absent.seen.empty());
  composite.Remove("bb");
  EXPECT_EQ(All(composite), (std::vector<std::string>{"a=1", "b=2", "c=3"}));

  // The processor's answer is not the result of a lookup.
  PropertyLister<Construction::Property> stops(1);
  EXPECT_TRUE(composite.FindNamed("c", stops));
  PropertyLister<Construction::Property> goes_on(99);
  EXPECT_TRUE(composite.FindNamed("a", goes_on));

  composite.Remove("b");
  EXPECT_EQ(All(composite), (std::vector<std::string>{"a=1", "c=3"}));
  PropertyLister<Modification::Property> modifiable;
  EXPECT_FALSE(composite.FindNamed("b", modifiable));
  composite.ForEach(modifiable);
  EXPECT_EQ(modifiable.seen, (std::vector<std::string>{"a=1", "c=3"}));
}

TEST(CompositeValueHolder, RefusesANullProperty) {
  CompositeValueHolder composite;
  Set(composite, "a", 1);
  const ModuleError e = ExpectThrows<ModuleError>([&] { composite.Set(nullptr); });
  EXPECT_THAT(e, HasCode(0xfa000b));
  EXPECT_THAT(e, TextIs("A unit, trait or property is required, but none was given."));
  EXPECT_EQ(e.GetLocation().id, 0xffb2c315d03a8f4cull);
  EXPECT_STREQ(e.GetLocation().function, "Set");
  EXPECT_EQ(e.GetLocation().line, 104u);
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/composite_value_holder.cpp"));
  EXPECT_EQ(All(composite), (std::vector<std::string>{"a=1"}));
}

TEST(CompositeValueHolder, IteratorOverAnEmptyCompositeIsNotValid) {
  CompositeValueHolder composite;
  const PropertyIterator<const View::Property> it = std::as_const(composite).GetIterator();
  EXPECT_FALSE(it.IsValid());
  it.Next();
  EXPECT_FALSE(it.IsValid());
  Set(composite, "a", 1);
  // The position stayed at 0, so the new property is there.
  ASSERT_TRUE(it.IsValid());
  EXPECT_EQ(Describe(it.Current()), "a=1");
}

TEST(CompositeValueHolder, CopiesOfAnIteratorShareOnePosition) {
  CompositeValueHolder composite;
  Set(composite, "a", 1);
  Set(composite, "b", 2);
  Set(composite, "c", 3);
  const PropertyIterator<Construction::Property> it = composite.GetIterator();
  const PropertyIterator<Construction::Property> copy = it;
  EXPECT_EQ(Describe(copy.Current()), "a=1");
  it.Next();
  EXPECT_EQ(Describe(copy.Current()), "b=2");
  copy.Next();
  EXPECT_EQ(Describe(it.Current()), "c=3");
  // Another GetIterator starts afresh.
  EXPECT_EQ(Describe(composite.GetIterator().Current()), "a=1");
  it.Next();
  EXPECT_FALSE(copy.IsValid());
  copy.Next();
  EXPECT_FALSE(it.IsValid());
}

TEST(CompositeValueHolder, IteratorSeesLivePropertiesByPosition) {
  CompositeValueHolder composite;
  Set(composite, "b", 2);
  Set(composite, "d", 4);
  Set(composite, "f", 6);
  const PropertyIterator<const View::Property> it = std::as_const(composite).GetIterator();
  it.Next();
  EXPECT_EQ(Describe(it.Current()), "d=4");
  Set(composite, "a", 1);  // before the position: the previous property again
  EXPECT_EQ(Describe(it.Current()), "b=2");
  composite.Remove("a");
  composite.Remove("b");  // before the position: one is skipped
  EXPECT_EQ(Describe(it.Current()), "f=6");
}

}  // namespace
}  // namespace Lyx
