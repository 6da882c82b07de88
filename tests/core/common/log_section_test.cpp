// Log sections: entry and exit lines, the level decided at construction, and exceptions.
#include "core/common/log_section.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/log.h"
#include "platform/logging_control.h"
#include "tests/support/log_capture.h"

namespace Logging {
namespace {

using Lines = std::vector<std::string>;
using TestSupport::LogCapture;

Common::LineTag Tag(uint32_t line) { return Common::MakeLineTag("s.cpp", "void Run()", line); }

TEST(LogSection, BracketsTheLinesLoggedInside) {
  LogCapture capture;
  {
    Section outer(Common::kLogInformation, Tag(1));
    outer.Enter("Backing up %s", "plan");
    Common::Log(Common::kLogInformation, nullptr, Tag(2), "inside");
    {
      Section inner(Common::kLogDetail, Tag(3));
      inner.Enter();
      Common::Log(Common::kLogInformation, nullptr, Tag(4), "deeper");
    }
    Common::Log(Common::kLogInformation, nullptr, Tag(5), "inside again");
  }
  Common::Log(Common::kLogInformation, nullptr, Tag(6), "after");
  EXPECT_EQ(capture.Lines(), (Lines{
                                 "2 main s.cpp:1 void Run() | > Backing up plan",
                                 "2 main s.cpp:2 void Run() |   inside",
                                 "1 main s.cpp:3 void Run() |   >",
                                 "2 main s.cpp:4 void Run() |     deeper",
                                 "1 main s.cpp:3 void Run() |   <",
                                 "2 main s.cpp:5 void Run() |   inside again",
                                 "2 main s.cpp:1 void Run() | <",
                                 "2 main s.cpp:6 void Run() | after",
                             }));
}

TEST(LogSection, LevelIsCheckedOnceAtConstruction) {
  LogCapture capture(3);
  {
    Section disabled(Common::kLogInformation, Tag(1));
    EXPECT_FALSE(disabled.IsEnabled());
    // The library would now write level 2, but the section decided not to call it.
    PlatformStandin::SetLogThreshold(1);
    disabled.Enter("not written");
  }
  {
    Section enabled(Common::kLogInformation, Tag(2));
    EXPECT_TRUE(enabled.IsEnabled());
    enabled.Enter("written");
  }
  EXPECT_EQ(capture.Lines(), (Lines{"2 main s.cpp:2 void Run() | > written", "2 main s.cpp:2 void Run() | <"}));
}

TEST(LogSection, LeftByAnExceptionSaysSo) {
  LogCapture capture;
  try {
    Section section(Common::kLogInformation, Tag(1));
    section.Enter("failing");
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
    // A section made while this exception is handled is not unwound by it.
    Section handler(Common::kLogInformation, Tag(2));
    handler.Enter("handling");
  }
  EXPECT_EQ(capture.Lines(), (Lines{"2 main s.cpp:1 void Run() | > failing", "2 main s.cpp:1 void Run() | < (exception)",
                                    "2 main s.cpp:2 void Run() | > handling", "2 main s.cpp:2 void Run() | <"}));
}

TEST(LogSection, NeverEnteredWritesNothing) {
  LogCapture capture;
  { Section section(Common::kLogInformation, Tag(1)); }
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace Logging
