#include "enterprise/common/async/barrier_debug_tracer.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

TEST(BarrierDebugTracer, TracesFailuresAtLevelOne) {
  AsyncTest::TraceRecorder traces;
  Async::BarrierDebugTracer& tracer = Async::GetBarrierDebugTracer();
  EXPECT_EQ(&tracer, &Async::GetBarrierDebugTracer());
  tracer.Accumulate(nullptr, Common::Success);
  tracer.Accumulate(nullptr, Common::Error(0x00AB0081, COMMON_ERROR_LOCATION()));
  ASSERT_EQ(traces.Errors().size(), 1u);
  EXPECT_EQ(traces.Errors()[0].level, 1u);
  EXPECT_THAT(traces.Errors()[0].error, TestSupport::HasCode(0x00AB0081));
}

}  // namespace
