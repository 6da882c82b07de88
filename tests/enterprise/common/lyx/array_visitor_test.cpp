// Visitors that accept arrays.
#include "enterprise/common/lyx/array_visitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Counts the array it is given.
struct ArrayMeter : View::ArrayVisitor {
  using ArrayVisitor::Visit;
  // The using-declaration above keeps the base's other Visit overloads visible. Without it this
  // one override would hide them all by name.
  void Visit(const View::ArrayValue& array) override { size = array.Size(); }
  // Starts at 99, not 0, so that a size of 0 after the visit proves the override ran on the empty
  // array.
  uint64_t size = 99;
};

TEST(ArrayVisitor, AcceptsArraysAndThrowsForOtherKinds) {
  LyxTest::UnitsOfEveryKind units;
  View::ArrayVisitor plain;
  units.array.Accept(plain);  // does nothing
  ArrayMeter meter;
  units.array.Accept(meter);
  EXPECT_EQ(meter.size, 0u);

  // `plain` overrides nothing, so the refusal of a string comes from ArrayVisitor itself.
  const Common::Error e = ExpectThrows<Common::Error>([&] { units.string.Accept(plain); });
  EXPECT_THAT(e, HasCode(0xfa000a));
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type string."));
  const Common::Error c = ExpectThrows<Common::Error>([&] { units.composite.Accept(meter); });
  EXPECT_THAT(c, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type "
                        "composite."));
  // The refused composite left the size taken from the earlier array in place.
  EXPECT_EQ(meter.size, 0u);
}

// Keeps the Construction array it is given.
struct ArrayBuilderCast : Construction::ArrayVisitor {
  using ArrayVisitor::Visit;
  void Visit(Construction::ArrayValue& array) override { found = &array; }
  // Points into the visited unit and owns nothing, so it may be used only while that unit lives.
  Construction::ArrayValue* found = nullptr;
};

TEST(ArrayVisitor, ConstructionVisitorAcceptsArrays) {
  const std::unique_ptr<Construction::Unit> array = GetDefaultUnitFactory().CreateArray();
  Construction::ArrayVisitor plain;
  array->Accept(plain);  // does nothing
  ArrayBuilderCast cast;
  array->Accept(cast);
  ASSERT_NE(cast.found, nullptr);
  // The visitor hands out a changeable array, so it can still be filled after the visit has ended.
  // It starts empty, hence the size of 1.
  cast.found->PushBack(GetDefaultUnitFactory().CreateNil());
  EXPECT_EQ(cast.found->Size(), 1u);
  const std::unique_ptr<Construction::Unit> composite = GetDefaultUnitFactory().CreateComposite();
  const Common::Error e = ExpectThrows<Common::Error>([&] { composite->Accept(plain); });
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type "
                        "composite."));
}

TEST(ArrayVisitor, ConstructionVisitorThrowsForOtherKinds) {
  Construction::ArrayVisitor visitor;
  ComplexValueHolder<ByteArray> blob(ByteArray{});
  // Calls Visit on a bare value with no unit around it, so the throw depends on the overload for
  // blobs alone and not on Accept.
  const Common::Error e = ExpectThrows<Common::Error>([&] { visitor.Visit(blob); });
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type blob."));
}

// Records the kinds it is handed and stops at the element `stop_at`.
struct KindCollector : ItemProcessor<const View::Unit> {
  explicit KindCollector(size_t stop_at) : stop_at(stop_at) {}
  bool Process(const View::Unit& unit) override {
    kinds.push_back(Util::GetValueTypeIndex(unit));
    // True means stop. The count is compared after the push, so the element at position `stop_at`
    // is itself recorded: with `stop_at` 1, the second push makes the size 2, equal to 1 + 1, and
    // the walk ends with two kinds.
    return kinds.size() == stop_at + 1;
  }
  size_t stop_at;
  std::vector<uint32_t> kinds;
};

TEST(ForEachArrayElementVisitor, HandsElementsUntilTheProcessorStops) {
  LyxTest::UnitsOfEveryKind units;
  // The array gets the addresses of members of `units`, which is declared first and so outlives
  // it.
  LyxTest::TestUnit<LyxTest::FakeArray> array(
      std::vector<const View::Unit*>{&units.nil, &units.string, &units.dword, &units.blob});
  // 99 lies past the four elements: the count never gets to 100, and the walk runs to the end.
  KindCollector all(99);
  View::ForEachArrayElementVisitor every(all);
  array.Accept(every);
  EXPECT_EQ(all.kinds, (std::vector<uint32_t>{0, 13, 6, 11}));

  KindCollector two(1);
  View::ForEachArrayElementVisitor first_two(two);
  array.Accept(first_two);
  EXPECT_EQ(two.kinds, (std::vector<uint32_t>{0, 13}));

  // A nil is refused like any other kind that is not an array; it does not count as an array
  // without elements.
  const Common::Error e = ExpectThrows<Common::Error>([&] { units.nil.Accept(every); });
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type nil."));
}

}  // namespace
}  // namespace Lyx
