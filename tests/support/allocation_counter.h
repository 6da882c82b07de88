// Counts the heap allocations of the calling thread while a counter lives.
//
//   TestSupport::AllocationCounter counter;
//   ReadSomething();
//   EXPECT_EQ(counter.Count(), 0u);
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

}  // namespace TestSupport
