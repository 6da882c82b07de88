// Tests of the forwarding trace sink: what reaches the logging library, and that only the
// first sink ever made registers. No other test of this program makes one, so this one test
// holds every case.
#include "enterprise/core/addons/logging_bind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "tests/support/log_capture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LoggingBind, OnlyTheFirstRegistersAndEachForwardsWhatItIsHanded) {
  TestSupport::LogCapture capture(1);
  Common::Error error(0x01350016, u"Command failed", Common::ErrorLocation{0x10, "a.cpp", "F", 7});
  error.SetReason(Common::Error(0x01350002, u"Not supported yet", Common::ErrorLocation{0x20, "b.cpp", "G", 8}));
  {
    Logging::Bind first;
    Logging::Bind second;
    EXPECT_TRUE(first.IsRegistered());
    EXPECT_FALSE(second.IsRegistered());
    // Level 1 is below the global trace level 2: it passes because the sink is forced.
    Common::TraceError(1, error);
    Common::Trace(3, 0x00010149, 0x00020003, u"text");
    const unsigned char bytes[] = {0x61, 0xff};
    Common::TraceBuffer(2, 0xfa00, 0x21, u"unit", bytes, sizeof bytes);
  }
  {
    Logging::Bind later;
    EXPECT_FALSE(later.IsRegistered());
    Common::TraceError(4, error);  // no sink is left
  }
  {
    // Called directly, an unregistered sink forwards all the same; context 0 without one.
    Logging::Bind direct;
    direct.Trace(uint32_t{2}, 0x0149, 0x0005, u"plain");
    direct.Trace(uintptr_t{9}, 2, 0x0149, 0x0006, u"with context");
    direct.TraceError(uintptr_t{4}, 3, Common::Error());
    EXPECT_TRUE(direct.ForceAll());
  }
  EXPECT_EQ(capture.Lines(), (Lines{
                                 "1 main - | [error ctx 0] 0x01350016 Command failed <- 0x01350002 Not supported yet",
                                 "3 main - | [trace 0x0149:0x0003 ctx 0] text",
                                 "2 main - | [trace 0xfa00:0x0021 ctx 0] unit [2 bytes 61 ff]",
                                 "2 main - | [trace 0x0149:0x0005 ctx 0] plain",
                                 "2 main - | [trace 0x0149:0x0006 ctx 9] with context",
                                 "3 main - | [error ctx 4] success",
                             }));
}

}  // namespace
