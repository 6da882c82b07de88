// The in-memory array: index checks of every operation, the order of check, copy and insert,
// the ends of an empty array, and enumeration that stops early.
#include "enterprise/common/lyx/array_value_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Collects the dword values of the elements it is handed; stops at the `stop_at`-th (1-based).
template <typename U>
class ElementLister final : public ItemProcessor<U> {
 public:
  // With the default 0 it does not ask to stop, because seen holds at least one value by the time
  // the sizes are compared.
  explicit ElementLister(size_t stop_at = 0) : stop_at_(stop_at) {}
  // Records the element before deciding, so the one it stops at is in seen. The result is also
  // what At, First and Last hand back to their caller.
  bool Process(U& element) override {
    seen.push_back(DWordOf(element));
    return seen.size() == stop_at_;
  }
  std::vector<long long> seen;

 private:
  size_t stop_at_;
};

// Reads through the const overload of ForEach and stops nowhere, which gives the tests the whole
// content in order.
std::vector<long long> Values(const ArrayValueHolder& array) {
  ElementLister<const View::Unit> lister;
  array.ForEach(lister);
  return lister.seen;
}

// An array holding the dwords `values`.
std::unique_ptr<ArrayValueHolder> Holding(const std::vector<unsigned>& values) {
  auto array = std::make_unique<ArrayValueHolder>();
  // PushBack takes over each new unit, so the array is the sole owner of its elements.
  for (unsigned v : values) array->PushBack(DWord(v));
  return array;
}

// One indexed operation on an array of the values in before. The field after holds the expected
// content in both outcomes; in a row that throws it equals before, since a refused operation must
// change nothing.
struct IndexCase {
  const char* operation;
  std::vector<unsigned> before;
  uint64_t index;
  bool throws;
  std::vector<long long> after;
};

// Insertion accepts an index equal to the size, which appends: {1, 2} at 2 becomes {1, 2, 9},
// while 3 throws. At and Remove need an existing element, so 0 on an empty array throws for them
// but works for Insert. UINT64_MAX guards against a check that adds one to the index, as the sum
// would wrap to 0 and pass.
const IndexCase kIndexCases[] = {
    {"At", {}, 0, true, {}},
    {"At", {}, 1, true, {}},
    {"At", {}, UINT64_MAX, true, {}},
    {"At", {1, 2}, 1, false, {1, 2}},
    {"At", {1, 2}, 2, true, {1, 2}},
    {"Remove", {}, 0, true, {}},
    {"Remove", {1, 2, 3}, 1, false, {1, 3}},
    {"Remove", {1, 2, 3}, 3, true, {1, 2, 3}},
    {"Remove", {1, 2, 3}, UINT64_MAX, true, {1, 2, 3}},
    {"Insert", {}, 0, false, {9}},
    {"Insert", {}, 1, true, {}},
    {"Insert", {1, 2}, 0, false, {9, 1, 2}},
    {"Insert", {1, 2}, 1, false, {1, 9, 2}},
    {"Insert", {1, 2}, 2, false, {1, 2, 9}},
    {"Insert", {1, 2}, 3, true, {1, 2}},
    {"Insert", {1, 2}, UINT64_MAX, true, {1, 2}},
    {"InsertCopy", {}, 0, false, {9}},
    {"InsertCopy", {}, 1, true, {}},
    {"InsertCopy", {1, 2}, 1, false, {1, 9, 2}},
    {"InsertCopy", {1, 2}, 2, false, {1, 2, 9}},
    {"InsertCopy", {1, 2}, 3, true, {1, 2}},
};

// Runs one indexed operation; At in all three layers, each handing the element at `index`.
void RunIndexed(ArrayValueHolder& array, const std::string& operation, uint64_t index) {
  if (operation == "At") {
    ElementLister<const View::Unit> view;
    ElementLister<Modification::Unit> modification(1);
    ElementLister<Construction::Unit> construction;
    // At returns what the processor returned, not whether an element was found. The modification
    // lister stops at its first element and gives true, while the other two do not stop and give
    // false.
    EXPECT_FALSE(std::as_const(array).At(index, view));
    EXPECT_TRUE(array.At(index, modification));
    EXPECT_FALSE(array.At(index, construction));
    EXPECT_EQ(view.seen.size() + modification.seen.size() + construction.seen.size(), 3u);
    // Relies on before counting up from 1, so that index 1 holds the value 2. A new At row that
    // succeeds has to keep to this pattern.
    EXPECT_EQ(view.seen, (std::vector<long long>{static_cast<long long>(index) + 1}));
    return;
  }
  if (operation == "Remove") return array.Remove(index);
  if (operation == "Insert") return array.Insert(index, DWord(9));
  // Insert above consumes its unit, whereas InsertCopy leaves the source with the caller, which is
  // why it is a local here.
  const UnitPtr source = DWord(9);
  array.InsertCopy(index, *source);
}

// The same operation in every layer it exists in throws the index error.
void ExpectIndexError(ArrayValueHolder& array, const std::string& operation, uint64_t index) {
  // Each layer gets a run of its own, because the first exception would end a shared one and leave
  // the other layers untried. The lambdas refer to this function's parameters and are run before
  // it returns.
  std::vector<std::function<void()>> runs;
  if (operation == "At") {
    runs.push_back([&] {
      ElementLister<const View::Unit> lister;
      std::as_const(array).At(index, lister);
    });
    runs.push_back([&] {
      ElementLister<Modification::Unit> lister;
      array.At(index, lister);
    });
    runs.push_back([&] {
      ElementLister<Construction::Unit> lister;
      array.At(index, lister);
    });
  } else {
    // The remaining operations have one form each, so RunIndexed can serve directly.
    runs.push_back([&] { RunIndexed(array, operation, index); });
  }
  for (const auto& run : runs) {
    const ModuleError e = ExpectThrows<ModuleError>(run);
    EXPECT_THAT(e, HasCode(0xfa000f));
  }
}

TEST(ArrayValueHolder, ChecksEveryIndex) {
  for (const IndexCase& c : kIndexCases) {
    SCOPED_TRACE(std::string(c.operation) + " at " + std::to_string(c.index) + " of " +
                 std::to_string(c.before.size()));
    const std::unique_ptr<ArrayValueHolder> array = Holding(c.before);
    if (c.throws) {
      ExpectIndexError(*array, c.operation, c.index);
    } else {
      RunIndexed(*array, c.operation, c.index);
    }
    // Checked after both branches, so a failed operation that still altered the array is caught as
    // well.
    EXPECT_EQ(Values(*array), c.after);
  }
}

TEST(ArrayValueHolder, IndexErrorsCarryTheRangeCheckSite) {
  ArrayValueHolder array;
  ElementLister<const View::Unit> lister;
  const ModuleError e = ExpectThrows<ModuleError>([&] { std::as_const(array).At(0, lister); });
  EXPECT_THAT(e, HasCode(0xfa000f));
  EXPECT_THAT(e, TextIs("The array index is out of range."));
  EXPECT_EQ(e.GetLocation().id, 0x1d3b96ea4085bf2cull);
  EXPECT_STREQ(e.GetLocation().function, "CheckOutOfRange");
  EXPECT_EQ(e.GetLocation().line, 53u);
  // Only the end of the path is compared, because the directories in front of it can depend on
  // where the build runs.
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/array_value_holder.cpp"));
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  // The range check comes before the processor is called, so nothing was recorded.
  EXPECT_TRUE(lister.seen.empty());
}

// Popping from an empty array does nothing, whereas Remove(0) on it throws. With {1, 2, 3}, the
// front goes first, leaving {2, 3}, then the back, leaving {2}, and the last pop empties it.
TEST(ArrayValueHolder, PopsNothingFromAnEmptyArray) {
  ArrayValueHolder array;
  array.PopBack();
  array.PopFront();
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(array.Size(), 0u);

  const std::unique_ptr<ArrayValueHolder> three = Holding({1, 2, 3});
  three->PopFront();
  EXPECT_EQ(Values(*three), (std::vector<long long>{2, 3}));
  three->PopBack();
  EXPECT_EQ(Values(*three), (std::vector<long long>{2}));
  three->PopBack();
  EXPECT_TRUE(three->IsEmpty());
}

TEST(ArrayValueHolder, FirstAndLastOfAnEmptyArrayCallNoProcessor) {
  ArrayValueHolder array;
  // These listers would return true for their first element, so a false result below shows that
  // none was handed over, and the empty seen lists confirm it.
  ElementLister<const View::Unit> view(1);
  ElementLister<Modification::Unit> modification(1);
  ElementLister<Construction::Unit> construction(1);
  EXPECT_FALSE(std::as_const(array).First(view));
  EXPECT_FALSE(std::as_const(array).Last(view));
  EXPECT_FALSE(array.First(modification));
  EXPECT_FALSE(array.Last(modification));
  EXPECT_FALSE(array.First(construction));
  EXPECT_FALSE(array.Last(construction));
  EXPECT_TRUE(view.seen.empty());
  EXPECT_TRUE(modification.seen.empty());
  EXPECT_TRUE(construction.seen.empty());

  const std::unique_ptr<ArrayValueHolder> three = Holding({1, 2, 3});
  // The same lister can be used again because its list is still empty: value 1 is its first
  // element and makes it return true.
  EXPECT_TRUE(std::as_const(*three).First(view));
  EXPECT_EQ(view.seen, (std::vector<long long>{1}));
  // This one does not ask to stop, so Last returns false although it did hand over the 3. A false
  // result alone therefore does not mean that the array is empty.
  ElementLister<Construction::Unit> last(0);
  EXPECT_FALSE(three->Last(last));
  EXPECT_EQ(last.seen, (std::vector<long long>{3}));
}

// The type of the processor selects the layer, and each of the three enumerations has to respect
// the stop: after two elements, after one, and not at all.
TEST(ArrayValueHolder, ForEachStopsWhenTheProcessorSaysSo) {
  const std::unique_ptr<ArrayValueHolder> array = Holding({1, 2, 3, 4});
  ElementLister<const View::Unit> view(2);
  std::as_const(*array).ForEach(view);
  EXPECT_EQ(view.seen, (std::vector<long long>{1, 2}));
  ElementLister<Modification::Unit> modification(1);
  array->ForEach(modification);
  EXPECT_EQ(modification.seen, (std::vector<long long>{1}));
  ElementLister<Construction::Unit> construction(0);
  array->ForEach(construction);
  EXPECT_EQ(construction.seen, (std::vector<long long>{1, 2, 3, 4}));
}

TEST(ArrayValueHolder, AddsOwnedUnitsAtBothEnds) {
  ArrayValueHolder array;
  array.PushBack(DWord(2));
  array.PushFront(DWord(1));
  array.PushBack(DWord(3));
  EXPECT_EQ(Values(array), (std::vector<long long>{1, 2, 3}));
  array.Clear();
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_TRUE(Values(array).empty());
}

// The array grows from {7} to {5, 7} and then to {5, 5, 7}, so the copy of the read-only unit ends
// up at index 2 and the two copies of traited at 0 and 1.
TEST(ArrayValueHolder, CopiesAreDeepAndInMemory) {
  // A read-only test unit: its copy must be an in-memory unit.
  const LyxTest::TestUnit<ScalarValueHolder<unsigned int>> source(7u);
  const UnitPtr traited = WithTrait(DWord(5), "X", Str(u"x"));
  ArrayValueHolder array;
  array.PushBackCopy(source);
  array.PushFrontCopy(*traited);
  array.InsertCopy(1, *traited);
  EXPECT_EQ(Values(array), (std::vector<long long>{5, 5, 7}));

  // Gathers the addresses of the elements for the checks below. The array still owns them, so they
  // hold as long as it is not changed.
  struct Keep final : ItemProcessor<Construction::Unit> {
    bool Process(Construction::Unit& unit) override {
      units.push_back(&unit);
      return false;
    }
    std::vector<Construction::Unit*> units;
  } keep;
  array.ForEach(keep);
  ASSERT_EQ(keep.units.size(), 3u);
  // The source is a test unit of another class; the cast succeeds only if the copy was rebuilt as
  // the in-memory kind.
  EXPECT_NE(dynamic_cast<Object<ScalarValueHolder<unsigned int>>*>(keep.units[2]), nullptr);
  EXPECT_NE(keep.units[0], traited.get());
  EXPECT_TRUE(Util::UnitsEqual(*keep.units[0], *traited));
  EXPECT_TRUE(Util::UnitsEqual(*keep.units[1], *traited));
  // Two copies of one source must be separate units, since the array owns each of its elements.
  EXPECT_NE(keep.units[0], keep.units[1]);
}

// A unit whose reading fails, so that copying it fails.
class UnreadableUnit final : public View::Unit {
 public:
  void Accept(View::UnitReader&) const override { throw std::runtime_error("unreadable"); }
  const View::Traits& GetTraits() const override { return traits_; }

 private:
  // A member, because GetTraits returns a reference that has to stay valid after the call.
  LyxTest::NoTraits traits_;
};

// The copy is finished before the array is touched, so an exception from reading the source leaves
// the content alone. Inserting first and filling in the element afterwards would break this.
TEST(ArrayValueHolder, InsertsNothingWhenTheCopyFails) {
  const std::unique_ptr<ArrayValueHolder> array = Holding({1, 2});
  const UnreadableUnit unreadable;
  // Index 1 is valid for two elements, so the exception comes from the copy and not from the range
  // check.
  EXPECT_THROW(array->InsertCopy(1, unreadable), std::runtime_error);
  EXPECT_THROW(array->PushBackCopy(unreadable), std::runtime_error);
  EXPECT_THROW(array->PushFrontCopy(unreadable), std::runtime_error);
  // The range check comes before the copy.
  EXPECT_THROW(array->InsertCopy(3, unreadable), ModuleError);
  // After four failed calls the array still holds just its two original values.
  EXPECT_EQ(Values(*array), (std::vector<long long>{1, 2}));
}

}  // namespace
}  // namespace Lyx
