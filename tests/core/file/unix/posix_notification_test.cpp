// Change notification of POSIX directories on real folders: the first poll only records, a
// change is reported once until re-armed, registrations per directory object, disappearing
// folders, disabling from inside the callback, a thread that cannot start, the turn of twenty
// directories, and stopping the thread while it calls back. Waits are generous: the thread
// examines each directory about once a second; time is checked only from below.
#include "core/file/unix/posix_notification.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "core/include/file/notification_sink.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/system_call_fakes.h"

namespace {

using namespace std::chrono_literals;
using TestSupport::IsSuccess;

constexpr auto kFirstPoll = 1500ms;     // an idle machine has looked at a new registration by then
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
  // Calls `change` every 200 ms until `reported` holds, for up to 15 s: a change made before the
  // thread's first look at a registration is only recorded, and on a loaded machine that look
  // can come late.
  static bool ChangeUntil(const std::function<bool()>& change, const std::function<bool()>& reported) {
    for (int i = 0; i < 75; ++i) {
      if (!change()) return false;
      std::this_thread::sleep_for(200ms);
      if (reported()) return true;
    }
    return false;
  }
  bool TouchUntil(const std::function<bool()>& reported) {
    int i = 0;
    return ChangeUntil([&] { return TestSupport::WriteWholeFile(folder_ + "/t" + std::to_string(i++), "x"); },
                       reported);
  }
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
    ASSERT_TRUE(TouchUntil([&] { return sink.Calls() >= 1; }));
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
    ASSERT_TRUE(TouchUntil([&] { return sink.Calls() >= 1; }));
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
    EXPECT_TRUE(TouchUntil([&] { return first.Calls() >= 1 && second.Calls() >= 1; }));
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
    // Once a change inside is reported, the thread has had its first look.
    const std::string inside = watched + "/t";
    ASSERT_TRUE(ChangeUntil([&] { return TestSupport::WriteWholeFile(inside, "x") && unlink(inside.c_str()) == 0; },
                            [&] { return sink.Calls() >= 1; }));
    std::this_thread::sleep_for(kQuietPeriod);
    const int seen = sink.Calls();
    ASSERT_EQ(rmdir(watched.c_str()), 0);
    ASSERT_TRUE(sink.WaitForCalls(seen + 1));
    std::this_thread::sleep_for(kQuietPeriod);
    EXPECT_EQ(sink.Calls(), seen + 1);  // gone is reported once
    ASSERT_EQ(mkdir(watched.c_str(), 0700), 0);
    EXPECT_TRUE(sink.WaitForCalls(seen + 2));
  }
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, DisablingInsideTheCallbackEndsTheWatchAfterItReturns) {
  auto dir = std::make_unique<posix_dir>(folder_);
  CountingSink sink(CountingSink::Action::kDisableOwner, dir.get());
  dir->EnableNotification(&sink);
  ASSERT_TRUE(TouchUntil([&] { return sink.Calls() >= 1; }));
  std::this_thread::sleep_for(200ms);
  dir->RearmNotification();  // the registration is gone: nothing to arm
  Touch("b");
  std::this_thread::sleep_for(kQuietPeriod);
  EXPECT_EQ(sink.Calls(), 1);
  dir.reset();
  sink.Release();
  EXPECT_TRUE(sink.Destroyed());
}

TEST_F(PosixNotificationConcurrency, AThreadThatCannotStartRegistersNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = folder_;
  EXPECT_EXIT(
      {
        // A fresh process: its first registration starts the thread.
        CountingSink refused;
        posix_dir dir(folder);
        {
          TestSupport::FailThreadStarts fail(EAGAIN);
          dir.EnableNotification(&refused);
          if (fail.Calls() != 1) std::_Exit(2);
        }
        if (dir.error.GetCode() != 0x40007u) std::_Exit(3);
        const Common::ErrorLocation location = dir.error.GetLocation();
        if (location.function == nullptr || std::strstr(location.function, "EnableNotification") == nullptr) {
          std::_Exit(4);
        }
        if (dir.error.GetReason().IsFailure() || dir.error.GetAsciiParameter("path") != nullptr) std::_Exit(5);
        refused.Release();
        if (!refused.Destroyed(0ms)) std::_Exit(6);  // no reference kept
        // The failed start is not taken for a running thread: the next registration starts it.
        CountingSink sink;
        dir.EnableNotification(&sink);
        if (dir.error.IsFailure()) std::_Exit(7);
        for (int i = 0; !sink.WaitForCalls(1, 200ms); ++i) {
          if (i == 75 || !TestSupport::WriteWholeFile(folder + "/a" + std::to_string(i), "x")) std::_Exit(8);
        }
        dir.EnableNotification(nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The order and times of the folders' examinations, as reported by their sinks.
class ExaminationLog {
 public:
  struct Entry {
    int folder;
    std::chrono::steady_clock::time_point at;
  };
  void Add(int folder) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({folder, now});
    reported_.insert(folder);
    changed_.notify_all();
  }
  void Destroyed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++destroyed_;
    changed_.notify_all();
  }
  bool Reported(int folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    return reported_.count(folder) != 0;
  }
  size_t ReportedFolders() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reported_.size();
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }
  // The entries [from, from + count), waiting up to `limit` for them; empty when they are not there.
  std::vector<Entry> Wait(size_t from, size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, limit, [&] { return entries_.size() >= from + count; })) return {};
    return std::vector<Entry>(entries_.begin() + static_cast<long>(from),
                              entries_.begin() + static_cast<long>(from + count));
  }
  bool WaitDestroyed(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kLongWait, [&] { return destroyed_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
  std::set<int> reported_;
  int destroyed_ = 0;
};

// Gives the folder a modification time it never had before.
bool ChangeFolder(const std::string& path) {
  static std::atomic<time_t> next_seconds{1'000'000};
  const timespec times[2] = {{0, UTIME_OMIT}, {next_seconds.fetch_add(1), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Logs each call, re-arms and changes the folder again, so its every examination is reported.
class ChangingSink : public notification_sink {
 public:
  ChangingSink(ExaminationLog& log, int folder, std::string path) : log_(log), folder_(folder), path_(std::move(path)) {}
  void OnChange(i_dir* dir) override {
    log_.Add(folder_);
    dir->RearmNotification();
    ChangeFolder(path_);
  }
  void Destroy() override { log_.Destroyed(); }

 private:
  ExaminationLog& log_;
  int folder_;
  std::string path_;
};

TEST_F(PosixNotificationConcurrency, TwentyDirectoriesAreExaminedInTurnOneEveryHundredMilliseconds) {
  constexpr int kFolders = 20;
  constexpr auto kWakeUp = 95ms;  // the wait is 100 ms; 5 ms for rounding
  ExaminationLog log;
  std::vector<std::unique_ptr<ChangingSink>> sinks;
  std::vector<std::unique_ptr<posix_dir>> dirs;
  std::vector<std::string> paths;
  for (int i = 0; i < kFolders; ++i) {
    paths.push_back(folder_ + "/d" + std::to_string(i));
    ASSERT_EQ(mkdir(paths.back().c_str(), 0700), 0);
    sinks.push_back(std::make_unique<ChangingSink>(log, i, paths.back()));
    dirs.push_back(std::make_unique<posix_dir>(paths.back()));
    dirs.back()->EnableNotification(sinks.back().get());
    ASSERT_THAT(dirs.back()->error, IsSuccess());
  }
  // The test changes each folder until it is reported once; from then on its sink does.
  const auto give_up = std::chrono::steady_clock::now() + 4 * kLongWait;
  while (log.ReportedFolders() < kFolders) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << log.ReportedFolders() << " folders reported";
    for (int i = 0; i < kFolders; ++i) {
      if (log.Reported(i)) continue;
      ASSERT_TRUE(ChangeFolder(paths[i])) << std::strerror(errno);
    }
    std::this_thread::sleep_for(50ms);
  }
  // Every examination is now reported: a full turn and the first of the next.
  const std::vector<ExaminationLog::Entry> turn = log.Wait(log.Size(), kFolders + 1, 4 * kLongWait);
  ASSERT_EQ(turn.size(), kFolders + 1u);
  std::set<int> seen;
  for (size_t i = 0; i < kFolders; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen.insert(turn[i].folder).second) << "folder " << turn[i].folder << " twice in one turn";
    EXPECT_GE(turn[i + 1].at - turn[i].at, kWakeUp);  // one folder per wake-up
  }
  EXPECT_EQ(turn[kFolders].folder, turn[0].folder);
  EXPECT_GE(turn[kFolders].at - turn[0].at, kFolders * kWakeUp);  // each folder every 2 s

  dirs.clear();
  for (auto& sink : sinks) sink->Release();
  EXPECT_TRUE(log.WaitDestroyed(kFolders));  // a callback still running has returned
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
        for (int i = 0; !sink.entered.load(); ++i) {
          if (i == 75 || !TestSupport::WriteWholeFile(folder + "/a" + std::to_string(i), "x")) std::_Exit(3);
          std::this_thread::sleep_for(200ms);
        }
        StopNotificationThread();
        std::_Exit(sink.left.load() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
