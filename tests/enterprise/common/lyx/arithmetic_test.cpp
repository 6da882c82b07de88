/*
 * Checks the four in-place operations on numeric units: adding, subtracting, and bitwise and and
 * or. Accepted pairs run from a table whose rows build a fresh target, operand and expected unit,
 * and the changed target is compared with the expected one. Refused pairs come from sweeping the
 * kinds 0 to 16 on both sides, with a copy taken beforehand to show that the target stayed as it
 * was. Both tables hold the operations through one function pointer type, so a single loop can
 * drive any of them. Separate tests cover NaN, the details of the refusal error, and traits.
 */
#include "enterprise/common/lyx/arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;

using Operation = void (*)(Lyx::Modification::Unit&, const Lyx::View::Unit&);

// Holds functions that make units instead of the units themselves. An operation changes its target
// in place, so each run needs a new one, and this way no unit is built while the table is
// initialized. The lambdas in the rows capture nothing, which is what lets them convert to plain
// function pointers.
struct ArithmeticCase {
  const char* label;
  Operation operation;
  UnitPtr (*target)();
  UnitPtr (*operand)();
  UnitPtr (*expected)();
};

constexpr long long kSQMax = std::numeric_limits<long long>::max();
constexpr long long kSQMin = std::numeric_limits<long long>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Integers wrap at their own width without an error. Word 65535 + 2 is 65537, which less 65536
// leaves 1; dword 3 - 10 gives 4294967296 - 7 = 4294967289. Bitwise results keep the sign bit:
// sbyte 0x40 | -128 is 0xC0, read as -64. The smallest sdword is written -2147483647 - 1 because
// the literal 2147483648 does not fit an int. Doubles go to infinity instead of wrapping: 1e308 +
// 1e308 exceeds the largest double. There are no bitwise rows for double, since those are refused.
const ArithmeticCase kCases[] = {
    {"byte 255 + 1", Lyx::Util::Increment, [] { return Byte(255); }, [] { return Byte(1); }, [] { return Byte(0); }},
    {"byte 0 - 1", Lyx::Util::Decrement, [] { return Byte(0); }, [] { return Byte(1); }, [] { return Byte(255); }},
    {"byte 0xF0 & 0x3C", Lyx::Util::BitwiseAnd, [] { return Byte(0xF0); }, [] { return Byte(0x3C); },
     [] { return Byte(0x30); }},
    {"byte 0xF0 | 0x0F", Lyx::Util::BitwiseOr, [] { return Byte(0xF0); }, [] { return Byte(0x0F); },
     [] { return Byte(0xFF); }},
    {"sbyte 127 + 1", Lyx::Util::Increment, [] { return SByte(127); }, [] { return SByte(1); },
     [] { return SByte(-128); }},
    {"sbyte -128 - 1", Lyx::Util::Decrement, [] { return SByte(-128); }, [] { return SByte(1); },
     [] { return SByte(127); }},
    {"sbyte -1 & 15", Lyx::Util::BitwiseAnd, [] { return SByte(-1); }, [] { return SByte(15); },
     [] { return SByte(15); }},
    {"sbyte 0x40 | -128", Lyx::Util::BitwiseOr, [] { return SByte(0x40); }, [] { return SByte(-128); },
     [] { return SByte(-64); }},
    {"word 65535 + 2", Lyx::Util::Increment, [] { return Word(65535); }, [] { return Word(2); },
     [] { return Word(1); }},
    {"word 0 - 1", Lyx::Util::Decrement, [] { return Word(0); }, [] { return Word(1); }, [] { return Word(65535); }},
    {"word 0x0FF0 & 0xFF00", Lyx::Util::BitwiseAnd, [] { return Word(0x0FF0); }, [] { return Word(0xFF00); },
     [] { return Word(0x0F00); }},
    {"word 0x00F0 | 0x0F00", Lyx::Util::BitwiseOr, [] { return Word(0x00F0); }, [] { return Word(0x0F00); },
     [] { return Word(0x0FF0); }},
    {"sword 32767 + 1", Lyx::Util::Increment, [] { return SWord(32767); }, [] { return SWord(1); },
     [] { return SWord(-32768); }},
    {"sword -32768 - 1", Lyx::Util::Decrement, [] { return SWord(-32768); }, [] { return SWord(1); },
     [] { return SWord(32767); }},
    {"sword -2 & 3", Lyx::Util::BitwiseAnd, [] { return SWord(-2); }, [] { return SWord(3); },
     [] { return SWord(2); }},
    {"sword 1 | -32768", Lyx::Util::BitwiseOr, [] { return SWord(1); }, [] { return SWord(-32768); },
     [] { return SWord(-32767); }},
    {"dword 4294967295 + 1", Lyx::Util::Increment, [] { return DWord(4294967295u); }, [] { return DWord(1); },
     [] { return DWord(0); }},
    {"dword 10 - 3", Lyx::Util::Decrement, [] { return DWord(10); }, [] { return DWord(3); },
     [] { return DWord(7); }},
    {"dword 3 - 10", Lyx::Util::Decrement, [] { return DWord(3); }, [] { return DWord(10); },
     [] { return DWord(4294967289u); }},
    {"dword 0xF0F0F0F0 & 0xFF00FF00", Lyx::Util::BitwiseAnd, [] { return DWord(0xF0F0F0F0u); },
     [] { return DWord(0xFF00FF00u); }, [] { return DWord(0xF000F000u); }},
    {"dword 0x80000000 | 1", Lyx::Util::BitwiseOr, [] { return DWord(0x80000000u); }, [] { return DWord(1); },
     [] { return DWord(0x80000001u); }},
    {"sdword 2147483647 + 1", Lyx::Util::Increment, [] { return SDWord(2147483647); }, [] { return SDWord(1); },
     [] { return SDWord(-2147483647 - 1); }},
    {"sdword -2147483648 - 1", Lyx::Util::Decrement, [] { return SDWord(-2147483647 - 1); },
     [] { return SDWord(1); }, [] { return SDWord(2147483647); }},
    {"sdword -1 & 0x7FFFFFFF", Lyx::Util::BitwiseAnd, [] { return SDWord(-1); }, [] { return SDWord(0x7FFFFFFF); },
     [] { return SDWord(0x7FFFFFFF); }},
    {"sdword 0 | -2147483648", Lyx::Util::BitwiseOr, [] { return SDWord(0); }, [] { return SDWord(-2147483647 - 1); },
     [] { return SDWord(-2147483647 - 1); }},
    {"qword max + 1", Lyx::Util::Increment, [] { return QWord(18446744073709551615ull); }, [] { return QWord(1); },
     [] { return QWord(0); }},
    {"qword 0 - 1", Lyx::Util::Decrement, [] { return QWord(0); }, [] { return QWord(1); },
     [] { return QWord(18446744073709551615ull); }},
    {"qword high & low halves", Lyx::Util::BitwiseAnd, [] { return QWord(0xFFFFFFFF00000000ull); },
     [] { return QWord(0x00000000FFFFFFFFull); }, [] { return QWord(0); }},
    {"qword high | low halves", Lyx::Util::BitwiseOr, [] { return QWord(0xFFFFFFFF00000000ull); },
     [] { return QWord(0x00000000FFFFFFFFull); }, [] { return QWord(18446744073709551615ull); }},
    {"sqword max + 1", Lyx::Util::Increment, [] { return SQWord(kSQMax); }, [] { return SQWord(1); },
     [] { return SQWord(kSQMin); }},
    {"sqword min - 1", Lyx::Util::Decrement, [] { return SQWord(kSQMin); }, [] { return SQWord(1); },
     [] { return SQWord(kSQMax); }},
    {"sqword min & -1", Lyx::Util::BitwiseAnd, [] { return SQWord(kSQMin); }, [] { return SQWord(-1); },
     [] { return SQWord(kSQMin); }},
    {"sqword max | min", Lyx::Util::BitwiseOr, [] { return SQWord(kSQMax); }, [] { return SQWord(kSQMin); },
     [] { return SQWord(-1); }},
    {"double 1.5 + 2.25", Lyx::Util::Increment, [] { return Double(1.5); }, [] { return Double(2.25); },
     [] { return Double(3.75); }},
    {"double 1 - 4", Lyx::Util::Decrement, [] { return Double(1.0); }, [] { return Double(4.0); },
     [] { return Double(-3.0); }},
    {"double overflow to infinity", Lyx::Util::Increment, [] { return Double(1e308); }, [] { return Double(1e308); },
     [] { return Double(kInfinity); }},
    {"double minus infinity", Lyx::Util::Decrement, [] { return Double(0.0); }, [] { return Double(kInfinity); },
     [] { return Double(-kInfinity); }},
};

TEST(Arithmetic, CombinesEveryNumericKindAtItsWidth) {
  for (const ArithmeticCase& c : kCases) {
    SCOPED_TRACE(c.label);
    UnitPtr target = c.target();
    // The operand is a temporary that lives until the end of this statement, so it outlasts the
    // call but nothing may hold on to it afterwards.
    c.operation(*target, *c.operand());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *c.expected()));
  }
}

// Picks the number out of a double unit. The overload for double values is preferred on an exact
// match, and the template takes any other value and ignores it. If no double is visited, value
// stays 0, which equals itself, so the NaN check below would fail and not pass by accident.
struct DoubleReader {
  void Visit(const Lyx::View::ScalarValue<double>& v) { value = v.Get(); }
  template <typename V>
  void Visit(const V&) {}
  double value = 0;
};

// Infinity minus infinity is NaN, which must be stored like any other result. NaN is unequal to
// itself, so comparing with an expected value cannot confirm it; the test reads the number back
// and checks exactly that property.
TEST(Arithmetic, DoubleNaNIsStoredWithoutError) {
  UnitPtr target = Double(kInfinity);
  Lyx::Util::Decrement(*target, *Double(kInfinity));
  DoubleReader reader;
  Lyx::View::Detail::UnitVisitorAdaptor<DoubleReader> adaptor(reader);
  target->Accept(adaptor);
  EXPECT_NE(reader.value, reader.value);
}

struct NamedOperation {
  const char* name;
  Operation operation;
  // The kinds whose pairs the operation takes: from byte (2) to this index, with itself.
  uint32_t last_supported_kind;
};

// The range 2 to 10 spans nine kinds, as many as kCases has numeric kinds. The bitwise operations
// stop one earlier, in line with kCases having no bitwise row for double. A newly supported kind
// needs its bound changed here as well as rows in kCases.
const NamedOperation kOperations[] = {
    {"Increment", Lyx::Util::Increment, 10},
    {"Decrement", Lyx::Util::Decrement, 10},
    {"BitwiseAnd", Lyx::Util::BitwiseAnd, 9},
    {"BitwiseOr", Lyx::Util::BitwiseOr, 9},
};

// Of the 17 x 17 = 289 pairs, Increment and Decrement skip 9 supported ones and the bitwise
// operations 8, which leaves 280 or 281 refusals for each.
TEST(Arithmetic, RefusesEveryOtherPairAsPlainErrorWithTheTargetUnchanged) {
  for (const NamedOperation& op : kOperations) {
    for (uint32_t target_kind = 0; target_kind < 17; ++target_kind) {
      for (uint32_t operand_kind = 0; operand_kind < 17; ++operand_kind) {
        // Both kinds must be equal, so two different numeric kinds are refused as well: target 4
        // with operand 5 throws, and no conversion is tried.
        const bool supported = target_kind == operand_kind && target_kind >= 2 && target_kind <= op.last_supported_kind;
        if (supported) continue;
        SCOPED_TRACE(testing::Message() << op.name << ", target kind " << target_kind << ", operand kind "
                                        << operand_kind);
        // The added trait makes the final comparison cover traits as well as the value: a refusal
        // that dropped or altered it would show up against the copy.
        UnitPtr target = WithTrait(UnitOfKind(target_kind), "Is", Str(u"kept"));
        const UnitPtr before = Lyx::Util::Copy(*target, Factory());
        // Handlers are tried in order, so the one for ModuleError has to stand first if the two
        // error types are to be told apart. A call that throws nothing is a failure too.
        try {
          op.operation(*target, *UnitOfKind(operand_kind));
          ADD_FAILURE() << "nothing thrown";
        } catch (const Lyx::ModuleError&) {
          ADD_FAILURE() << "thrown as Lyx::ModuleError";
        } catch (const Common::Error& error) {
          EXPECT_THAT(error, HasCode(0xfa000cu));
        }
        EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *before));
      }
    }
  }
}

// Uses two 64-bit integers that differ in signedness alone, which is enough for a refusal.
TEST(Arithmetic, RefusalCarriesItsLocationAndTraceLevel) {
  UnitPtr target = QWord(1);
  const Common::Error error =
      TestSupport::ExpectThrows<Common::Error>([&] { Lyx::Util::Increment(*target, *SQWord(1)); });
  EXPECT_THAT(error, HasCode(0xfa000cu));
  // The id, function name and line are compared exactly, so a change in what Apply reports as its
  // location has to be matched here.
  EXPECT_EQ(error.GetLocation().id, 0x3cbe38896beb2a70ull);
  EXPECT_STREQ(error.GetLocation().function, "Apply");
  EXPECT_EQ(error.GetLocation().line, 39u);
  EXPECT_EQ(error.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_FALSE(error.GetText().empty());
}

// 10 + 5 gives 15, the target keeps its own trait, and the operand's trait is not carried over to
// it.
TEST(Arithmetic, TraitsOfEitherUnitPlayNoPart) {
  UnitPtr target = WithTrait(DWord(10), "IncrementState", Nil());
  Lyx::Util::Increment(*target, *WithTrait(DWord(5), "Other", Str(u"x")));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *WithTrait(DWord(15), "IncrementState", Nil())));
}

}  // namespace
