// The trait collection of in-memory units: order by name then value, no equal duplicates,
// removal by name, and values that are unordered against themselves.
#include "enterprise/common/lyx/traits_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "name=value" for string, dword and double values.
struct ValueText {
  void Visit(const View::ComplexValue<Common::String>& v) { text = ConvertToUtf8(v.Get()); }
  void Visit(const View::ScalarValue<unsigned int>& v) { text = std::to_string(v.Get()); }
  void Visit(const View::ScalarValue<double>& v) { text = std::isnan(v.Get()) ? "NaN" : std::to_string(v.Get()); }
  template <typename V>
  void Visit(const V&) {
    text = "?";
  }
  std::string text;
};

std::string Describe(const View::Trait& trait) {
  ValueText reader;
  View::Detail::UnitVisitorAdaptor<ValueText> adaptor(reader);
  trait.GetValue().Accept(adaptor);
  return std::string(trait.GetName().GetView()) + "=" + reader.text;
}

// Collects the traits it is handed; stops at the `stop_at`-th (1-based; 0 never).
class TraitLister final : public ItemProcessor<const View::Trait> {
 public:
  explicit TraitLister(size_t stop_at = 0) : stop_at_(stop_at) {}
  bool Process(const View::Trait& trait) override {
    seen.push_back(Describe(trait));
    return seen.size() == stop_at_;
  }
  std::vector<std::string> seen;

 private:
  size_t stop_at_;
};

std::vector<std::string> All(const TraitsHolder& traits) {
  TraitLister lister;
  traits.ForEach(lister);
  return lister.seen;
}

std::vector<std::string> Named(const TraitsHolder& traits, const StaticName& name, size_t stop_at = 0) {
  TraitLister lister(stop_at);
  traits.ForEachNamed(name, lister);
  return lister.seen;
}

void Add(TraitsHolder& traits, const StaticName& name, UnitPtr value) {
  traits.Add(Factory().CreateTrait(name, std::move(value)));
}

// A trait that reports its deletion.
class WatchedTrait final : public View::Trait {
 public:
  WatchedTrait(const StaticName& name, UnitPtr value, bool& deleted)
      : name_(name), value_(std::move(value)), deleted_(deleted) {}
  ~WatchedTrait() override { deleted_ = true; }
  const StaticName& GetName() const override { return name_; }
  const View::Unit& GetValue() const override { return *value_; }

 private:
  StaticName name_;
  UnitPtr value_;
  bool& deleted_;
};

TEST(TraitsHolder, KeepsTraitsInOrderOfNameThenValue) {
  TraitsHolder traits;
  Add(traits, "Is", Str(u"b"));
  Add(traits, "Nil", Nil());
  Add(traits, "Is", Str(u"a"));
  Add(traits, "A", DWord(2));
  Add(traits, "Is", Str(u"c"));
  Add(traits, "A", DWord(1));
  // Upper-case names sort before lower-case ones; a prefix before the longer name.
  Add(traits, "a", DWord(0));
  Add(traits, "Isa", DWord(0));
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1", "A=2", "Is=a", "Is=b", "Is=c", "Isa=0", "Nil=?", "a=0"}));
}

TEST(TraitsHolder, DropsATraitEqualToOneItHas) {
  TraitsHolder traits;
  Add(traits, "Is", Str(u"b"));
  Add(traits, "Is", Str(u"a"));
  bool deleted = false;
  traits.Add(std::make_unique<WatchedTrait>("Is", Str(u"b"), deleted));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(All(traits), (std::vector<std::string>{"Is=a", "Is=b"}));

  // A value that differs only by a trait of its own is another value.
  bool kept_deleted = false;
  traits.Add(std::make_unique<WatchedTrait>("Is", WithTrait(Str(u"b"), "X", Nil()), kept_deleted));
  EXPECT_FALSE(kept_deleted);
  EXPECT_EQ(Named(traits, "Is").size(), 3u);
}

TEST(TraitsHolder, HandsTheTraitsOfOneNameUntilTheProcessorStops) {
  TraitsHolder traits;
  Add(traits, "B", DWord(1));
  Add(traits, "X", DWord(3));
  Add(traits, "X", DWord(1));
  Add(traits, "X", DWord(2));
  Add(traits, "Y", DWord(1));
  EXPECT_EQ(Named(traits, "X"), (std::vector<std::string>{"X=1", "X=2", "X=3"}));
  EXPECT_EQ(Named(traits, "X", 2), (std::vector<std::string>{"X=1", "X=2"}));
  EXPECT_TRUE(Named(traits, "x").empty());
  EXPECT_TRUE(Named(traits, "C").empty());
  TraitLister first(1);
  traits.ForEach(first);
  EXPECT_EQ(first.seen, (std::vector<std::string>{"B=1"}));
}

TEST(TraitsHolder, RemovesEveryTraitOfAName) {
  TraitsHolder never;
  EXPECT_EQ(never.Remove("X"), 0u);
  EXPECT_TRUE(All(never).empty());

  TraitsHolder traits;
  Add(traits, "A", DWord(1));
  Add(traits, "X", DWord(1));
  Add(traits, "X", DWord(2));
  Add(traits, "X", DWord(3));
  Add(traits, "Z", DWord(1));
  EXPECT_EQ(traits.Remove("X"), 3u);
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1", "Z=1"}));
  EXPECT_EQ(traits.Remove("X"), 0u);
  EXPECT_EQ(traits.Remove("Z"), 1u);
  EXPECT_EQ(traits.Remove("A"), 1u);
  EXPECT_EQ(traits.Remove("A"), 0u);
}

TEST(TraitsHolder, KeepsEveryTraitWhoseValueIsUnorderedAgainstItself) {
  TraitsHolder traits;
  Add(traits, "X", Double(kNaN));
  Add(traits, "X", Double(1.0));
  Add(traits, "X", Double(kNaN));
  Add(traits, "Y", DWord(5));
  Add(traits, "X", Double(2.0));
  Add(traits, "X", Double(kNaN));
  Add(traits, "A", DWord(5));
  std::vector<std::string> named = Named(traits, "X");
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"X=1.000000", "X=2.000000", "X=NaN", "X=NaN", "X=NaN"}));
  const std::vector<std::string> all = All(traits);
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(all.front(), "A=5");
  EXPECT_EQ(all.back(), "Y=5");
  EXPECT_EQ(traits.Remove("X"), 5u);
}

TEST(TraitsHolder, NeverKeepsAnEqualTraitTwiceBesideAnUnorderedOne) {
  TraitsHolder traits;
  for (double v : {2.0, kNaN, 1.0, 3.0, 1.5, 2.5}) Add(traits, "X", Double(v));
  ASSERT_EQ(Named(traits, "X").size(), 6u);
  // Each of these is equal to a trait already there, wherever the NaN put it.
  for (double v : {2.0, 2.5, 1.0, 3.0, 1.5}) {
    SCOPED_TRACE(v);
    bool deleted = false;
    traits.Add(std::make_unique<WatchedTrait>("X", Double(v), deleted));
    EXPECT_TRUE(deleted);
  }
  std::vector<std::string> named = Named(traits, "X");
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"X=1.000000", "X=1.500000", "X=2.000000", "X=2.500000", "X=3.000000",
                                             "X=NaN"}));
  // Another name's traits keep their order.
  Add(traits, "Y", DWord(2));
  Add(traits, "Y", DWord(1));
  Add(traits, "Y", DWord(1));
  EXPECT_EQ(Named(traits, "Y"), (std::vector<std::string>{"Y=1", "Y=2"}));
}

void ExpectNullItemError(const Common::Error& e, const char* function, uint32_t line, uint64_t id) {
  EXPECT_THAT(e, HasCode(0xfa000b));
  EXPECT_THAT(e, TextIs("A unit, trait or property is required, but none was given."));
  EXPECT_EQ(e.GetLocation().id, id);
  EXPECT_STREQ(e.GetLocation().function, function);
  EXPECT_EQ(e.GetLocation().line, line);
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
}

TEST(TraitsHolder, RefusesANullTrait) {
  TraitsHolder traits;
  Add(traits, "A", DWord(1));
  const ModuleError e = ExpectThrows<ModuleError>([&] { traits.Add(nullptr); });
  ExpectNullItemError(e, "Add", 109, 0x5cd0989439b91c3dull);
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/traits_holder.cpp"));
  EXPECT_EQ(All(traits), (std::vector<std::string>{"A=1"}));
  TraitsHolder empty;
  EXPECT_THROW(empty.Add(nullptr), Common::Error);
  EXPECT_TRUE(All(empty).empty());
}

}  // namespace
}  // namespace Lyx
