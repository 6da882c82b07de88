#include "enterprise/common/async/adaptors.h"

#include <gtest/gtest.h>

#include "enterprise/common/async/completion.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

struct Tracked {
  explicit Tracked(int* count) : count(count) {}
  Tracked(Tracked&& other) noexcept : count(std::exchange(other.count, nullptr)) {}
  ~Tracked() {
    if (count != nullptr) ++*count;
  }
  int* count;
};

TEST(ActionAdaptors, CallTheirCallables) {
  AsyncTest::RecordingHandler handler;
  int calls = 0;
  auto perform = [&](Async::ActionHandler& h) {
    ++calls;
    return Async::CompleteImmediately(h, Common::Error(0x00AB0500, COMMON_ERROR_LOCATION()));
  };
  Async::ActionRefAdaptor<decltype(perform)> by_reference(perform);
  by_reference.Perform(handler);
  Async::Detail::ActionAdaptor<decltype(perform)> owned(perform);
  owned.Perform(handler);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(handler.calls.load(), 2);

  Common::Error seen;
  Async::Detail::ActionHandlerAdaptor receiver([&](const Common::Error& e) { seen = e; });
  receiver.Completed(Common::Error(0x00AB0501, COMMON_ERROR_LOCATION()));
  EXPECT_THAT(seen, HasCode(0x00AB0501));
}

TEST(ActionAdaptors, DataLivesAsLongAsItsOwner) {
  int released = 0;
  {
    auto perform = [](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); };
    Async::Detail::ActionAdaptor<decltype(perform), Tracked> owned(perform, Tracked(&released));
    EXPECT_EQ(released, 0);
  }
  EXPECT_EQ(released, 1);

  std::shared_ptr<AsyncTest::ScriptedJob> job(new AsyncTest::ScriptedJob(),
                                              Async::Detail::LifeCycleCompletion<Tracked>(Tracked(&released)));
  std::shared_ptr<AsyncTest::ScriptedJob> copy = job;
  job.reset();
  EXPECT_EQ(released, 1);
  copy.reset();
  EXPECT_EQ(released, 2);
}

}  // namespace
