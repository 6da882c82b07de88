// Activity query patterns, progress units and the process-priority argument.
#include "enterprise/common/vum/activity_patterns.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

const Common::Guid kMachine = GuidOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});

void ExpectTree(const Lyx::View::Unit& actual, const UnitPtr& expected) {
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, *expected))
      << "tree:\n" << ConvertToUtf8(Lyx::Util::ToString(actual)) << "expected:\n"
      << ConvertToUtf8(Lyx::Util::ToString(*expected));
}

// The value of an sqword unit; 0 for a unit of any other kind.
struct SQWordReader {
  void Visit(const Lyx::View::ScalarValue<long long>& v) { value = v.Get(); }
  template <typename V>
  void Visit(const V&) {}
  long long value = 0;
};

UnitPtr ActivityType(UnitPtr unit) { return WithTrait(std::move(unit), "Is", Str(u"Vum::History::Plain::Activity")); }

// A given spec: a typed pattern with a stale "State" and "__source_machine", and options.
Zud::ViewSpec GivenSpec() {
  return Zud::ViewSpec{
      ActivityType(Composite(Prop("Kind", Str(u"backup")), Prop("State", DWord(3)), Prop("__source_machine", Nil()))),
      Composite(Prop("LimitOptions", DWord(10)))};
}

UnitPtr GivenPatternWith(const char* name, UnitPtr value) {
  UnitPtr pattern =
      ActivityType(Composite(Prop("Kind", Str(u"backup")), Prop("State", DWord(3)), Prop("__source_machine", Nil())));
  CompositeOf(*pattern).Set(Factory().CreateProperty(Lyx::StaticName::Owning(name), std::move(value)));
  return pattern;
}

TEST(ActivityPatterns, ViewSpecPatternsReplaceTheirPropertyAndShareTheOptions) {
  const Zud::ViewSpec given = GivenSpec();
  const UnitPtr unchanged = Lyx::Util::Copy(*given.pattern, Factory());
  struct Case {
    const char* name;
    Zud::ViewSpec made;
    UnitPtr expected;
  };
  Case cases[] = {
      {"completed", Vum::MakeCompletedStatePattern(given), GivenPatternWith("State", DWord(5))},
      {"unfinished", Vum::MakeUnfinishedStatePattern(given),
       GivenPatternWith("State", WithTrait(DWord(0), "ValueIn", Array(DWord(0), DWord(1), DWord(2), DWord(3), DWord(4))))},
      {"source machine", Vum::MakeSourceMachinePattern(given, kMachine), GivenPatternWith("__source_machine", Guid(kMachine))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.made.pattern, nullptr);
    EXPECT_NE(c.made.pattern, given.pattern);
    ExpectTree(*c.made.pattern, c.expected);
    EXPECT_EQ(c.made.options, given.options);
  }
  ExpectTree(*given.pattern, unchanged);
}

TEST(ActivityPatterns, StatePatternsSelectCompletedAndUnfinishedActivities) {
  const Zud::ViewSpec given{ActivityType(Composite()), nullptr};
  const Zud::ViewSpec completed = Vum::MakeCompletedStatePattern(given);
  const Zud::ViewSpec unfinished = Vum::MakeUnfinishedStatePattern(given);
  EXPECT_EQ(unfinished.options, nullptr);
  for (uint32_t state = 0; state <= 6; ++state) {
    SCOPED_TRACE(state);
    const UnitPtr activity = ActivityType(Composite(Prop("State", DWord(state)), Prop("ID", Guid(kMachine))));
    EXPECT_EQ(Lyx::MatchUnit(*activity, *completed.pattern), state == 5);
    EXPECT_EQ(Lyx::MatchUnit(*activity, *unfinished.pattern), state <= 4);
  }
}

TEST(ActivityPatterns, PatternsOfNoPatternStartFromAnEmptyComposite) {
  const Zud::ViewSpec none{};
  ExpectTree(*Vum::MakeCompletedStatePattern(none).pattern, Composite(Prop("State", DWord(5))));
  ExpectTree(*Vum::MakeSourceMachinePattern(none, kMachine).pattern, Composite(Prop("__source_machine", Guid(kMachine))));
}

TEST(ActivityPatterns, ActivityKeyPatternIsTypedWithTheId) {
  const std::shared_ptr<const Lyx::View::Unit> pattern = Vum::MakeActivityKeyPattern(kMachine);
  ASSERT_NE(pattern, nullptr);
  ExpectTree(*pattern, ActivityType(Composite(Prop("ID", Guid(kMachine)))));
}

TEST(ProgressUnits, FullRecordGivesEveryProperty) {
  Core::Progress progress;
  progress.SetTotal(10);
  progress.SetCurrent(3);
  progress.SetMessage(u"Copying");
  const uint8_t data[] = {0x00, 0xFF, 0x41};
  progress.SetApplicationData(data, sizeof data);
  progress.SetTimestamp(1700000000);
  const Lyx::Unit unit = Vum::MakeActivityProgressUnit(progress);
  ExpectTree(unit.AsConstUnit().GetUnit(),
             WithTrait(WithTrait(WithTrait(Composite(Prop("Total", DWord(10)), Prop("Current", DWord(3)),
                                                     Prop("Timestamp", SQWord(1700000000)), Prop("Message", Str(u"Copying")),
                                                     Prop("ApplicationData", Blob({0x00, 0xFF, 0x41}))),
                                           "Is", Str(u"Vum::History::Plain::ActivityProgress")),
                                 "Is", Str(u"Core::Progress")),
                       "VolatileData", Nil()));
}

TEST(ProgressUnits, EmptyMessageAndDataAreLeftOut) {
  Core::Progress progress;
  progress.SetTotal(4294967295u);
  progress.SetTimestamp(-1);
  const Lyx::Unit unit = Vum::MakeActivityProgressUnit(progress);
  ExpectTree(unit.AsConstUnit().GetUnit(),
             WithTrait(WithTrait(WithTrait(Composite(Prop("Total", DWord(4294967295u)), Prop("Current", DWord(0)),
                                                     Prop("Timestamp", SQWord(-1))),
                                           "Is", Str(u"Vum::History::Plain::ActivityProgress")),
                                 "Is", Str(u"Core::Progress")),
                       "VolatileData", Nil()));
}

TEST(ProgressUnits, InfiniteProgressHasThreeTypesAndTheTimeItWasBuilt) {
  const long long before = static_cast<long long>(std::time(nullptr));
  const Lyx::Unit unit = Vum::MakeInfiniteProgressUnit();
  const long long after = static_cast<long long>(std::time(nullptr));
  const Lyx::ConstUnit timestamp = unit.AsConstUnit()["Timestamp"];
  ASSERT_TRUE(timestamp.Exists());
  SQWordReader reader;
  Lyx::View::Detail::UnitVisitorAdaptor<SQWordReader> adaptor(reader);
  timestamp.GetUnit().Accept(adaptor);
  const long long stamped = reader.value;
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  ExpectTree(unit.AsConstUnit().GetUnit(),
             WithTrait(WithTrait(WithTrait(WithTrait(Composite(Prop("Total", DWord(0)), Prop("Current", DWord(0)),
                                                               Prop("Timestamp", SQWord(stamped))),
                                                     "Is", Str(u"Vum::History::Plain::ActivityProgress")),
                                           "Is", Str(u"Core::Progress")),
                                 "VolatileData", Nil()),
                       "Is", Str(u"Vum::History::Plain::InfiniteProgress")));
}

TEST(WithProcessPriority, MapsThePriorityAndCopiesTheArgument) {
  struct Case {
    uint32_t priority;
    uint32_t value;
  };
  constexpr Case kCases[] = {{0, 2}, {1, 0}, {2, 1}, {3, 2}, {4294967295u, 4294967294u}};
  const std::shared_ptr<const Lyx::View::Unit> argument =
      WithTrait(Composite(Prop("Plan", Str(u"daily")), Prop("ProcessPriority", Str(u"old"))), "Is", Str(u"Args"));
  const UnitPtr unchanged = Lyx::Util::Copy(*argument, Factory());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.priority);
    const auto made = Vum::WithProcessPriority(argument, c.priority, Factory());
    ASSERT_NE(made, nullptr);
    ExpectTree(*made, WithTrait(Composite(Prop("Plan", Str(u"daily")), Prop("ProcessPriority", DWord(c.value))), "Is",
                                Str(u"Args")));
    ExpectTree(*Vum::WithProcessPriority(nullptr, c.priority, Factory()), Composite(Prop("ProcessPriority", DWord(c.value))));
  }
  ExpectTree(*argument, unchanged);
}

TEST(WithProcessPriority, RefusesAnArgumentThatIsNotAComposite) {
  const std::shared_ptr<const Lyx::View::Unit> argument = Str(u"x");
  const Lyx::ModuleError error =
      ExpectThrows<Lyx::ModuleError>([&] { (void)Vum::WithProcessPriority(argument, 1, Factory()); });
  EXPECT_THAT(error, HasCode(0xfa000au));
  EXPECT_THAT(error, TextContains("composite"));
}

}  // namespace
