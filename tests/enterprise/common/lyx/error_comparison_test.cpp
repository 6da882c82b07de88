// Three-way comparison of error values: codes through the chain, then parameters by name.
#include "enterprise/common/lyx/error_comparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "core/common/parameterized_error.h"
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx::Util {
namespace {

// A parameter of a test record: whichever of the three is set.
struct TestParameter {
  const char* name;
  const char16_t* wide = nullptr;
  const char* ascii = nullptr;
  int64_t number = 0;
};

// A record the test lays out by hand: its code, names list and parameters. Its count never
// reaches 0, so the errors sharing it never destroy it.
struct TestRecord : Common::ErrorRecord {
  const char* names = nullptr;
  std::vector<TestParameter> parameters;
};

const TestParameter* FindParameter(const Common::ErrorRecord* record, const char* name) {
  for (const TestParameter& p : static_cast<const TestRecord*>(record)->parameters) {
    if (std::strcmp(p.name, name) == 0) return &p;
  }
  return nullptr;
}

const Common::ErrorRecordKind kTestKind = {
    [](Common::ErrorRecord*) {},
    [](const Common::ErrorRecord*) -> Common::ErrorRecord* { return nullptr; },
    [](Common::String& out, const Common::ErrorRecord*) { out.clear(); },
    [](const Common::ErrorRecord* r, const char* name) -> uint64_t {
      const TestParameter* p = FindParameter(r, name);
      return p != nullptr ? static_cast<uint64_t>(p->number) : 0;
    },
    [](const Common::ErrorRecord* r, const char* name) -> const char* {
      const TestParameter* p = FindParameter(r, name);
      return p != nullptr ? p->ascii : nullptr;
    },
    [](const Common::ErrorRecord* r, const char* name) -> const char16_t* {
      const TestParameter* p = FindParameter(r, name);
      return p != nullptr ? p->wide : nullptr;
    },
    [](const Common::ErrorRecord* r) { return static_cast<const TestRecord*>(r)->names; },
};

TestRecord MakeRecord(uint32_t code, const char* names = "$module", std::vector<TestParameter> parameters = {},
                      Common::ErrorRecord* reason = nullptr) {
  TestRecord record;
  record.count = uint64_t{1} << 40;
  record.code = code;
  record.reason = reason;
  record.kind = &kTestKind;
  record.location_id = 0;
  record.file = nullptr;
  record.function = nullptr;
  record.line = 0;
  record.size = sizeof(TestRecord);
  record.names = names;
  record.parameters = std::move(parameters);
  return record;
}

TEST(ErrorComparison, CodesDecideFirst) {
  TestRecord zero = MakeRecord(0);
  TestRecord zero_with_reason_inner = MakeRecord(9);
  TestRecord zero_with_reason = MakeRecord(0, "$module", {}, &zero_with_reason_inner);
  TestRecord five = MakeRecord(5);
  TestRecord low = MakeRecord(0x10);
  TestRecord high = MakeRecord(0xfa000c);
  TestRecord inner3 = MakeRecord(3, "n,$module", {{"n", nullptr, nullptr, 100}});
  TestRecord inner7 = MakeRecord(7, "n,$module", {{"n", nullptr, nullptr, -100}});
  TestRecord outer_a = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 9}}, &inner3);
  TestRecord outer_b = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 1}}, &inner7);
  TestRecord outer_bare = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 1}});
  const Common::Error empty;
  struct Case {
    const char* label;
    Common::Error a;
    Common::Error b;
    int expected;
  } const cases[] = {
      {"empty / empty", empty, empty, 0},
      {"empty / head code 0", empty, Common::Error(&zero), 0},
      {"head code 0 / empty", Common::Error(&zero), empty, 0},
      {"empty / head code 5", empty, Common::Error(&five), -1},
      {"head code 5 / empty", Common::Error(&five), empty, 1},
      {"both head codes 0, whatever follows", Common::Error(&zero), Common::Error(&zero_with_reason), 0},
      {"0x10 / 0xfa000c", Common::Error(&low), Common::Error(&high), -1},
      {"0xfa000c / 0x10", Common::Error(&high), Common::Error(&low), 1},
      {"reasons 3 / 7 whatever the parameters", Common::Error(&outer_a), Common::Error(&outer_b), -1},
      {"reasons 7 / 3", Common::Error(&outer_b), Common::Error(&outer_a), 1},
      {"a reason / none", Common::Error(&outer_a), Common::Error(&outer_bare), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CompareErrors(c.a, c.b), c.expected);
    const ComplexValueHolder<Common::Error> a(c.a);
    const ComplexValueHolder<Common::Error> b(c.b);
    EXPECT_EQ(CompareErrorValues(a, b), c.expected);
  }
}

TEST(ErrorComparison, ParametersDecideUnderLevelCodes) {
  struct Case {
    const char* label;
    const char* names_a;
    std::vector<TestParameter> parameters_a;
    const char* names_b;
    std::vector<TestParameter> parameters_b;
    int expected;
  } const cases[] = {
      {"only $module differs", "$module", {{"$module", nullptr, "one"}}, "$module", {{"$module", nullptr, "two"}}, 0},
      {"number -1 / 2", "n,$module", {{"n", nullptr, nullptr, -1}}, "n,$module", {{"n", nullptr, nullptr, 2}}, -1},
      {"number 2 / -1", "n,$module", {{"n", nullptr, nullptr, 2}}, "n,$module", {{"n", nullptr, nullptr, -1}}, 1},
      {"equal numbers", "n,$module", {{"n", nullptr, nullptr, 4}}, "n,$module", {{"n", nullptr, nullptr, 4}}, 0},
      {"wide of 2 units / of 3 units", "w,$module", {{"w", u"zz"}}, "w,$module", {{"w", u"aaa"}}, -1},
      // Little-endian bytes: U+0201 is 01 02, U+0102 is 02 01, so the first comes first.
      {"wide low byte first", "w,$module", {{"w", u"\u0201"}}, "w,$module", {{"w", u"\u0102"}}, -1},
      {"wide equal", "w,$module", {{"w", u"ab"}}, "w,$module", {{"w", u"ab"}}, 0},
      {"wide only on the left", "w,$module", {{"w", u"a"}}, "w,$module", {{"w", nullptr, "a"}}, 1},
      {"wide only on the right", "w,$module", {{"w", nullptr, nullptr, 5}}, "w,$module", {{"w", u""}}, -1},
      {"8-bit prefix first", "t,$module", {{"t", nullptr, "ab"}}, "t,$module", {{"t", nullptr, "abc"}}, -1},
      {"8-bit unsigned bytes", "t,$module", {{"t", nullptr, "\x80"}}, "t,$module", {{"t", nullptr, "\x7f"}}, 1},
      {"8-bit only on the left", "t,$module", {{"t", nullptr, ""}}, "t,$module", {{"t", nullptr, nullptr, 9}}, 1},
      {"8-bit decides before numbers", "t,$module", {{"t", nullptr, "a", 1}}, "t,$module", {{"t", nullptr, "b", 0}}, -1},
      {"names differ", "a,$module", {}, "b,$module", {}, -1},
      {"a name that begins the other first", "ab,$module", {}, "abc,$module", {}, -1},
      {"more names on the left", "a,b,$module", {}, "a,$module", {}, 1},
      {"more names on the right", "a,$module", {}, "a,b,$module", {}, -1},
      {"the first differing parameter decides", "a,b,$module",
       {{"a", nullptr, nullptr, 1}, {"b", nullptr, nullptr, 0}}, "a,b,$module",
       {{"a", nullptr, nullptr, 0}, {"b", nullptr, nullptr, 5}}, 1},
      {"no name list on the left", nullptr, {}, "$module", {}, -1},
      {"no name list on the right", "$module", {}, nullptr, {}, 1},
      {"no name lists", nullptr, {}, nullptr, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestRecord a = MakeRecord(0x30, c.names_a, c.parameters_a);
    TestRecord b = MakeRecord(0x30, c.names_b, c.parameters_b);
    EXPECT_EQ(CompareErrors(Common::Error(&a), Common::Error(&b)), c.expected);
    EXPECT_EQ(CompareErrorParameters(Common::Error(&a), Common::Error(&b)), c.expected);
  }
}

TEST(ErrorComparison, ASideWithoutRecordHasNoParameters) {
  TestRecord listed = MakeRecord(0x30, "n,$module", {{"n", nullptr, nullptr, -3}});
  TestRecord unlisted = MakeRecord(0x30, nullptr);
  const Common::Error empty;
  EXPECT_EQ(CompareErrorParameters(empty, Common::Error(&listed)), -1);
  EXPECT_EQ(CompareErrorParameters(Common::Error(&listed), empty), 1);
  EXPECT_EQ(CompareErrorParameters(empty, Common::Error(&unlisted)), 0);
  EXPECT_EQ(CompareErrorParameters(empty, empty), 0);
  // The number of a side without a record is 0.
  EXPECT_EQ(CompareErrorParameter("n", empty, Common::Error(&listed)), 1);
  EXPECT_EQ(CompareErrorParameter("n", Common::Error(&listed), empty), -1);
}

constexpr Common::ErrorParameterSpec kTraceLevelSpec[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kKind("TraceLevel,$module", kTraceLevelSpec);

TEST(ErrorComparison, ObjectModelErrorsCompareByTheirTraceLevel) {
  const Common::Error one = kKind.Make(0xfa0001, u"one", {uint64_t{1}}, COMMON_ERROR_LOCATION());
  const Common::Error two = kKind.Make(0xfa0001, u"two", {uint64_t{2}}, COMMON_ERROR_LOCATION());
  const Common::Error other_one = kKind.Make(0xfa0001, u"other", {uint64_t{1}}, COMMON_ERROR_LOCATION());
  EXPECT_EQ(CompareErrors(one, two), -1);
  EXPECT_EQ(CompareErrors(two, one), 1);
  EXPECT_EQ(CompareErrors(one, other_one), 0);
}

TEST(ErrorComparison, TheDeepestRecordWhoseParametersDifferDecides) {
  TestRecord inner_low = MakeRecord(3, "n,$module", {{"n", nullptr, nullptr, 1}});
  TestRecord inner_high = MakeRecord(3, "n,$module", {{"n", nullptr, nullptr, 2}});
  TestRecord outer_high = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 9}}, &inner_low);
  TestRecord outer_low = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 0}}, &inner_high);
  TestRecord outer_same = MakeRecord(0x20, "n,$module", {{"n", nullptr, nullptr, 9}}, &inner_high);
  EXPECT_EQ(CompareErrors(Common::Error(&outer_high), Common::Error(&outer_low)), -1);
  EXPECT_EQ(CompareErrors(Common::Error(&outer_low), Common::Error(&outer_high)), 1);
  EXPECT_EQ(CompareErrors(Common::Error(&outer_high), Common::Error(&outer_same)), -1);
  EXPECT_EQ(CompareErrors(Common::Error(&outer_same), Common::Error(&outer_same)), 0);
}

// A chain of `length` records: a head of TraceLevel `head_level`, plain records of code 5,
// then an innermost record of code `innermost_code` and TraceLevel `innermost_level`.
Common::Error LongChain(size_t length, uint32_t innermost_code, uint64_t innermost_level, uint64_t head_level) {
  Common::Error chain = kKind.Make(innermost_code, u"", {innermost_level}, Common::ErrorLocation{});
  for (size_t i = 2; i < length; ++i) {
    Common::Error outer(5, Common::ErrorLocation{});
    outer.SetReason(chain);
    chain = std::move(outer);
  }
  Common::Error head = kKind.Make(0xfa0001, u"", {head_level}, Common::ErrorLocation{});
  head.SetReason(chain);
  return head;
}

TEST(ErrorComparison, ChainsFarLongerThanTheStackHoldsCompare) {
  // 400,000 records: a walk of one frame per record overflows the stack.
  constexpr size_t kLength = 400000;
  const Common::Error base = LongChain(kLength, 7, 1, 2);
  struct Case {
    const char* label;
    size_t length;
    uint32_t innermost_code;
    uint64_t innermost_level;
    uint64_t head_level;
    int expected;  // CompareErrors(base, other)
  } const cases[] = {
      {"equal", kLength, 7, 1, 2, 0},
      {"innermost code 7 / 8", kLength, 8, 1, 2, -1},
      {"innermost level 1 / 0 under head level 2 / 3", kLength, 7, 0, 3, 1},
      {"innermost code 7 / a record of code 5 before it", kLength + 1, 7, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Common::Error other = LongChain(c.length, c.innermost_code, c.innermost_level, c.head_level);
    EXPECT_EQ(CompareErrors(base, other), c.expected);
    EXPECT_EQ(CompareErrors(other, base), -c.expected);
  }
}

}  // namespace
}  // namespace Lyx::Util
