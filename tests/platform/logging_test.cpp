// The logging library stand-in: line layout, channels, trace entries, destinations and
// concurrent writers.
#include "platform/logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "platform/logging_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;
using TestSupport::LogCapture;

// Sends text, buffers, sections and trace entries through the logging functions and compares the
// captured output with whole expected lines: level, channel, file and line, function, a bar, then
// the text. A test that writes creates its LogCapture first, so its lines land there. Helpers
// build the tags and turn variadic arguments into the va_list that the library functions take.
LoggingLineTag Tag(const char* file, const char* function, uint32_t line) {
  LoggingLineTag tag{};
  Logging_BuildLineTag(&tag, file, function, line);
  return tag;
}

// The tag stands before the format, though the library takes it last, because va_start needs the
// last named parameter before the variadic ones.
void Write(Logging::Tracer* tracer, uint32_t level, LoggingLineTag tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Logging_LogWithTag(tracer, level, format, arguments, tag);
  va_end(arguments);
}

// The caller owns the state and must pass the same object to Logging_LogLeaveSection, which uses
// it to tell whether there is an entered section to close. The null tracer puts the section on the
// main channel.
void EnterSection(LoggingSectionState& state, uint32_t level, LoggingLineTag tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Logging_LogEnterSection(level, nullptr, &state, format, arguments, tag);
  va_end(arguments);
}

TEST(LoggingStandin, ChannelsAreMadeOnceByName) {
  Logging::Tracer* main = Logging_GetTracer(nullptr);
  // A null name, an empty one and "main" all lead to the same channel.
  EXPECT_EQ(Logging_GetTracer(""), main);
  EXPECT_EQ(Logging_GetTracer("main"), main);
  Logging::Tracer* nrv = Logging_GetTracer("nrv");
  EXPECT_NE(nrv, main);
  EXPECT_EQ(Logging_GetTracer("nrv"), nrv);
}

TEST(LoggingStandin, WritesEveryLineOfATextWithTheSamePrefix) {
  LogCapture capture;
  const LoggingLineTag tag = Tag("a.cpp", "int G(char)", 40);
  // The final newline ends the second line and does not start an empty third one.
  Write(nullptr, 2, tag, "first\nsecond\n");
  const char buffer[] = "one\ntwo and more";
  // The length decides where the text ends, not the terminator: 7 characters cover "one", the
  // newline and "two", so " and more" is never written.
  Logging_LogBuffer(Logging_GetTracer("credentials_management"), 4, buffer, 7, tag);
  Write(nullptr, 2, LoggingLineTag{}, "untagged");
  EXPECT_EQ(capture.Lines(), (Lines{"2 main a.cpp:40 int G(char) | first", "2 main a.cpp:40 int G(char) | second",
                                    "4 credentials_management a.cpp:40 int G(char) | one",
                                    "4 credentials_management a.cpp:40 int G(char) | two", "2 main - | untagged"}));
}

TEST(LoggingStandin, ThresholdAppliesToLinesSectionsAndTraces) {
  LogCapture capture(4);
  EXPECT_FALSE(Logging_CheckLevel(nullptr, 3));
  EXPECT_TRUE(Logging_CheckLevel(nullptr, 4));
  const LoggingLineTag tag = Tag("a.cpp", "void F()", 1);
  Write(nullptr, 3, tag, "dropped");
  LoggingSectionState state{};
  EnterSection(state, 3, tag, "dropped");
  // The section was entered below the threshold, so leaving it must write nothing either.
  Logging_LogLeaveSection(3, nullptr, &state, false, tag);
  Logging_GetTracer(nullptr)->TraceText(0, 3, 1, 2, u"dropped");
  Write(nullptr, 4, tag, "kept");
  EXPECT_EQ(capture.Lines(), (Lines{"4 main a.cpp:1 void F() | kept"}));
}

TEST(LoggingStandin, TraceEntriesHaveNoTag) {
  LogCapture capture;
  Logging::Tracer* tracer = Logging_GetTracer("trace");
  // The UTF-16 text comes out as UTF-8, with the last character's surrogate pair joined into one
  // four-byte sequence. The two numbers are padded to four hex digits, so 0x149 and 3 print as
  // 0x0149:0x0003.
  tracer->TraceText(7, 2, 0x149, 3, u"Gr\u00fc\u00dfe \U0001F600");
  // A null text is allowed and leaves the entry empty after its bracket.
  tracer->TraceText(0, 5, 0, 27, nullptr);
  const unsigned char bytes[] = {0x61, 0x00, 0xff};
  tracer->TraceBuffer(1, 2, 0xfa00, 0x21, u"unit", bytes, sizeof bytes);
  Common::Error error(0x01490002, u"Backup failed", Common::ErrorLocation{0x10, "a.cpp", "F", 7});
  // The reason is printed after its error, joined by "<-"; an error without a record prints as
  // "success".
  error.SetReason(Common::Error(0x00FC0031, u"Bad value", Common::ErrorLocation{0x20, "b.cpp", "G", 8}));
  tracer->TraceError(0, 4, error);
  tracer->TraceError(3, 4, Common::Error());
  EXPECT_EQ(capture.Lines(), (Lines{
                                 "2 trace - | [trace 0x0149:0x0003 ctx 7] Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80",
                                 "5 trace - | [trace 0x0000:0x001b ctx 0] ",
                                 "2 trace - | [trace 0xfa00:0x0021 ctx 1] unit [3 bytes 61 00 ff]",
                                 "4 trace - | [error ctx 0] 0x01490002 Backup failed <- 0x00fc0031 Bad value",
                                 "4 trace - | [error ctx 3] success",
                             }));
}

TEST(LoggingStandin, SectionsIndentOnlyTheirOwnThread) {
  LogCapture capture;
  const LoggingLineTag tag = Tag("a.cpp", "void F()", 1);
  LoggingSectionState state{};
  EnterSection(state, 2, tag, "outer %d", 1);
  std::thread other([&] { Write(nullptr, 2, tag, "other thread"); });
  // Joining before the next write fixes the order of the lines. The other thread's line has no
  // indent although the section is open on this one.
  other.join();
  Write(nullptr, 2, tag, "this thread");
  // The true flag marks a leave caused by an exception and adds "(exception)" to the closing line.
  Logging_LogLeaveSection(2, nullptr, &state, true, tag);
  // Leaving twice, or a state never entered, writes nothing.
  Logging_LogLeaveSection(2, nullptr, &state, false, tag);
  LoggingSectionState never{};
  Logging_LogLeaveSection(2, nullptr, &never, false, tag);
  EXPECT_EQ(capture.Lines(), (Lines{"2 main a.cpp:1 void F() | > outer 1", "2 main a.cpp:1 void F() | other thread",
                                    "2 main a.cpp:1 void F() |   this thread",
                                    "2 main a.cpp:1 void F() | < (exception)"}));
}

TEST(LoggingStandin, AFileThatCannotBeOpenedKeepsTheDestination) {
  LogCapture capture;
  // The folder does not exist, so the switch is refused and later lines still reach the capture.
  EXPECT_FALSE(PlatformStandin::SetLogFile(TestSupport::ScratchPath("no/such/folder/x.log")));
  Write(nullptr, 2, Tag("a.cpp", "void F()", 1), "still here");
  EXPECT_EQ(capture.Lines(), (Lines{"2 main a.cpp:1 void F() | still here"}));
}

TEST(LoggingStandin, ConcurrentLinesStayWhole) {
  LogCapture capture;
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // The thread's number serves as the line number in its tag, so each of the 8 * 200 = 1600
      // lines is unique and a lost or doubled one can be told.
      const LoggingLineTag tag = Tag("a.cpp", "void F()", static_cast<uint32_t>(t));
      // The channel is fetched anew for each line, so threads also look up the two shared names at
      // the same time.
      for (int i = 0; i < kLinesEach; ++i) Write(Logging_GetTracer(t % 2 ? "odd" : "even"), 2, tag, "line %d", i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  Lines lines = capture.Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  Lines expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLinesEach; ++i) {
      expected.push_back(std::string("2 ") + (t % 2 ? "odd" : "even") + " a.cpp:" + std::to_string(t) +
                         " void F() | line " + std::to_string(i));
    }
  }
  // Threads interleave in no fixed order, so both lists are sorted. A line torn or mixed with
  // another would still match no expected one.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace
