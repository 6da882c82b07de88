#include "enterprise/common/lyx/detail/unit_allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Lyx::Detail::AllocateUnitBlock;
using Lyx::Detail::FreeUnitBlock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCached = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCached = false;
#else
constexpr bool kCached = true;
#endif
#else
constexpr bool kCached = true;
#endif

TEST(UnitAllocation, BlocksOfEverySizeAreAlignedAndWritable) {
  for (size_t size = 1; size <= 300; ++size) {
    SCOPED_TRACE(size);
    void* block = AllocateUnitBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0xab, size);
    FreeUnitBlock(block, size);
  }
}

TEST(UnitAllocation, AFreedBlockServesTheNextAllocationOfItsSizeClass) {
  if (!kCached) GTEST_SKIP() << "no cache under AddressSanitizer";
  void* freed = AllocateUnitBlock(40);
  FreeUnitBlock(freed, 40);
  void* other_class = AllocateUnitBlock(32);  // 17 to 32 bytes: another class
  void* same_class = AllocateUnitBlock(33);   // 33 to 48 bytes, like 40
  EXPECT_NE(other_class, freed);
  EXPECT_EQ(same_class, freed);
  FreeUnitBlock(other_class, 32);
  FreeUnitBlock(same_class, 33);
}

TEST(UnitAllocationConcurrency, BlocksMayBeFreedOnAnotherThread) {
  // Sizes 8, 16, ... 512, cached and not.
  const auto size_of = [](size_t i) { return 8 * (i + 1); };
  constexpr size_t kCount = 64;
  std::vector<void*> made_here;
  for (size_t i = 0; i < kCount; ++i) made_here.push_back(AllocateUnitBlock(size_of(i)));
  std::vector<void*> made_there;
  std::thread other([&] {
    for (size_t i = 0; i < kCount; ++i) FreeUnitBlock(made_here[i], size_of(i));
    for (size_t i = 0; i < kCount; ++i) made_there.push_back(AllocateUnitBlock(size_of(i)));
  });
  other.join();
  for (size_t i = 0; i < kCount; ++i) {
    std::memset(made_there[i], 0, size_of(i));
    FreeUnitBlock(made_there[i], size_of(i));
  }
}

}  // namespace
