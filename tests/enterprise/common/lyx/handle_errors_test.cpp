// Tests of the unit handles' errors and of message formatting.
#include "enterprise/common/lyx/handle_errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "enterprise/common/lyx/format_message.h"
#include "enterprise/common/lyx/static_name.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::TextContains;
using TestSupport::TextIs;

TEST(HandleErrors, PlainTextsAreLiteral) {
  struct Case {
    const char* function;
    std::function<Common::Error()> make;
    uint32_t code;
    const char* text;
  };
  const Case kCases[] = {
      {"InvalidIteratorAccessAttempt", [] { return Lyx::InvalidIteratorAccessAttempt(); }, 0xfa0001,
       "Invalid iterator access attempt"},
      {"UnitCompositeExpected", [] { return Lyx::UnitCompositeExpected(u".s"); }, 0xfa0001,
       "Composite unit expected: .s"},
      {"MakeFailedToConvertError", [] { return Lyx::MakeFailedToConvertError(u".a.\u00e9"); }, 0xfa0018,
       "Failed to convert unit at '.a.\xc3\xa9'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.function);
    const Common::Error e = c.make();
    EXPECT_THAT(e, HasCode(c.code));
    EXPECT_THAT(e, TextIs(c.text));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_STREQ(e.GetLocation().function, c.function);
  }
}

TEST(HandleErrors, LocalizedTextsNameThePathAndTheTrait) {
  struct Case {
    const char* function;
    std::function<Common::Error()> make;
    const char* text;
  };
  const Case kCases[] = {
      {"UnitMissingPropertyAccess", [] { return Lyx::UnitMissingPropertyAccess(u".a.b"); },
       "No unit exists at the path \".a.b\"."},
      {"UnitArrayExpected", [] { return Lyx::UnitArrayExpected(u".a"); }, "The unit at the path \".a\" is not an array."},
      {"MatchTraitPatternNullPointer", [] { return Lyx::MatchTraitPatternNullPointer(u"^t"); },
       "No match pattern was given for the unit at the path \"^t\"."},
      {"EmptyUnitTraitAccess", [] { return Lyx::EmptyUnitTraitAccess("Is", u".x"); },
       "The trait \"Is\" at the path \".x\" cannot be reached: the handle has no root unit."},
      {"UnitMissingTraitAccess", [] { return Lyx::UnitMissingTraitAccess("Is", u".x"); },
       "The trait \"Is\" cannot be reached: no unit exists at the path \".x\"."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.function);
    const Common::Error e = c.make();
    EXPECT_THAT(e, HasCode(0xfa0001u));
    EXPECT_THAT(e, TextIs(c.text));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_STREQ(e.GetLocation().function, c.function);
  }
}

TEST(FormatMessage, FillsTwoPlaceholders) {
  EXPECT_EQ(Lyx::FormatMessage(u"{1} after {0}, {0}", u"a", u"b"), u"b after a, a");
  EXPECT_EQ(Lyx::FormatMessage(u"{0}", u"{1}", u"x"), u"{1}");
  EXPECT_EQ(Lyx::FormatMessage(u"{2}", u"a", u"b"), u"{2}");
  EXPECT_EQ(Lyx::FormatMessage(nullptr, u"a", u"b"), u"");
}

}  // namespace
