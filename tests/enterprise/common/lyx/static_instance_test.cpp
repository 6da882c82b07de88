/*
 * Checks a holder that makes its unit through a creator function on the first Get and returns the
 * same pointer afterwards. The creators fill a UnitPtr passed by reference, and variants of them
 * leave it null or throw on their first call to test the retry. CountedUnit tracks constructions
 * and live objects in two global counters, which shows whether surplus units are deleted. Tests
 * that read a counter reset it first, since the counters are shared across the tests.
 */
#include "enterprise/common/lyx/static_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using LyxTest::UnitPtr;

// Atomic because the concurrency test can construct and destroy units on several threads at once.
// The live count falls again on destruction while the created count only grows, so the gap between
// them is the number of units already deleted.
std::atomic<int> live_units{0};
std::atomic<int> created_units{0};

// A unit that counts how many of its kind are alive; it shows the value of the unit it wraps.
class CountedUnit final : public Lyx::Construction::Unit {
 public:
  explicit CountedUnit(UnitPtr inner) : inner_(std::move(inner)) {
    ++live_units;
    ++created_units;
  }
  ~CountedUnit() override { --live_units; }
  // A const unique_ptr still gives access to a non-const unit, so as_const is needed to select the
  // reading overload of Accept on the wrapped unit.
  void Accept(Lyx::View::UnitReader& reader) const override { std::as_const(*inner_).Accept(reader); }
  void Accept(Lyx::Modification::UnitWriter& writer) override { inner_->Accept(writer); }
  void Accept(Lyx::Construction::UnitBuilder& builder) override { inner_->Accept(builder); }
  const Lyx::View::Traits& GetTraits() const override { return std::as_const(*inner_).GetTraits(); }
  Lyx::Construction::Traits& GetTraits() override { return inner_->GetTraits(); }

 private:
  UnitPtr inner_;
};

void MakeCounted(UnitPtr& unit) { unit = std::make_unique<CountedUnit>(LyxTest::DWord(42)); }

int null_calls = 0;
// The first call leaves the pointer as it was passed in, and later calls set a dword 7.
void MakeNullFirst(UnitPtr& unit) {
  if (++null_calls > 1) unit = LyxTest::DWord(7);
}

int throwing_calls = 0;
void MakeThrowingFirst(UnitPtr& unit) {
  if (++throwing_calls == 1) throw std::runtime_error("creator failed");
  unit = LyxTest::DWord(8);
}

// Made by constant initialisation: usable from any static initialiser.
constinit Lyx::Util::StaticInstance counted_instance(&MakeCounted);

TEST(StaticInstance, GetMakesTheUnitOnceAndKeepsIt) {
  // The unit of the file-scope counted_instance may be alive and counted already, so the counts
  // start again from zero here.
  live_units = 0;
  created_units = 0;
  {
    Lyx::Util::StaticInstance instance(&MakeCounted);
    const Lyx::Construction::Unit* first = instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instance.Get(), first);
    EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(*first), 42u);
    EXPECT_EQ(created_units.load(), 1);
    EXPECT_EQ(live_units.load(), 1);
  }
  EXPECT_EQ(live_units.load(), 0);  // the instance deletes its unit
}

// A null result is not remembered as final: the second Get runs the creator again. The third
// returns the stored unit, which keeps the number of calls at 2.
TEST(StaticInstance, CreatorsNullIsReturnedAndRetried) {
  null_calls = 0;
  Lyx::Util::StaticInstance instance(&MakeNullFirst);
  EXPECT_EQ(instance.Get(), nullptr);
  const Lyx::Construction::Unit* second = instance.Get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(*second), 7u);
  EXPECT_EQ(instance.Get(), second);
  EXPECT_EQ(null_calls, 2);
}

// The creator's exception passes out of Get and leaves the instance usable. The next Get runs the
// creator a second time and gets the dword 8.
TEST(StaticInstance, ThrowingCreatorPublishesNothing) {
  throwing_calls = 0;
  Lyx::Util::StaticInstance instance(&MakeThrowingFirst);
  EXPECT_THROW(instance.Get(), std::runtime_error);
  const Lyx::Construction::Unit* unit = instance.Get();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(*unit), 8u);
  EXPECT_EQ(throwing_calls, 2);
}

// Threads racing through the first Get may each make a unit, so the created count is only required
// to be at least 1. What must hold is that all 16 see one pointer and that any surplus unit is
// gone, leaving one alive.
TEST(StaticInstanceConcurrency, SixteenThreadsGetOneUnitAndOneSurvives) {
  constexpr int kThreads = 16;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    live_units = 0;
    created_units = 0;
    {
      Lyx::Util::StaticInstance instance(&MakeCounted);
      // Sized before the threads start and never resized, so each thread writes its own slot
      // without a lock. The slots are read only after the joins.
      std::vector<const Lyx::Construction::Unit*> seen(kThreads, nullptr);
      // Holds every thread until all 16 have arrived, which makes their Get calls likely to
      // overlap.
      std::barrier start(kThreads);
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        threads.emplace_back([&, i] {
          start.arrive_and_wait();
          seen[i] = instance.Get();
        });
      }
      for (std::thread& thread : threads) thread.join();
      ASSERT_NE(seen[0], nullptr);
      for (const Lyx::Construction::Unit* unit : seen) EXPECT_EQ(unit, seen[0]);
      EXPECT_GE(created_units.load(), 1);
      EXPECT_EQ(live_units.load(), 1);
      EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(*seen[0]), 42u);
    }
    EXPECT_EQ(live_units.load(), 0);
  }
}

TEST(StaticInstance, ConstantInitialisedInstanceServesFileScope) {
  const Lyx::Construction::Unit* unit = counted_instance.Get();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(counted_instance.Get(), unit);
}

}  // namespace
