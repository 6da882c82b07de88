#include "enterprise/common/zud/view_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

Shared Share(UnitPtr unit) { return Shared(std::move(unit)); }

std::string Printed(const Lyx::View::Unit& unit) { return Common::MakeUtf8String(Lyx::Util::ToString(unit).c_str()); }

void ExpectTree(const Lyx::View::Unit& actual, const Lyx::View::Unit& expected) {
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, expected)) << "actual:\n" << Printed(actual) << "expected:\n"
                                                       << Printed(expected);
}

UnitPtr AscendingTimeStamp() {
  return Composite(Prop("ZudTimeStamp", WithTrait(SQWord(0), "Ascending ", Nil())));
}

// The GUID under Counter / CounterObjectTemplate / ID; the template must be {"ID": that GUID
// marked "PrimaryKey"}.
Common::Guid TemplateId(const Lyx::View::Unit& options) {
  const auto& counter = Lyx::Util::GetProperty(options, "Counter").GetValue();
  const auto& counter_template = Lyx::Util::GetProperty(counter, "CounterObjectTemplate").GetValue();
  const Common::Guid* value = nullptr;
  Lyx::Util::Detail::UnitValueGetter<Common::Guid, Lyx::Util::Detail::ComplexValueTag,
                                     Lyx::Util::TypeMismatchHandlers::Throw>
      getter(value);
  Lyx::View::Detail::UnitVisitorAdaptor reader(getter);
  Lyx::Util::GetProperty(counter_template, "ID").GetValue().Accept(reader);
  ExpectTree(options, *Composite(Prop("Counter", Composite(Prop("CounterObjectTemplate",
                                                                 Composite(Prop("ID", WithTrait(Guid(*value), "PrimaryKey", Nil()))))))));
  return *value;
}

TEST(ViewOptions, SpecBuildersWriteTheirKeyIntoACopyOfTheOptions) {
  const auto& f = Factory();
  struct Case {
    const char* name;
    std::function<Zud::ViewSpec(const Zud::ViewSpec&)> build;
    std::function<UnitPtr()> without_options;
    std::function<UnitPtr()> over_existing;  // the options {"LimitOptions": 3, "Other": "x"}
  };
  const Case cases[] = {
      {"SetFullObjectNotifications", [&](const Zud::ViewSpec& v) { return Zud::SetFullObjectNotifications(v, f); },
       [] { return Composite(Prop("FullObjectNotifications", Bool(true))); },
       [] {
         return Composite(Prop("LimitOptions", DWord(3)), Prop("Other", Str(u"x")),
                          Prop("FullObjectNotifications", Bool(true)));
       }},
      {"SetLimit", [&](const Zud::ViewSpec& v) { return Zud::SetLimit(v, 7, f); },
       [] { return Composite(Prop("LimitOptions", DWord(7))); },
       [] { return Composite(Prop("LimitOptions", DWord(7)), Prop("Other", Str(u"x"))); }},
      {"SortByTimeStamp", [&](const Zud::ViewSpec& v) { return Zud::SortByTimeStamp(v, f); },
       [] { return Composite(Prop("SortingOptions", Array(AscendingTimeStamp()))); },
       [] {
         return Composite(Prop("LimitOptions", DWord(3)), Prop("Other", Str(u"x")),
                          Prop("SortingOptions", Array(AscendingTimeStamp())));
       }},
  };
  const Shared pattern = Share(Composite(Prop("Group", DWord(7))));
  const Shared existing = Share(Composite(Prop("LimitOptions", DWord(3)), Prop("Other", Str(u"x"))));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Zud::ViewSpec bare(pattern, nullptr);
    const Zud::ViewSpec built = c.build(bare);
    EXPECT_EQ(built.pattern, pattern);
    EXPECT_EQ(bare.options, nullptr);
    ASSERT_NE(built.options, nullptr);
    ExpectTree(*built.options, *c.without_options());

    const Zud::ViewSpec given(pattern, existing);
    const Zud::ViewSpec again = c.build(given);
    EXPECT_NE(again.options, existing);
    ExpectTree(*again.options, *c.over_existing());
    ExpectTree(*existing, *Composite(Prop("LimitOptions", DWord(3)), Prop("Other", Str(u"x"))));
    ExpectTree(*pattern, *Composite(Prop("Group", DWord(7))));
  }
}

TEST(ViewOptions, TwoTimeStampSortsGiveTwoKeysInCallOrder) {
  const auto& f = Factory();
  const Zud::ViewSpec sorted = Zud::SortByTimeStamp(Zud::SortByTimeStamp(Zud::ViewSpec(), f), f);
  ExpectTree(*sorted.options, *Composite(Prop("SortingOptions", Array(AscendingTimeStamp(), AscendingTimeStamp()))));
}

TEST(ViewOptions, SortingFieldsWhoseLeafIsAContainerAddNothing) {
  const auto& f = Factory();
  UnitPtr options = Composite();
  Zud::AddSortingField(*options, *Composite(Prop("Name", Array(Str(u"a")))), "Descending", f);
  Zud::AddSortingField(*options, *Composite(Prop("Owner", Composite())), "Descending", f);
  ExpectTree(*options, *Composite());
  const UnitPtr field = Composite(Prop("Owner", Composite(Prop("Name", Str(u"")))));
  Zud::AddSortingField(*options, *field, "Descending", f);
  ExpectTree(*options, *Composite(Prop("SortingOptions", Array(Composite(Prop(
                                                          "Owner", Composite(Prop("Name", WithTrait(Str(u""), "Descending", Nil())))))))));
  ExpectTree(*field, *Composite(Prop("Owner", Composite(Prop("Name", Str(u""))))));
}

TEST(ViewOptions, EachIdCounterHasANewRandomTemplateId) {
  const auto& f = Factory();
  const Zud::ViewSpec first = Zud::SetIdCounter(Zud::ViewSpec(), f);
  const Zud::ViewSpec second = Zud::SetIdCounter(Zud::ViewSpec(), f);
  const Common::Guid a = TemplateId(*first.options);
  const Common::Guid b = TemplateId(*second.options);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.Bytes()[7] & 0xf0, 0x40);  // version 4, as stored
  EXPECT_NE(a, Common::Guid());
}

TEST(ViewOptions, CounterTemplateWithoutKeyChangesNothing) {
  const auto& f = Factory();
  UnitPtr options = Composite(Prop("LimitOptions", DWord(1)));
  const auto e = ExpectThrows<Common::Error>([&] { Zud::AddCounterOption(*options, *Composite(Prop("ID", DWord(1))), f); });
  EXPECT_THAT(e, HasCode(0x00fc000au));
  ExpectTree(*options, *Composite(Prop("LimitOptions", DWord(1))));

  const UnitPtr keyed = Composite(Prop("ID", WithTrait(DWord(1), "PrimaryKey", Nil())));
  Zud::AddCounterOption(*options, *keyed, f);
  ExpectTree(*options, *Composite(Prop("LimitOptions", DWord(1)),
                                  Prop("Counter", Composite(Prop("CounterObjectTemplate", Lyx::Util::Copy(*keyed, f))))));
}

TEST(ViewOptions, OptionsOfAnotherKindAreATypeMismatch) {
  const Zud::ViewSpec odd(nullptr, Share(Array()));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Zud::SetLimit(odd, 1, Factory()); }), HasCode(0xfa000au));
}

TEST(ViewOptions, CounterValueIsZeroUnlessAnUnsigned32Bit) {
  struct Case {
    const char* name;
    UnitPtr object;
    uint32_t expected;
  };
  Case cases[] = {
      {"dword", Composite(Prop("CounterValue", DWord(42))), 42},
      {"absent", Composite(Prop("Other", DWord(42))), 0},
      {"string", Composite(Prop("CounterValue", Str(u"42"))), 0},
      {"qword", Composite(Prop("CounterValue", QWord(42))), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Zud::GetCounterValue(*c.object), c.expected);
  }
}

TEST(ViewOptions, KeyPatternsCarryObjectIdAndOneKeyTrait) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> key;
    std::function<UnitPtr()> expected;
  };
  const Case cases[] = {
      {"plain", [] { return Composite(Prop("ID", DWord(5))); },
       [] { return WithTrait(WithTrait(Composite(Prop("ID", DWord(5))), "PrimaryKey", Nil()), "ObjectID", Nil()); }},
      {"foreign key",
       [] { return WithTrait(Composite(Prop("ID", DWord(5))), "ForeignKey", Str(u"Owner")); },
       [] {
         return WithTrait(WithTrait(Composite(Prop("ID", DWord(5))), "ForeignKey", Str(u"Owner")), "ObjectID", Nil());
       }},
      {"primary key with a value",
       [] { return WithTrait(DWord(5), "PrimaryKey", Str(u"Id")); },
       [] { return WithTrait(WithTrait(DWord(5), "PrimaryKey", Str(u"Id")), "ObjectID", Nil()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr key = c.key();
    ExpectTree(*Zud::MakeKeyPattern(*key, Factory()), *c.expected());
    ExpectTree(*key, *c.key());
  }
}

}  // namespace
