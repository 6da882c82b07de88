// Tests of the operational-context accessor over the stand-in library.
#include "enterprise/core/workers/operational_context_accessor_impl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "platform/host_services_control.h"
#include "platform/operational_context.h"
#include "tests/support/trace_recorder.h"

namespace {

// Switches the stand-in's context off for its life.
class NoContext {
 public:
  NoContext() { PlatformStandin::SetOperationalContextPresent(false); }
  ~NoContext() { PlatformStandin::SetOperationalContextPresent(true); }
};

TEST(OperationalContextAccessor, HandsOutTheHostsContextOnEveryThread) {
  Core::OperationalContext* const expected = PlatformStandin::StandinOperationalContext();
  const size_t calls = PlatformStandin::OperationalContextCalls();
  TestSupport::TraceRecorder sink;
  EXPECT_EQ(Core::GetOperationalContextAccessor().GetContext(), expected);
  Core::OperationalContext* on_other_thread = nullptr;
  std::thread([&] { on_other_thread = Core::OperationalContextAccessorImpl().GetContext(); }).join();
  EXPECT_EQ(on_other_thread, expected);
  EXPECT_EQ(PlatformStandin::OperationalContextCalls(), calls + 2);
  EXPECT_TRUE(sink.Errors().empty());
}

TEST(OperationalContextAccessor, NoContextIsTracedAtLevelOneAndGivesNull) {
  const NoContext no_context;
  TestSupport::TraceRecorder sink;
  EXPECT_EQ(Core::GetOperationalContextAccessor().GetContext(), nullptr);
  const std::vector<TestSupport::TracedError> seen = sink.Errors();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].level, 1u);
  const Common::Error& error = seen[0].error;
  EXPECT_EQ(error.GetCode(), 0xB70008u);
  EXPECT_EQ(error.GetLocation().id, 0x53719EEC37E2C4B8ull);
  EXPECT_EQ(error.GetLocation().line, 46u);
  EXPECT_EQ(std::string(error.GetLocation().function), "GetContext");
}

}  // namespace
