/*
 * Checks the handle that KeepAlive makes from a job factory and an object to be kept: it acts as
 * the job and owns the object as well. Markers write their names to a log on destruction, which
 * makes the order of release visible. The last test fails one allocation after another to show
 * that the kept object is released on each failing path.
 */
#include "enterprise/common/async/detail/keep_alive.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

// Appends its name to the log when destroyed.
struct Marker {
  // The log is borrowed and written to by the destructor, so it must be declared before anything
  // that holds a marker.
  Marker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Marker() { log_->push_back(name_); }
  std::vector<std::string>* log_;
  std::string name_;
};

class MarkedJob final : public Async::BaseJob {
 public:
  explicit MarkedJob(std::vector<std::string>* log) : marker_(log, "job") {}
  void Cancel() override {}

 private:
  Marker marker_;
};

TEST(KeepAlive, ReleasesTheJobBeforeWhatItKeeps) {
  std::vector<std::string> log;
  {
    auto kept = std::make_shared<Marker>(&log, "kept");
    std::shared_ptr<Async::Job> handle =
        Async::Detail::KeepAlive([&] { return std::make_shared<MarkedJob>(&log); }, std::move(kept));
    ASSERT_NE(handle, nullptr);
    // The handle points at the factory's job itself and not at a wrapper around it.
    EXPECT_NE(dynamic_cast<MarkedJob*>(handle.get()), nullptr);
    EXPECT_TRUE(log.empty());
  }
  // The job goes first, so it can still use the kept object while it is being destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"job", "kept"}));
}

TEST(KeepAlive, AnEmptyJobReleasesWhatItKeepsAtOnce) {
  std::vector<std::string> log;
  const auto handle =
      Async::Detail::KeepAlive([] { return std::shared_ptr<Async::Job>(); }, std::make_shared<Marker>(&log, "kept"));
  EXPECT_EQ(handle, nullptr);
  // The handle is still in scope here, but an empty one holds nothing back.
  EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST(KeepAlive, NothingStartsWhenTheRecordCannotBeMade) {
  // Pass n fails the n-th allocation. The loop ends with the first n that is never reached, when
  // the call has succeeded.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    std::vector<std::string> log;
    int starts = 0;
    auto kept = std::make_shared<Marker>(&log, "kept");
    std::shared_ptr<Async::Job> handle;
    bool thrown = false;
    {
      TestSupport::FailNthAllocation fail(n);
      try {
        handle = Async::Detail::KeepAlive(
            [&] {
              ++starts;
              return std::make_shared<MarkedJob>(&log);
            },
            std::move(kept));
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
      if (!fail.Failed()) {
        EXPECT_FALSE(thrown);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(starts, 1);
        break;
      }
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(handle, nullptr);
    if (n == 1) {
      // With no record there is nowhere to keep the object, so the factory must not have started
      // anything yet.
      EXPECT_EQ(starts, 0) << "the record is the first allocation";
    }
    // The local `kept` is still in scope, so this entry shows that KeepAlive had taken the object
    // over and released it while throwing. No "job" entry means that no job was built.
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
  }
}

}  // namespace
