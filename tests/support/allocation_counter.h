// Counts the heap allocations of the calling thread while a counter lives, and makes one of
// them fail.
//
//   TestSupport::AllocationCounter counter;
//   ReadSomething();
//   EXPECT_EQ(counter.Count(), 0u);
//
//   for (uint64_t n = 1;; ++n) {
//     TestSupport::FailNthAllocation fail(n);
//     try { DoSomething(); } catch (const std::bad_alloc&) {}
//     if (!fail.Failed()) break;  // nothing left to fail
//   }
#pragma once
#include <cstdint>

namespace TestSupport {

// Counters do not nest; other threads' allocations are not counted.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations seen so far.
  uint64_t Count() const;
};

// The `n`-th operator new (plain or array; n >= 1) of the calling thread from now on throws
// std::bad_alloc. Only that one fails; the destructor disarms it.
// Failures do not nest; other threads' allocations are not counted. To fail an allocation of
// a thread the test does not run, make the object on that thread (say, in a callback).
class FailNthAllocation {
 public:
  explicit FailNthAllocation(uint64_t n);
  ~FailNthAllocation();
  FailNthAllocation(const FailNthAllocation&) = delete;
  FailNthAllocation& operator=(const FailNthAllocation&) = delete;

  // Whether the `n`-th allocation was reached and failed.
  bool Failed() const;
};

}  // namespace TestSupport
