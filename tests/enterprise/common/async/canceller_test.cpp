// The standard canceller: once-only cancels, late registrations, expired and throwing
// callbacks, registration handles, the thrown cancel error, and racing registrations.
#include "enterprise/common/async/canceller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

class Callback final : public AppBackup::CancelCallback {
 public:
  explicit Callback(std::function<void()> body = {}) : body_(std::move(body)) {}
  void OnCancel() override {
    calls.fetch_add(1);
    thread = std::this_thread::get_id();
    if (body_) body_();
  }
  std::atomic<int> calls{0};
  std::thread::id thread;

 private:
  std::function<void()> body_;
};

TEST(StandardCanceller, CallsEachCallbackOnceInRegistrationOrder) {
  auto canceller = AppBackup::CreateStandardCanceller();
  std::vector<int> order;
  auto first = std::make_shared<Callback>([&] {
    order.push_back(1);
    EXPECT_TRUE(canceller->IsCancelled());  // set before any callback runs
  });
  auto second = std::make_shared<Callback>([&] { order.push_back(2); });
  auto gone = std::make_shared<Callback>([&] { order.push_back(3); });
  auto third = std::make_shared<Callback>([&] { order.push_back(4); });
  auto r1 = canceller->RegisterCallback(first);
  auto r2 = canceller->RegisterCallback(second);
  auto r3 = canceller->RegisterCallback(gone);
  auto r4 = canceller->RegisterCallback(third);
  gone.reset();  // its owner is gone: skipped
  EXPECT_FALSE(canceller->IsCancelled());
  canceller->Cancel();
  canceller->Cancel();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(first->calls.load(), 1);
}

TEST(StandardCanceller, ARegistrationAfterTheCancelIsCalledAtOnceOnTheRegisteringThread) {
  auto canceller = AppBackup::CreateStandardCanceller();
  canceller->Cancel();
  auto callback = std::make_shared<Callback>();
  std::thread other([&] {
    auto registration = canceller->RegisterCallback(callback);
    EXPECT_EQ(callback->calls.load(), 1);
    EXPECT_EQ(callback->thread, std::this_thread::get_id());
  });
  other.join();
}

TEST(StandardCanceller, ACallbackRegisteringDuringDeliveryIsCalledOnce) {
  auto canceller = AppBackup::CreateStandardCanceller();
  auto late = std::make_shared<Callback>();
  AppBackup::CallbackRegistration late_registration;
  auto registering = std::make_shared<Callback>([&] { late_registration = canceller->RegisterCallback(late); });
  auto registration = canceller->RegisterCallback(registering);
  canceller->Cancel();
  EXPECT_EQ(late->calls.load(), 1);
}

TEST(StandardCanceller, RegistrationHandles) {
  auto callback = std::make_shared<Callback>();
  {
    SCOPED_TRACE("destroyed before the cancel: not called");
    auto canceller = AppBackup::CreateStandardCanceller();
    { auto registration = canceller->RegisterCallback(callback); }
    canceller->Cancel();
    EXPECT_EQ(callback->calls.load(), 0);
  }
  {
    SCOPED_TRACE("moved: still registered once");
    auto canceller = AppBackup::CreateStandardCanceller();
    auto registration = canceller->RegisterCallback(callback);
    AppBackup::CallbackRegistration moved = std::move(registration);
    canceller->Cancel();
    EXPECT_EQ(callback->calls.load(), 1);
  }
  {
    SCOPED_TRACE("outliving the canceller: no effect");
    auto canceller = AppBackup::CreateStandardCanceller();
    auto registration = canceller->RegisterCallback(callback);
    canceller.reset();
  }
}

TEST(StandardCanceller, ThrowIfCancelledThrowsWithTheCallersLocation) {
  auto canceller = AppBackup::CreateStandardCanceller();
  const Common::ErrorLocation location{0x1234, "caller.cpp", "Work", 42};
  canceller->ThrowIfCancelled(location);
  canceller->Cancel();
  const auto e = TestSupport::ExpectThrows<Common::Error>([&] { canceller->ThrowIfCancelled(location); });
  EXPECT_THAT(e, HasCode(0x4000Fu));
  EXPECT_EQ(e.GetLocation().id, 0x1234u);
  EXPECT_EQ(e.GetLocation().line, 42u);
  EXPECT_EQ(std::string(e.GetLocation().function), "Work");
  EXPECT_THAT(e, TextIs("The operation was cancelled."));
}

TEST(StandardCanceller, ThrowingCallbacks) {
  TestSupport::LogCapture capture(1);
  auto canceller = AppBackup::CreateStandardCanceller();
  auto failing = std::make_shared<Callback>(
      [] { throw Common::Error(0x01490002, u"Handler failed", Common::ErrorLocation{1, "h.cpp", "OnCancel", 3}); });
  auto out_of_memory = std::make_shared<Callback>([] { throw std::bad_alloc(); });
  auto after = std::make_shared<Callback>();
  auto r1 = canceller->RegisterCallback(failing);
  auto r2 = canceller->RegisterCallback(out_of_memory);
  auto r3 = canceller->RegisterCallback(after);
  canceller->Cancel();
  EXPECT_EQ(after->calls.load(), 1);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"1 main - | [error ctx 0] 0x01490002 Handler failed",
                                                      "1 main - | [error ctx 0] 0x0000fff2"}));
}

TEST(StandardCanceller, AnotherExceptionLeavesCancelAndSkipsTheRest) {
  auto canceller = AppBackup::CreateStandardCanceller();
  auto throwing = std::make_shared<Callback>([] { throw std::runtime_error("boom"); });
  auto after = std::make_shared<Callback>();
  auto r1 = canceller->RegisterCallback(throwing);
  auto r2 = canceller->RegisterCallback(after);
  EXPECT_THROW(canceller->Cancel(), std::runtime_error);
  EXPECT_EQ(after->calls.load(), 0);
  EXPECT_TRUE(canceller->IsCancelled());
  canceller->Cancel();
  EXPECT_EQ(after->calls.load(), 0);
}

// Registrations and handle destructions on several threads race one Cancel: a callback whose
// handle lives past the cancel is called exactly once, any other at most once.
TEST(CancellerConcurrency, RegistrationsAndReleasesRaceCancel) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 20) {
    ++rounds;
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    auto canceller = AppBackup::CreateStandardCanceller();
    std::vector<std::shared_ptr<Callback>> kept(kThreads * kEach);
    std::vector<std::shared_ptr<Callback>> released(kThreads * kEach);
    std::vector<AppBackup::CallbackRegistration> kept_registrations(kThreads * kEach);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) {
        }
        for (int i = 0; i < kEach; ++i) {
          const int n = t * kEach + i;
          kept[n] = std::make_shared<Callback>();
          released[n] = std::make_shared<Callback>();
          kept_registrations[n] = canceller->RegisterCallback(kept[n]);
          auto temporary = canceller->RegisterCallback(released[n]);
        }
      });
    }
    go.store(true);
    canceller->Cancel();
    for (std::thread& t : threads) t.join();
    for (int n = 0; n < kThreads * kEach; ++n) {
      ASSERT_EQ(kept[n]->calls.load(), 1) << n;
      ASSERT_LE(released[n]->calls.load(), 1) << n;
    }
  }
}

}  // namespace
