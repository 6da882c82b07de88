/*
 * Exercises the unit block allocator by allocating and freeing blocks of many sizes on one thread
 * or across two, and by watching how many chunks it holds through UnitChunksHeld. The chunk tests
 * share one pattern: take the count as a baseline, do the work on a thread of its own, join it,
 * then expect the baseline again. The join has to come first, because a thread's pool and current
 * chunk are given back only when it ends. Every free passes the size that was allocated.
 * Expectations that need cached blocks are skipped when kCached is false, while the others run in
 * both setups.
 */
#include "enterprise/common/lyx/detail/unit_allocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"

namespace {

using Lyx::Detail::AllocateUnitBlock;
using Lyx::Detail::FreeUnitBlock;
using Lyx::Detail::kPooledChunksPerThread;
using Lyx::Detail::kUnitChunkSize;
using Lyx::Detail::UnitChunksHeld;

#if defined(__SANITIZE_ADDRESS__)
// The checks are nested because a preprocessor without __has_feature could not parse a call to it,
// even behind a defined() test in the same condition.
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
    // Alignment to max_align_t lets a block hold an object of any type without extended alignment,
    // whatever its size.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0xab, size);
    FreeUnitBlock(block, size);
  }
}

TEST(UnitAllocation, AFreedBlockServesTheNextAllocationOfItsSizeClass) {
  if (!kCached) GTEST_SKIP() << "no cache under AddressSanitizer";
  void* freed = AllocateUnitBlock(40);
  FreeUnitBlock(freed, 40);
  // The other class is asked first on purpose. If 32 bytes were served from the same list as 40,
  // this call would take the freed block and both expectations below would fail.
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
  // The two threads take turns and never overlap: the vectors need no lock because starting the
  // thread and joining it order every access to them.
  std::thread other([&] {
    // All frees come before the first allocation, so this thread may be handed the very blocks
    // that the main thread made.
    for (size_t i = 0; i < kCount; ++i) FreeUnitBlock(made_here[i], size_of(i));
    for (size_t i = 0; i < kCount; ++i) made_there.push_back(AllocateUnitBlock(size_of(i)));
  });
  other.join();
  for (size_t i = 0; i < kCount; ++i) {
    std::memset(made_there[i], 0, size_of(i));
    FreeUnitBlock(made_there[i], size_of(i));
  }
}

// Chunks are only counted where blocks come from them.
bool ChunksCounted() { return kCached; }

// Runs `body` on a thread of its own, which has ended when this returns.
template <typename F>
void OnOwnThread(F body) {
  // The thread gets a copy of `body`, but a lambda that captures by reference still writes to the
  // caller's variables, which the join makes readable afterwards.
  std::thread thread(body);
  thread.join();
}

// An array of `items` composites, each with a text, a number and a trait: about 200 bytes of
// blocks an item.
LyxTest::UnitPtr ItemTree(int items) {
  using namespace LyxTest;  // NOLINT: the unit makers
  UnitPtr array = Factory().CreateArray();
  for (int i = 0; i < items; ++i) {
    // The last letter of the path repeats every 26 items while the size differs for each: item 27
    // gets "/srv/itemb" and 27 * 977 = 26379.
    ArrayOf(*array).PushBack(WithTrait(Composite(Prop("Path", Str(u"/srv/item" + std::u16string(1, u'a' + i % 26))),
                                                 Prop("Size", QWord(static_cast<unsigned long long>(i) * 977))),
                                       "Is", Str(u"Item")));
  }
  return WithTrait(std::move(array), "Version", DWord(3));
}

TEST(UnitAllocation, ChunksGoBackOnceEveryBlockIsFreedAndTheThreadEnds) {
  if (!ChunksCounted()) GTEST_SKIP() << "no chunks under AddressSanitizer";
  // The baseline is needed because the count is not per thread: blocks held by the main thread
  // from earlier work may keep chunks of their own.
  const size_t before = UnitChunksHeld();
  OnOwnThread([&] {
    // Three chunks' worth of 64-byte blocks, then the same again after freeing the first.
    std::vector<void*> blocks;
    // A chunk has room for at most kUnitChunkSize / 64 of these blocks, so this many cannot fit in
    // fewer than three.
    for (size_t i = 0; i < 3 * kUnitChunkSize / 64; ++i) blocks.push_back(AllocateUnitBlock(64));
    EXPECT_GE(UnitChunksHeld() - before, 3u);
    for (void* block : blocks) FreeUnitBlock(block, 64);
    const size_t emptied = UnitChunksHeld() - before;
    // With no live block left, the thread may keep a full pool and the one chunk it is allocating
    // from.
    EXPECT_LE(emptied, kPooledChunksPerThread + 1);
    blocks.clear();
    for (size_t i = 0; i < 3 * kUnitChunkSize / 64; ++i) blocks.push_back(AllocateUnitBlock(64));
    EXPECT_LE(UnitChunksHeld() - before, emptied + 1) << "the pooled chunks serve again";
    for (void* block : blocks) FreeUnitBlock(block, 64);
  });
  EXPECT_EQ(UnitChunksHeld(), before) << "the thread's pool and current chunk went with it";
}

TEST(UnitAllocation, AChunkLivesWhileOneOfItsBlocksDoes) {
  if (!ChunksCounted()) GTEST_SKIP() << "no chunks under AddressSanitizer";
  const size_t before = UnitChunksHeld();
  std::vector<void*> survivors;
  OnOwnThread([&] {
    // One block of each chunk outlives the thread that made it.
    std::vector<void*> blocks;
    for (size_t i = 0; i < 4 * kUnitChunkSize / 128; ++i) blocks.push_back(AllocateUnitBlock(128));
    for (size_t i = 0; i < blocks.size(); ++i) {
      // Survivors are kUnitChunkSize / 128 blocks apart, at least as many as a chunk can hold, so
      // no two of them share a chunk and four chunks stay pinned.
      if (i % (kUnitChunkSize / 128) == 7) {
        std::memset(blocks[i], 0x5c, 128);
        survivors.push_back(blocks[i]);
      } else {
        FreeUnitBlock(blocks[i], 128);
      }
    }
  });
  EXPECT_EQ(survivors.size(), 4u);
  EXPECT_GE(UnitChunksHeld() - before, 4u) << "chunks with a live block stay";
  OnOwnThread([&] {
    for (void* block : survivors) {
      // The last byte still has its pattern, so the block's memory outlived the thread that
      // allocated it.
      EXPECT_EQ(static_cast<unsigned char*>(block)[127], 0x5c);
      FreeUnitBlock(block, 128);
    }
  });
  EXPECT_EQ(UnitChunksHeld(), before) << "the last free on another thread let each chunk go";
}

TEST(UnitAllocationConcurrency, BlocksFreedOnAnotherThreadWhileTheOwnerBuilds) {
  const size_t before = UnitChunksHeld();
  std::mutex mutex;
  std::deque<std::pair<unsigned char*, size_t>> handed_over;
  std::atomic<bool> done{false};
  std::thread freer([&] {
    for (;;) {
      std::pair<unsigned char*, size_t> block{nullptr, 0};
      {
        // The lock covers only the queue. The free below runs outside it, so it can truly coincide
        // with the owner's allocations.
        std::lock_guard<std::mutex> lock(mutex);
        if (!handed_over.empty()) {
          block = handed_over.front();
          handed_over.pop_front();
        }
      }
      if (block.first == nullptr) {
        if (done.load()) break;
        std::this_thread::yield();
        continue;
      }
      // The owner fills each block with the low byte of its size, so a block that was handed out
      // twice would likely show another value here. A size of 275 leaves 19.
      EXPECT_EQ(block.first[block.second - 1], static_cast<unsigned char>(block.second));
      FreeUnitBlock(block.first, block.second);
    }
  });
  OnOwnThread([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    std::vector<std::pair<unsigned char*, size_t>> kept;
    // The loop runs for at least 300 ms and at least 20000 blocks, whichever takes longer, so a
    // slow machine still does enough work.
    for (size_t i = 0; std::chrono::steady_clock::now() < end || i < 20000; ++i) {
      // Sizes run from 16 to 315 in a scattered order: i = 1 gives 53, i = 7 gives 275, i = 9
      // gives 49.
      const size_t size = 16 + (i * 37) % 300;
      auto* block = static_cast<unsigned char*>(AllocateUnitBlock(size));
      std::memset(block, static_cast<int>(size & 0xff), size);
      if (i % 3 == 0) {
        kept.emplace_back(block, size);  // freed here, some while their chunk is current
      } else {
        std::lock_guard<std::mutex> lock(mutex);
        handed_over.emplace_back(block, size);
      }
      if (kept.size() == 64) {
        for (auto [kept_block, kept_size] : kept) FreeUnitBlock(kept_block, kept_size);
        kept.clear();
      }
    }
    for (auto [kept_block, kept_size] : kept) FreeUnitBlock(kept_block, kept_size);
  });
  done.store(true);
  freer.join();
  EXPECT_EQ(UnitChunksHeld(), before);
}

TEST(UnitAllocation, AFailedCopyLeavesNothingBehindAndTheSourceAsItWas) {
  const LyxTest::UnitPtr source = ItemTree(600);  // several chunks
  const LyxTest::UnitPtr twin = ItemTree(600);
  // Taken after both trees are built, so their chunks belong to the baseline.
  const size_t before = UnitChunksHeld();
  // Every failure point is tried where blocks come from chunks; one in 13 where each block is
  // an allocation of its own.
  const uint64_t step = ChunksCounted() ? 1 : 13;
  uint64_t failures = 0;
  OnOwnThread([&] {
    // The failing allocation moves further into the copy each round, until a copy finishes without
    // reaching it. That round ends the loop.
    for (uint64_t n = 1;; n += step) {
      SCOPED_TRACE(n);
      bool failed = false;
      {
        // The inner scope ends the injected failure before the expectations run, so their own
        // allocations are not hit.
        TestSupport::FailNthAllocation fail(n);
        try {
          const LyxTest::UnitPtr copy = Lyx::Util::Copy(*source, LyxTest::Factory());
        } catch (const std::bad_alloc&) {
          failed = true;
        }
        if (!fail.Failed()) break;
      }
      // A failed allocation has to reach the caller as bad_alloc and may not be swallowed on the
      // way.
      EXPECT_TRUE(failed);
      ++failures;
    }
  });
  EXPECT_GT(failures, 0u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*source, *twin));
  EXPECT_EQ(UnitChunksHeld(), before) << "a block of a failed copy was not freed";
}

TEST(UnitAllocation, MemoryHeldStaysBoundedOverManyBuildsAndDestroys) {
  if (!ChunksCounted()) GTEST_SKIP() << "no chunks under AddressSanitizer";
  const LyxTest::UnitPtr source = ItemTree(2000);
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(*source, bytes);
  const size_t before = UnitChunksHeld();
  OnOwnThread([&] {
    size_t first_peak = 0;
    for (int cycle = 0; cycle < 60; ++cycle) {
      SCOPED_TRACE(cycle);
      {
        const LyxTest::UnitPtr read = Lyx::Util::UnitFromBinary(bytes, LyxTest::Factory());
        const LyxTest::UnitPtr copy = Lyx::Util::Copy(*read, LyxTest::Factory());
        const size_t peak = UnitChunksHeld() - before;
        // The first cycle sets the mark for the rest, so a leak of even a few chunks a cycle would
        // soon pass it.
        if (cycle == 0) first_peak = peak;
        EXPECT_LE(peak, first_peak + 1) << "a later tree needs more chunks than the first";
      }
      // Once both trees are gone: the current chunk and the pool, at most 544 KiB.
      EXPECT_LE(UnitChunksHeld() - before, kPooledChunksPerThread + 1);
    }
    // The trees must outgrow the pool, or the bound checked after each cycle would hold without
    // any chunk being given back.
    EXPECT_GT(first_peak, kPooledChunksPerThread + 1);
  });
  EXPECT_EQ(UnitChunksHeld(), before);
}

}  // namespace
