// The account cache: real accounts, a fake database that counts its lookups, passing failures,
// records that need a larger buffer, and concurrent lookups.
#include "core/common/account_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Common {
namespace {

// A fake password database of three accounts; uids are far from any real one.
constexpr uint32_t kAlice = 3900000001;
constexpr uint32_t kMissing = 3900000002;
constexpr uint32_t kFlaky = 3900000003;
constexpr uint32_t kLarge = 3900000004;
constexpr uint32_t kTooLarge = 3900000005;
constexpr uint32_t kRefreshed = 3900000007;
// Accounts for the concurrent test: each run takes one that no earlier run has cached.
constexpr uint32_t kConcurrentFirst = 3900100000;
constexpr uint32_t kConcurrentCount = 100000;

std::atomic<int> g_lookups{0};
std::atomic<int> g_flaky_error{0};     // the error the flaky account gives, 0 for none
std::atomic<size_t> g_largest_buffer{0};
std::atomic<int> g_refreshed_home{0};  // which home the refreshed account has

int FakeLookup(uid_t uid, passwd* record, char* buffer, size_t size, passwd** result) {
  ++g_lookups;
  if (size > g_largest_buffer) g_largest_buffer = size;
  *result = nullptr;
  size_t needed = 64;
  if (uid == kLarge) needed = 0x180000;      // one and a half MiB
  if (uid == kTooLarge) needed = 0x300000;   // three MiB
  if (size < needed) return ERANGE;
  if (uid == kMissing) return 0;
  if (uid == kFlaky && g_flaky_error != 0) return g_flaky_error;
  const bool concurrent = uid >= kConcurrentFirst && uid < kConcurrentFirst + kConcurrentCount;
  if (uid != kAlice && uid != kFlaky && uid != kLarge && uid != kTooLarge && !concurrent && uid != kRefreshed) {
    return 0;
  }
  const std::string home = uid == kRefreshed ? "/home/v" + std::to_string(g_refreshed_home.load()) : "/home/alice";
  // The texts live in the caller's buffer, as the C library puts them.
  char* at = buffer;
  auto put = [&at](const std::string& text) {
    char* start = at;
    std::memcpy(at, text.c_str(), text.size() + 1);
    at += text.size() + 1;
    return start;
  };
  record->pw_name = put("alice");
  record->pw_passwd = put("x");
  record->pw_gecos = put("Alice Example");
  record->pw_dir = put(home);
  record->pw_shell = put("/bin/sh");
  record->pw_uid = uid;
  record->pw_gid = 1234;
  *result = record;
  return 0;
}

class AccountCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Detail::SetPasswdLookup(&FakeLookup);
    g_lookups = 0;
    g_flaky_error = 0;
    g_largest_buffer = 0;
  }
  void TearDown() override { Detail::SetPasswdLookup(previous_); }

 private:
  Detail::PasswdLookup previous_ = nullptr;
};

void ExpectEmpty(const PasswdEntry& entry) {
  EXPECT_EQ(entry.uid, 0xFFFFFFFFu);
  EXPECT_EQ(entry.gid, 0xFFFFFFFFu);
  EXPECT_EQ(entry.name, "");
  EXPECT_EQ(entry.full_name, "");
  EXPECT_EQ(entry.home, "");
  EXPECT_EQ(entry.shell, "");
}

TEST(AccountCacheRealDatabase, RootAndAMissingAccount) {
  PasswdEntry root;
  ASSERT_TRUE(GetPasswdEntry(0, root, false));
  EXPECT_EQ(root.uid, 0u);
  EXPECT_EQ(root.gid, 0u);
  EXPECT_EQ(root.name, "root");
  EXPECT_EQ(root.home, "/root");
  PasswdEntry again;
  ASSERT_TRUE(GetPasswdEntry(0, again, true));
  EXPECT_EQ(again.name, "root");

  PasswdEntry missing;
  missing.name = "left over";
  EXPECT_FALSE(GetPasswdEntry(3999999999u, missing, false));
  ExpectEmpty(missing);
}

TEST(AccountCacheEntry, CopiesEveryFieldButThePassword) {
  char name[] = "bob", password[] = "secret", gecos[] = "Bob B", dir[] = "/home/bob", shell[] = "/bin/bash";
  const passwd record{name, password, 42, 43, gecos, dir, shell};
  const PasswdEntry entry(&record);
  EXPECT_EQ(entry.uid, 42u);
  EXPECT_EQ(entry.gid, 43u);
  EXPECT_EQ(entry.name, "bob");
  EXPECT_EQ(entry.full_name, "Bob B");
  EXPECT_EQ(entry.home, "/home/bob");
  EXPECT_EQ(entry.shell, "/bin/bash");
  ExpectEmpty(PasswdEntry(nullptr));
}

TEST_F(AccountCacheTest, SecondCallIsAnsweredFromTheCache) {
  PasswdEntry first;
  ASSERT_TRUE(GetPasswdEntry(kAlice, first, false));
  EXPECT_EQ(first.uid, kAlice);
  EXPECT_EQ(first.gid, 1234u);
  EXPECT_EQ(first.name, "alice");
  EXPECT_EQ(first.full_name, "Alice Example");
  EXPECT_EQ(first.home, "/home/alice");
  EXPECT_EQ(first.shell, "/bin/sh");
  PasswdEntry second;
  ASSERT_TRUE(GetPasswdEntry(kAlice, second, false));
  EXPECT_EQ(second.home, "/home/alice");
  EXPECT_EQ(g_lookups, 1);
}

TEST_F(AccountCacheTest, RefreshAsksAgainAndReplacesTheCachedEntry) {
  g_refreshed_home = 1;
  PasswdEntry entry;
  ASSERT_TRUE(GetPasswdEntry(kRefreshed, entry, false));
  EXPECT_EQ(entry.home, "/home/v1");
  g_refreshed_home = 2;
  ASSERT_TRUE(GetPasswdEntry(kRefreshed, entry, false));
  EXPECT_EQ(entry.home, "/home/v1");
  EXPECT_EQ(g_lookups, 1);
  ASSERT_TRUE(GetPasswdEntry(kRefreshed, entry, true));
  EXPECT_EQ(entry.home, "/home/v2");
  EXPECT_EQ(g_lookups, 2);
  ASSERT_TRUE(GetPasswdEntry(kRefreshed, entry, false));
  EXPECT_EQ(entry.home, "/home/v2");
  EXPECT_EQ(g_lookups, 2);
}

TEST_F(AccountCacheTest, MissingAccountIsCachedToo) {
  PasswdEntry entry;
  EXPECT_FALSE(GetPasswdEntry(kMissing, entry, false));
  ExpectEmpty(entry);
  EXPECT_FALSE(GetPasswdEntry(kMissing, entry, false));
  ExpectEmpty(entry);
  EXPECT_EQ(g_lookups, 1);
}

TEST_F(AccountCacheTest, PassingFailureIsNotCached) {
  for (int error : {EIO, EINTR}) {
    SCOPED_TRACE(error);
    g_lookups = 0;
    g_flaky_error = error;
    PasswdEntry entry;
    EXPECT_FALSE(GetPasswdEntry(kFlaky, entry, false));
    ExpectEmpty(entry);
    EXPECT_FALSE(GetPasswdEntry(kFlaky, entry, false));
    EXPECT_EQ(g_lookups, 2);
  }
  g_flaky_error = 0;
  PasswdEntry entry;
  ASSERT_TRUE(GetPasswdEntry(kFlaky, entry, false));
  EXPECT_EQ(entry.name, "alice");
  // A failed refresh answers "not found" once and keeps the cached account.
  g_flaky_error = EIO;
  EXPECT_FALSE(GetPasswdEntry(kFlaky, entry, true));
  ExpectEmpty(entry);
  ASSERT_TRUE(GetPasswdEntry(kFlaky, entry, false));
  EXPECT_EQ(entry.name, "alice");
}

TEST_F(AccountCacheTest, BufferGrowsWhileTheRecordDoesNotFit) {
  PasswdEntry entry;
  ASSERT_TRUE(GetPasswdEntry(kLarge, entry, false));
  EXPECT_EQ(entry.name, "alice");
  EXPECT_GE(g_largest_buffer.load(), size_t{0x180000});
  EXPECT_LE(g_largest_buffer.load(), size_t{0x200000});
  // Past 1 MiB the buffer is doubled once more, and no further.
  g_largest_buffer = 0;
  EXPECT_FALSE(GetPasswdEntry(kTooLarge, entry, false));
  ExpectEmpty(entry);
  EXPECT_GT(g_largest_buffer.load(), size_t{0x100000});
  EXPECT_LE(g_largest_buffer.load(), size_t{0x200000});
}

using AccountCacheConcurrency = AccountCacheTest;

TEST_F(AccountCacheConcurrency, CallsForOneAccountMakeOneLookup) {
  constexpr int kThreads = 8;
  // The cache lives as long as the process, so a repeated run needs an account of its own.
  static uint32_t runs = 0;
  ASSERT_LT(runs, kConcurrentCount);
  const uint32_t uid = kConcurrentFirst + runs++;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&wrong, uid] {
      for (int round = 0; round < 50; ++round) {
        PasswdEntry entry;
        if (!GetPasswdEntry(uid, entry, false) || entry.uid != uid) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(g_lookups, 1);
}

}  // namespace
}  // namespace Common
