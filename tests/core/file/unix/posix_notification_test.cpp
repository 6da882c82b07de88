// Change notification of POSIX directories on real folders: the first poll only records, a
// change is reported once until re-armed, registrations per directory object, disappearing
// folders, disabling from inside the callback, and stopping the thread while it calls back.
// Waits are generous: the thread examines each directory about once a second.
#include "core/file/unix/posix_notification.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/file/unix/posix_dir.h"
#include "core/include/file/notification_sink.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using TestSupport::IsSuccess;

constexpr auto kFirstPoll = 1500ms;     // a new registration is examined by then
constexpr auto kLongWait = 15s;         // a change is reported by then
constexpr auto kQuietPeriod = 2500ms;   // no report expected within this

class CountingSink : public notification_sink {
 public:
  enum class Action { kNothing, kRearm, kDisableOwner };
  explicit CountingSink(Action action = Action::kNothing, posix_dir* owner = nullptr)
      : action_(action), owner_(owner) {}

  void OnChange(i_dir* dir) override {
    if (action_ == Action::kRearm) dir->RearmNotification();
    if (action_ == Action::kDisableOwner) {
      owner_->EnableNotification(nullptr);
      std::this_thread::sleep_for(100ms);  // the record must outlive this call
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
    paths_ += std::u16string(dir->GetFullPath());
    changed_.notify_all();
  }
  void Destroy() override {
    std::lock_guard<std::mutex> lock(mutex_);
    destroyed_ = true;
    changed_.notify_all();
  }

  // True once at least `count` calls were made, waiting up to `limit`.
  bool WaitForCalls(int count, std::chrono::milliseconds limit = kLongWait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return calls_ >= count; });
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // True once the last reference was released, waiting up to `limit` for the thread's.
  bool Destroyed(std::chrono::milliseconds limit = kLongWait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return destroyed_; });
  }
  std::u16string Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  Action action_;
  posix_dir* owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  bool destroyed_ = false;
  std::u16string paths_;
};

class PosixNotificationConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_notification_" + name);
    ASSERT_FALSE(folder_.empty());
  }
  void Touch(const std::string& name) { ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/" + name, "x")); }
  std::string folder_;
};

TEST_F(PosixNotificationConcurrency, AChangeIsReportedOnceUntilRearmed) {
  CountingSink sink;
  {
    posix_dir dir(folder_);
    dir.EnableNotification(&sink);
    EXPECT_THAT(dir.error, IsSuccess());
    std::this_thread::sleep_for(kFirstPoll);
    EXPECT_EQ(sink.Calls(), 0);  // the first poll only records
    Touch("a");
    ASSERT_TRUE(sink.WaitForCalls(1));
    EXPECT_EQ(sink.Paths(), dir.GetFullPath());
    Touch("b");
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(sink.Calls(), 1);
    dir.RearmNotification();
    EXPECT_TRUE(sink.WaitForCalls(2));
  }
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, RearmingInsideTheCallbackKeepsTheWatch) {
  CountingSink sink(CountingSink::Action::kRearm);
  {
    posix_dir dir(folder_);
    dir.EnableNotification(&sink);
    std::this_thread::sleep_for(kFirstPoll);
    Touch("a");
    ASSERT_TRUE(sink.WaitForCalls(1));
    std::this_thread::sleep_for(100ms);
    Touch("b");
    EXPECT_TRUE(sink.WaitForCalls(2));
  }
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, EachDirectoryObjectHasOneRegistration) {
  CountingSink replaced;
  CountingSink first;
  CountingSink second;
  {
    posix_dir dir(folder_);
    posix_dir same_path(folder_);
    dir.EnableNotification(&replaced);
    dir.EnableNotification(&first);
    same_path.EnableNotification(&second);
    std::this_thread::sleep_for(kFirstPoll);
    Touch("a");
    EXPECT_TRUE(first.WaitForCalls(1));
    EXPECT_TRUE(second.WaitForCalls(1));
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(second.Calls(), 1);
    EXPECT_EQ(replaced.Calls(), 0);
    replaced.Release();
    EXPECT_TRUE(replaced.Destroyed());  // the replaced registration gave its reference back
  }
  first.Release();
  second.Release();
  EXPECT_TRUE(first.Destroyed());
  EXPECT_TRUE(second.Destroyed());
}

TEST_F(PosixNotificationConcurrency, AFolderThatGoesAndComesBackIsReportedEachTime) {
  const std::string watched = folder_ + "/watched";
  ASSERT_EQ(mkdir(watched.c_str(), 0700), 0);
  CountingSink sink(CountingSink::Action::kRearm);
  {
    posix_dir dir(watched);
    dir.EnableNotification(&sink);
    std::this_thread::sleep_for(kFirstPoll);
    ASSERT_EQ(rmdir(watched.c_str()), 0);
    ASSERT_TRUE(sink.WaitForCalls(1));
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(sink.Calls(), 1);  // gone is reported once
    ASSERT_EQ(mkdir(watched.c_str(), 0700), 0);
    EXPECT_TRUE(sink.WaitForCalls(2));
  }
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, DisablingInsideTheCallbackEndsTheWatchAfterItReturns) {
  auto dir = std::make_unique<posix_dir>(folder_);
  CountingSink sink(CountingSink::Action::kDisableOwner, dir.get());
  dir->EnableNotification(&sink);
  std::this_thread::sleep_for(kFirstPoll);
  Touch("a");
  ASSERT_TRUE(sink.WaitForCalls(1));
  std::this_thread::sleep_for(200ms);
  dir->RearmNotification();  // the registration is gone: nothing to arm
  Touch("b");
  std::this_thread::sleep_for(kQuietPeriod);
  EXPECT_EQ(sink.Calls(), 1);
  dir.reset();
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, StoppingTheThreadWaitsForARunningCallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = folder_;
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "off", 1);  // the registration left is reported at the stop
        class SlowSink : public notification_sink {
         public:
          void OnChange(i_dir*) override {
            entered.store(true);
            std::this_thread::sleep_for(300ms);
            left.store(true);
          }
          void Destroy() override {}
          std::atomic<bool> entered{false};
          std::atomic<bool> left{false};
        } sink;
        posix_dir dir(folder);
        dir.EnableNotification(&sink);
        std::this_thread::sleep_for(kFirstPoll);
        if (!TestSupport::WriteWholeFile(folder + "/a", "x")) std::_Exit(2);
        for (int i = 0; i < 1500 && !sink.entered.load(); ++i) std::this_thread::sleep_for(10ms);
        if (!sink.entered.load()) std::_Exit(3);
        StopNotificationThread();
        std::_Exit(sink.left.load() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
