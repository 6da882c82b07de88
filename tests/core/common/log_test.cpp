// Log lines: what reaches the logging library with the call site's tag, and a missing format.
#include "core/common/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace Common {
namespace {

using Lines = std::vector<std::string>;
using TestSupport::LogCapture;

constexpr const char* kFile = "tests/core/common/log_test.cpp";

// Formats a line through the va_list entry.
void LogThroughList(uint32_t level, LineTag tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LogV(level, nullptr, tag, format, arguments);
  va_end(arguments);
}

TEST(Log, WritesTheFormattedLineWithTheCallSitesTag) {
  LogCapture capture;
  const int line = __LINE__ + 1;
  COMMON_LOG(kLogInformation, "Opened %s with %d parts", "a.bin", 3);
  EXPECT_EQ(capture.Lines(), (Lines{"2 main " + std::string(kFile) + ":" + std::to_string(line) +
                                    " virtual void Common::{anonymous}::Log_WritesTheFormattedLineWithTheCallSitesTag_"
                                    "Test::TestBody() | Opened a.bin with 3 parts"}));
}

TEST(Log, GoesToTheNamedChannel) {
  LogCapture capture;
  Logging::Tracer* nrv = Logging_GetTracer("nrv");
  Common::Log(kLogFailure, nrv, MakeLineTag("x.cpp", "void F()", 9), "Too many events (%d)", 50);
  COMMON_LOG_ON(nrv, kLogError, "%s", "second");
  const Lines lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "3 nrv x.cpp:9 void F() | Too many events (50)");
  EXPECT_EQ(lines[1].substr(0, 6), "4 nrv ");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 9), " | second");
}

TEST(Log, LevelsBelowTheLibrarysThresholdAreDropped) {
  LogCapture capture(3);
  const LineTag tag = MakeLineTag("x.cpp", "void F()", 1);
  for (uint32_t level = kLogDetail; level <= kLogAssertion; ++level) Common::Log(level, nullptr, tag, "level %u", level);
  LogThroughList(kLogDetail, tag, "dropped %d", 1);
  LogThroughList(kLogError, tag, "kept %d", 2);
  EXPECT_EQ(capture.Lines(), (Lines{"3 main x.cpp:1 void F() | level 3", "4 main x.cpp:1 void F() | level 4",
                                    "5 main x.cpp:1 void F() | level 5", "4 main x.cpp:1 void F() | kept 2"}));
}

TEST(Log, MissingFormatIsReportedAndNothingIsWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string report = TestSupport::ScratchPath("log_missing_format");
  TestSupport::WriteWholeFile(report, "");
  LogCapture capture;
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "log", 1);
        setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", report.c_str(), 1);
        const char* no_format = nullptr;
        Common::Log(kLogError, nullptr, MakeLineTag("x.cpp", "void F()", 1), no_format);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(capture.Lines().empty());
  const std::string reported = TestSupport::ReadWholeFile(report);
  const std::string expected = "Assertion failed: format, file core/common/log.cpp, line ";
  EXPECT_EQ(reported.substr(0, expected.size()), expected);
  EXPECT_EQ(reported.back(), '\n');
}

}  // namespace
}  // namespace Common
