// Host texts tested on several threads at once: each call has its own socket and lists.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "enterprise/migration/commands/common/local_host.h"

namespace {

TEST(LocalHostConcurrency, CallsOnSeveralThreadsGetTheirOwnAnswers) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 10; ++i) {
        if (!MigrationManagement::IsLocalHostAddress(u"localhost")) ++wrong;
        // Asks the kernel for the links and finds no such address.
        if (MigrationManagement::IsLocalHostAddress(u"127.0.1.1")) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
