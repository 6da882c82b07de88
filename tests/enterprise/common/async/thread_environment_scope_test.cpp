#include "enterprise/common/async/thread_environment_scope.h"

#include <gtest/gtest.h>

#include "enterprise/common/async/service.h"
#include "platform/async_service_control.h"

namespace {

using PlatformStandin::CurrentEnvironmentLabel;
using PlatformStandin::MakeLabelledEnvironment;

TEST(ThreadEnvironmentScope, EntersForTheScopeAndResumesTheSavedOne) {
  Async::EnvironmentProvider& provider = Async::GetServiceInstance()->GetEnvironmentProvider();
  {
    Async::ThreadEnvironmentScope outer(&provider, MakeLabelledEnvironment("outer"));
    EXPECT_EQ(CurrentEnvironmentLabel(), "outer");
    {
      Async::ThreadEnvironmentScope inner(&provider, MakeLabelledEnvironment("inner"));
      EXPECT_EQ(CurrentEnvironmentLabel(), "inner");
    }
    EXPECT_EQ(CurrentEnvironmentLabel(), "outer");
  }
  EXPECT_EQ(CurrentEnvironmentLabel(), "");
}

TEST(ThreadEnvironmentScope, EmptyEnvironmentChangesNothing) {
  Async::EnvironmentProvider& provider = Async::GetServiceInstance()->GetEnvironmentProvider();
  Async::ThreadEnvironmentScope outer(&provider, MakeLabelledEnvironment("outer"));
  {
    Async::ThreadEnvironmentScope empty(nullptr, nullptr);
    EXPECT_EQ(CurrentEnvironmentLabel(), "outer");
  }
  EXPECT_EQ(CurrentEnvironmentLabel(), "outer");
}

}  // namespace
