// Dispatch of one operation on two units by the kinds of both values.
#include "enterprise/common/lyx/binary_value_operation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Records the kinds of every call, left first.
struct KindRecorder {
  // Takes any two value types, so whichever pair the dispatcher picks ends up here.
  template <typename L, typename R>
  void Apply(const L& left, const R& right) {
    // Each value is asked for its own kind with a fresh visitor, so the record does not rely on
    // what the dispatcher believed it was passing.
    GetValueTypeIndexVisitor l;
    GetValueTypeIndexVisitor r;
    l.Visit(left);
    r.Visit(right);
    ++calls;
    left_kind = l.GetIndex();
    right_kind = r.GetIndex();
  }
  int calls = 0;
  // Kinds run from 0 to 16, so 99 shows a side that was not filled in.
  uint32_t left_kind = 99;
  uint32_t right_kind = 99;
};

// Runs all 289 pairs. Swapped sides would fail wherever `i` and `j` differ.
TEST(BinaryValueOperation, EveryPairOfKindsReachesOneCallLeftFirst) {
  for (uint32_t i = 0; i < 17; ++i) {
    for (uint32_t j = 0; j < 17; ++j) {
      SCOPED_TRACE(std::to_string(i) + " / " + std::to_string(j));
      const UnitPtr left = UnitOfKind(i);
      const UnitPtr right = UnitOfKind(j);
      KindRecorder recorder;
      BinaryValueOperation::Run(recorder, *left, *right);
      EXPECT_EQ(recorder.calls, 1);
      EXPECT_EQ(recorder.left_kind, i);
      EXPECT_EQ(recorder.right_kind, j);
    }
  }
}

TEST(BinaryValueOperation, TheSameUnitOnBothSidesIsDispatchedNormally) {
  const UnitPtr unit = Str(u"x");
  KindRecorder recorder;
  BinaryValueOperation::Run(recorder, *unit, *unit);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.left_kind, 13u);
  EXPECT_EQ(recorder.right_kind, 13u);
}

TEST(BinaryValueOperation, AUnitWithoutValueReachesNoCall) {
  LyxTest::ValuelessUnit valueless;
  const UnitPtr unit = Nil();
  KindRecorder recorder;
  // A unit without a value gives the dispatcher no type to choose by. On either side that means no
  // call and no exception.
  BinaryValueOperation::Run(recorder, valueless, *unit);
  BinaryValueOperation::Run(recorder, *unit, valueless);
  EXPECT_EQ(recorder.calls, 0);
}

// Throws for pairs of different kinds after writing its result.
struct ThrowingOperation {
  // Two equal types match both overloads. The second is the more specialised and wins there, which
  // leaves this one the pairs of different types.
  template <typename L, typename R>
  void Apply(const L&, const R&) {
    result = 7;
    throw std::runtime_error("different kinds");
  }
  template <typename V>
  void Apply(const V&, const V&) {
    result = 1;
  }
  int result = 0;
};

TEST(BinaryValueOperation, AnExceptionOfTheOperationReachesTheCaller) {
  const UnitPtr word = Word(1);
  const UnitPtr text = Str(u"x");
  ThrowingOperation operation;
  EXPECT_THROW(BinaryValueOperation::Run(operation, *word, *text), std::runtime_error);
  // The 7 was written before the throw and is visible here, so the operation ran on the caller's
  // object and not on a copy.
  EXPECT_EQ(operation.result, 7);
  BinaryValueOperation::Run(operation, *word, *word);
  EXPECT_EQ(operation.result, 1);
}

// Adds the right dword to the left dword in place; the left value is a Modification value.
struct AddInPlace {
  // Being no template, this overload is preferred when both sides are dwords; other pairs fall to
  // the template below.
  void Apply(Modification::ScalarValue<unsigned int>& left, const View::ScalarValue<unsigned int>& right) {
    left.Set(left.Get() + right.Get());
  }
  template <typename L, typename R>
  void Apply(L&, const R&) {
    // Holds at compile time for each pair of kinds RunInPlace can dispatch: a const left value
    // would deduce L as const and stop the build.
    static_assert(!std::is_const_v<L>, "the left value is handed for change");
    refused = true;
  }
  bool refused = false;
};

TEST(BinaryValueOperation, RunInPlaceHandsTheLeftValueForChange) {
  const UnitPtr left = DWord(40);
  const UnitPtr right = DWord(2);
  AddInPlace operation;
  BinaryValueOperation::RunInPlace(operation, *left, *right);
  EXPECT_EQ(DWordOf(*left), 42);
  EXPECT_EQ(DWordOf(*right), 2);
  EXPECT_FALSE(operation.refused);

  const UnitPtr text = Str(u"2");
  BinaryValueOperation::RunInPlace(operation, *left, *text);
  EXPECT_TRUE(operation.refused);
  // The refused pair must leave the 42 from the first run as it is.
  EXPECT_EQ(DWordOf(*left), 42);
}

}  // namespace
}  // namespace Lyx::Util
