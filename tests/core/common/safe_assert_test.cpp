// Safe assertions: what each setting makes reach the log stream and the event sink, whether
// execution goes on, and the limit on reports. Settings are read once per process, so every
// case runs in a fresh death-test child that sets the environment before its first assertion.
#include "core/common/safe_assert.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/traced_run.h"

namespace Common {
namespace {

using TestSupport::ReadWholeFile;
using TestSupport::ScratchPath;
using TestSupport::WriteWholeFile;

// Each case is a round trip through scratch files that share a run name. The parent resets the
// files, a death-test child points its streams and settings at them, asserts and turns the verdict
// into its exit code, and the parent then compares what the files hold. Files carry the results
// because nothing in the child's memory comes back. Most cases are rows of a table that
// RunSettingsCase works through; the others write their child's body in place. The last group runs
// bodies under a tracer and looks at the traps they raise.
constexpr const char* kMessage = "Assertion failed: x > 0, file dir/a.cpp, line 12\n";
// Stands in the log before a run, so that a handler which truncates the log instead of appending
// to it is noticed.
constexpr const char* kEarlierLine = "earlier line\n";

// Where BRIMTEL_SAFE_ASSERT_LOGFILE points.
enum class LogFile { kUnset, kStdout, kStderr, kFile, kUnopenable };
// Where the report is expected.
enum class Where { kNowhere, kStdout, kStderr, kFile };
// Seen from the parent, these are exit code 0, exit code 1 and death by SIGABRT. A handler that is
// switched off makes SafeAssert return false.
enum class Outcome { kGoesOn, kSwitchedOff, kAborts };
// A stack is an event of its own that follows the message's event.
enum class Events { kNone, kMessage, kMessageAndStack };

const char* NameOf(LogFile log_file) {
  switch (log_file) {
    case LogFile::kUnset:
      return "unset";
    case LogFile::kStdout:
      return "stdout";
    case LogFile::kStderr:
      return "stderr";
    case LogFile::kFile:
      return "a file";
    case LogFile::kUnopenable:
      return "a file that cannot be opened";
  }
  // Reached only by a value outside the enumerators; it gives that path a return value.
  return "?";
}

// PathOf("macro", "log") names the scratch file "macro.log". Parent and child both build their
// paths here, so they agree as long as the run name is the same.
std::string PathOf(const std::string& run, const char* what) { return ScratchPath(run + "." + what); }

// The event sink of a child: appends "[level,facility,code] text" to the events file, line
// feeds of the text written as '|'.
std::string* g_events_path = nullptr;
// Opening and closing the file for each event puts the line out at once, so it survives a child
// that aborts right afterwards.
void RecordEvent(uint32_t level, uint32_t facility, uint32_t code, const char* text) {
  std::string line = "[" + std::to_string(level) + "," + std::to_string(facility) + "," + std::to_string(code) + "] ";
  // With line feeds replaced, one event takes exactly one line of the file, and a line feed at the
  // end of the event's own text would show up as a '|' before the real one.
  for (const char* c = text; *c != '\0'; ++c) line += *c == '\n' ? '|' : *c;
  FILE* file = std::fopen(g_events_path->c_str(), "a");
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

void Redirect(int descriptor, const std::string& path) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // After this the stream's descriptor refers to the open file by itself, so the first descriptor
  // can be closed without undoing the redirection.
  dup2(file, descriptor);
  close(file);
}

// Child side: standard output and error go to files, the settings come from the environment,
// and one assertion runs. Exits 0 when it said to go on, 1 when not.
[[noreturn]] void AssertInChild(const std::string& run, const char* settings, LogFile log_file,
                                const char* expression = "x > 0") {
  // Text still buffered from before would otherwise be written after the switch, land in the run's
  // files and break the comparisons with an exact or empty text.
  std::fflush(stdout);
  std::fflush(stderr);
  Redirect(STDOUT_FILENO, PathOf(run, "out"));
  Redirect(STDERR_FILENO, PathOf(run, "err"));
  // Null and "" are different cases: null removes the variable, while "" leaves it set but empty.
  // The table has a row for each.
  if (settings != nullptr) {
    setenv("BRIMTEL_SAFE_ASSERT", settings, 1);
  } else {
    unsetenv("BRIMTEL_SAFE_ASSERT");
  }
  switch (log_file) {
    case LogFile::kUnset:
      unsetenv("BRIMTEL_SAFE_ASSERT_LOGFILE");
      break;
    case LogFile::kStdout:
      setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", "stdout", 1);
      break;
    case LogFile::kStderr:
      setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", "stderr", 1);
      break;
    case LogFile::kFile:
      setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "log").c_str(), 1);
      break;
    case LogFile::kUnopenable:
      // The folders on this path are not created, so opening the log fails and the report is
      // expected on standard error instead.
      setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "no/such/folder/log").c_str(), 1);
      break;
  }
  // Never freed, so the path stays valid for the sink until the process ends.
  g_events_path = new std::string(PathOf(run, "events"));
  // Must come before the assertion, or its events would not reach the file.
  SetSafeAssertEventSink(&RecordEvent);
  // The default expression together with this file name and line number make up the text of
  // kMessage; change them together.
  const bool go_on = SafeAssert(expression, "dir/a.cpp", 12);
  std::exit(go_on ? 0 : 1);
}

// Parent side: prepares the files of one run.
void PrepareRun(const std::string& run) {
  // RecordEvent appends, so events of an earlier run would count towards this one if the file
  // stayed. Removing the stream files keeps their old text from being taken for this run's output
  // if the child fails before it redirects.
  for (const char* what : {"out", "err", "events"}) std::remove(PathOf(run, what).c_str());
  ASSERT_TRUE(WriteWholeFile(PathOf(run, "log"), kEarlierLine));
}

// Checks a stream's text: the message, then stack lines when `stack`, and nothing else.
void ExpectReport(const std::string& text, bool stack) {
  // Has to be an ASSERT: a text shorter than the message would make the substr below throw.
  ASSERT_EQ(text.substr(0, std::string(kMessage).size()), kMessage) << text;
  const std::string rest = text.substr(std::string(kMessage).size());
  if (!stack) {
    EXPECT_EQ(rest, "");
    return;
  }
  // Frames of this program name it as their module.
  EXPECT_NE(rest.find("module_tests"), std::string::npos) << rest;
  EXPECT_EQ(rest.back(), '\n');
}

void ExpectEvents(const std::string& events, Events expected) {
  // The numbers are level, facility and code in the order RecordEvent prints them. The line feed
  // that ends kMessage is matched by the one RecordEvent adds, so the event's own text must come
  // without one.
  const std::string message_event = std::string("[5,0,27] ") + kMessage;
  switch (expected) {
    case Events::kNone:
      EXPECT_EQ(events, "");
      return;
    case Events::kMessage:
      EXPECT_EQ(events, message_event);
      return;
    case Events::kMessageAndStack: {
      ASSERT_EQ(events.substr(0, message_event.size()), message_event);
      const std::string stack_event = events.substr(message_event.size());
      ASSERT_EQ(stack_event.substr(0, 9), "[5,0,27] ");
      EXPECT_NE(stack_event.find("module_tests"), std::string::npos) << stack_event;
      // One event: the frames joined by line feeds, no line feed at the end.
      EXPECT_EQ(stack_event.find('\n'), stack_event.size() - 1);
      // A separator proves that at least two frames were joined.
      EXPECT_NE(stack_event.find('|'), std::string::npos);
      // The last character is the line feed RecordEvent wrote, which makes this one the end of the
      // event's text.
      EXPECT_NE(stack_event[stack_event.size() - 2], '|');
      return;
    }
  }
}

class SafeAssertTest : public ::testing::Test {
 protected:
  // In this style the child starts the test program anew and runs the test again up to its own
  // EXPECT_EXIT, so it does not inherit settings already read by the parent. The code ahead of
  // that point, PrepareRun included, runs in the child too, so run names must come out the same in
  // both processes.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// log_file is what the variable names and report_to is where the message must land; the two differ
// when the log cannot be opened or is not asked for. stack_lines concerns only a stream that gets
// a report, so it is false for "event stack", whose stack shows in events alone.
struct SettingsCase {
  const char* settings;  // null: unset
  LogFile log_file;
  Outcome outcome;
  Where report_to;
  bool stack_lines;
  Events events;
};

// "stack" adds to a report but causes none, so alone it leaves no trace. Blanks only are a list
// without words, which reports nothing, whereas "" brings the defaults and ignores the named log
// file. Mask digits are hexadecimal with or without the prefix: "24" acts like "0x24", which
// matches the "log abort" row, and 0x48 matches "event stack". "break" and "msgbox" go on here
// because no debugger is attached; kDebuggerCases covers the other situation.
constexpr SettingsCase kSettingsCases[] = {
    // Defaults: debug, log, event and stack, to standard error.
    {nullptr, LogFile::kUnset, Outcome::kGoesOn, Where::kStderr, true, Events::kMessageAndStack},
    {"", LogFile::kFile, Outcome::kGoesOn, Where::kStderr, true, Events::kMessageAndStack},
    // Each word.
    {"log", LogFile::kUnset, Outcome::kGoesOn, Where::kStderr, false, Events::kNone},
    {"log", LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kNone},
    {"log", LogFile::kStdout, Outcome::kGoesOn, Where::kStdout, false, Events::kNone},
    {"log", LogFile::kStderr, Outcome::kGoesOn, Where::kStderr, false, Events::kNone},
    {"log", LogFile::kUnopenable, Outcome::kGoesOn, Where::kStderr, false, Events::kNone},
    {"event", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kMessage},
    {"log stack", LogFile::kFile, Outcome::kGoesOn, Where::kFile, true, Events::kNone},
    {"event stack", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kMessageAndStack},
    {"stack log\tevent", LogFile::kFile, Outcome::kGoesOn, Where::kFile, true, Events::kMessageAndStack},
    {"debug", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    {"debug stack", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    {"stack", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    {"break", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    {"msgbox", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    {"log abort", LogFile::kFile, Outcome::kAborts, Where::kFile, false, Events::kNone},
    {"  log   ", LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kNone},
    {"   ", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kNone},
    // An unknown word switches the handler off, whatever stands before or after it.
    {"log foo", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"foo log event", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"LOG", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"log,event", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    // Hexadecimal masks.
    {"0x24", LogFile::kFile, Outcome::kAborts, Where::kFile, false, Events::kNone},
    {"24", LogFile::kFile, Outcome::kAborts, Where::kFile, false, Events::kNone},
    {"0X4", LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kNone},
    {"0x0c", LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kMessage},
    {"4C", LogFile::kFile, Outcome::kGoesOn, Where::kFile, true, Events::kMessageAndStack},
    {"0x48", LogFile::kFile, Outcome::kGoesOn, Where::kNowhere, false, Events::kMessageAndStack},
    {"0x4", LogFile::kStdout, Outcome::kGoesOn, Where::kStdout, false, Events::kNone},
    {"ffffffffffffffff", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    // 0 is no mask; as a word it is unknown.
    {"0", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"0x0", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"0x", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    {"0x4 ", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
    // Seventeen digits do not fit in the mask.
    {"10000000000000004", LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false, Events::kNone},
};

void RunSettingsCase(const std::string& run, const char* settings, LogFile log_file, Outcome outcome,
                     Where report_to, bool stack_lines, Events events) {
  PrepareRun(run);
  switch (outcome) {
    case Outcome::kGoesOn:
      EXPECT_EXIT(AssertInChild(run, settings, log_file), ::testing::ExitedWithCode(0), "");
      break;
    case Outcome::kSwitchedOff:
      EXPECT_EXIT(AssertInChild(run, settings, log_file), ::testing::ExitedWithCode(1), "");
      break;
    case Outcome::kAborts:
      // The report is still checked below, so it must have been written out before the abort.
      EXPECT_EXIT(AssertInChild(run, settings, log_file), ::testing::KilledBySignal(SIGABRT), "");
      break;
  }
  const std::string out = ReadWholeFile(PathOf(run, "out"));
  const std::string err = ReadWholeFile(PathOf(run, "err"));
  const std::string log = ReadWholeFile(PathOf(run, "log"));
  // Checks that the earlier line survived, and also guards the substr below, which throws on a log
  // shorter than that line.
  ASSERT_EQ(log.substr(0, std::string(kEarlierLine).size()), kEarlierLine);
  const std::string appended = log.substr(std::string(kEarlierLine).size());
  switch (report_to) {
    // All three places are read for each row, so a report that reaches the right place and a
    // second one as well is a failure too.
    case Where::kNowhere:
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, "");
      EXPECT_EQ(appended, "");
      break;
    case Where::kStdout:
      ExpectReport(out, stack_lines);
      EXPECT_EQ(err, "");
      EXPECT_EQ(appended, "");
      break;
    case Where::kStderr:
      EXPECT_EQ(out, "");
      ExpectReport(err, stack_lines);
      EXPECT_EQ(appended, "");
      break;
    case Where::kFile:
      EXPECT_EQ(out, "");
      EXPECT_EQ(err, "");
      ExpectReport(appended, stack_lines);
      break;
  }
  // Where no event is expected the file does not exist, since PrepareRun removed it and only
  // RecordEvent makes it; this relies on a missing file reading as an empty text.
  ExpectEvents(ReadWholeFile(PathOf(run, "events")), events);
}

TEST_F(SafeAssertTest, ReportsAsTheSettingsSay) {
  // Gives each row its own files: settings0, settings1 and so on.
  int index = 0;
  for (const SettingsCase& c : kSettingsCases) {
    // Keeps the unset row apart from the empty one, which shows as a pair of quotes.
    const std::string label = c.settings == nullptr ? "(unset)" : "\"" + std::string(c.settings) + "\"";
    SCOPED_TRACE(label + ", log file " + NameOf(c.log_file));
    RunSettingsCase("settings" + std::to_string(index++), c.settings, c.log_file, c.outcome, c.report_to,
                    c.stack_lines, c.events);
  }
}

// The counts are exact: 124 blanks and "log" make 127 characters, and 125 blanks make 128, so the
// "g" falls off. In the third list "log" and 124 blanks fill the 127, and "foo" starts just behind
// them.
TEST_F(SafeAssertTest, OnlyTheFirst127CharactersOfAWordListCount) {
  // "log" ends at character 127 and counts whole.
  const std::string whole = std::string(124, ' ') + "log";
  RunSettingsCase("limit_whole", whole.c_str(), LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kNone);
  // One blank more cuts it to "lo", an unknown word.
  const std::string cut = std::string(125, ' ') + "log";
  RunSettingsCase("limit_cut", cut.c_str(), LogFile::kFile, Outcome::kSwitchedOff, Where::kNowhere, false,
                  Events::kNone);
  // An unknown word past the limit is not seen.
  const std::string past = "log" + std::string(124, ' ') + "foo";
  RunSettingsCase("limit_past", past.c_str(), LogFile::kFile, Outcome::kGoesOn, Where::kFile, false, Events::kNone);
}

// "Assertion failed: " takes 18 characters, which leaves room for 521 of the 600 letters; the file
// and line are lost entirely. The line feed is added after the cut, so the whole line has 540
// characters.
TEST_F(SafeAssertTest, MessageIsCutAt539Characters) {
  const std::string run = "long";
  PrepareRun(run);
  const std::string expression(600, 'e');
  EXPECT_EXIT(AssertInChild(run, "log", LogFile::kFile, expression.c_str()), ::testing::ExitedWithCode(0), "");
  const std::string full = "Assertion failed: " + expression + ", file dir/a.cpp, line 12";
  EXPECT_EQ(ReadWholeFile(PathOf(run, "log")), kEarlierLine + full.substr(0, 539) + "\n");
}

// Both conditions give true: the first because it holds, the second because "log" lets execution
// go on. The exit code cannot tell them apart, but the exact comparison of the log shows that the
// one that held wrote nothing.
TEST_F(SafeAssertTest, MacroReportsTheConditionTextFileAndLine) {
  const std::string run = "macro";
  PrepareRun(run);
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "log", 1);
        setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "log").c_str(), 1);
        const bool held = COMMON_SAFE_ASSERT(2 + 2 == 4);
        const bool failed = COMMON_SAFE_ASSERT(1 + 1 == 3);
        std::exit(held && failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The 4 is the distance up to the failing assertion, so a line added or removed in between has
  // to be counted here.
  const int line = __LINE__ - 4;  // the line of the failing assertion
  EXPECT_EQ(ReadWholeFile(PathOf(run, "log")),
            std::string(kEarlierLine) + "Assertion failed: 1 + 1 == 3, file tests/core/common/safe_assert_test.cpp, line " +
                std::to_string(line) + "\n");
}

// Calls the handler directly with a null message. The message line is then left out, while the
// stack is still written and the result still says to go on.
TEST_F(SafeAssertTest, HandlerWithoutMessageReportsOnlyTheStack) {
  const std::string run = "nomessage";
  PrepareRun(run);
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "log stack", 1);
        setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "log").c_str(), 1);
        std::exit(HandleSafeAssert("x", "dir/a.cpp", 12, nullptr) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string appended = ReadWholeFile(PathOf(run, "log")).substr(std::string(kEarlierLine).size());
  EXPECT_EQ(appended.find("Assertion failed"), std::string::npos);
  EXPECT_NE(appended.find("module_tests"), std::string::npos) << appended;
}

// "foo" would switch the handler off if it were read, making the second call return false and
// write nothing. Exit code 0 and the second line in the log each show that it was not.
TEST_F(SafeAssertTest, SettingsAreReadOnce) {
  const std::string run = "once";
  PrepareRun(run);
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "log", 1);
        setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "log").c_str(), 1);
        SafeAssert("first", "a.cpp", 1);
        // Changes after the first assertion are not seen.
        setenv("BRIMTEL_SAFE_ASSERT", "foo", 1);
        std::exit(SafeAssert("second", "a.cpp", 2) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadWholeFile(PathOf(run, "log")), std::string(kEarlierLine) +
                                                    "Assertion failed: first, file a.cpp, line 1\n"
                                                    "Assertion failed: second, file a.cpp, line 2\n");
}

// The lines of `text` that are assertion messages or the line of reports left out, in order;
// stack lines are left out.
std::string ReportLines(const std::string& text) {
  std::string lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // For a last line without a line feed, end is npos and the count runs past the end, which
    // substr cuts to the rest of the text.
    const std::string line = text.substr(at, end - at);
    if (line.find("Assertion failed") != std::string::npos || line.find("not reported") != std::string::npos) {
      lines += line + "\n";
    }
    // Needed before the step below: npos + 1 wraps to 0 and the loop would begin again at the
    // start of the text.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST_F(SafeAssertTest, ReportLimitCountsTheRestInOneLineWithoutAStack) {
  const std::string run = "report_limit";
  PrepareRun(run);
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "log event stack", 1);
        setenv("BRIMTEL_SAFE_ASSERT_LOGFILE", PathOf(run, "log").c_str(), 1);
        g_events_path = new std::string(PathOf(run, "events"));
        SetSafeAssertEventSink(&RecordEvent);
        bool go_on = true;
        {
          const SafeAssertReportLimit limit(2, "dir/s.cpp", 7);
          const SafeAssertReportLimit inner(0, "dir/t.cpp", 8);  // changes nothing
          for (int line = 1; line <= 5; ++line) go_on = SafeAssert("x", "a.cpp", line) && go_on;
          // Another thread's reports are not limited.
          std::thread other([] { SafeAssert("other thread", "a.cpp", 6); });
          other.join();
        }
        {
          const SafeAssertReportLimit limit(1, "dir/s.cpp", 9);
          go_on = SafeAssert("y", "a.cpp", 10) && go_on;  // at the limit: no line
        }
        go_on = SafeAssert("z", "a.cpp", 11) && go_on;  // no limit in force
        std::exit(go_on ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The count of 3 comes after the other thread's report because it is written when the outer
  // limit's scope ends, and it carries the file and line given to that limit, not those of an
  // assertion.
  const std::string expected =
      "Assertion failed: x, file a.cpp, line 1\n"
      "Assertion failed: x, file a.cpp, line 2\n"
      "Assertion failed: other thread, file a.cpp, line 6\n"
      "Failed assertions not reported: 3, file dir/s.cpp, line 7\n"
      "Assertion failed: y, file a.cpp, line 10\n"
      "Assertion failed: z, file a.cpp, line 11\n";
  const std::string log = ReadWholeFile(PathOf(run, "log")).substr(std::string(kEarlierLine).size());
  // Stack lines vary with the build and the machine, so only the filtered lines are compared as a
  // whole.
  EXPECT_EQ(ReportLines(log), expected);
  // No stack follows the line: the next report comes right after it.
  EXPECT_NE(log.find("line 7\nAssertion failed: y,"), std::string::npos) << log;
  const std::string expected_events =
      "[5,0,27] Assertion failed: x, file a.cpp, line 1\n"
      "[5,0,27] Assertion failed: x, file a.cpp, line 2\n"
      "[5,0,27] Assertion failed: other thread, file a.cpp, line 6\n"
      "[5,0,27] Failed assertions not reported: 3, file dir/s.cpp, line 7\n"
      "[5,0,27] Assertion failed: y, file a.cpp, line 10\n"
      "[5,0,27] Assertion failed: z, file a.cpp, line 11\n";
  const std::string events = ReadWholeFile(PathOf(run, "events"));
  // The stack events hold neither phrase that ReportLines looks for and drop out, which leaves the
  // same sequence as in the log.
  EXPECT_EQ(ReportLines(events), expected_events);
  EXPECT_NE(events.find("[5,0,27] Failed assertions not reported: 3, file dir/s.cpp, line 7\n"
                        "[5,0,27] Assertion failed: y,"),
            std::string::npos)
      << events;
}

// Bodies run under a tracer: each sets its words and asserts once; the exit code is 0 when
// the assertion said to go on.
int AssertWith(const char* settings) {
  // Must precede the assertion, as settings are read at the first one; each body therefore needs a
  // process that has not asserted yet.
  setenv("BRIMTEL_SAFE_ASSERT", settings, 1);
  return SafeAssert("x > 0", "dir/a.cpp", 12) ? 0 : 1;
}
int AssertWithBreak() { return AssertWith("break"); }
int AssertWithMsgBox() { return AssertWith("msgbox"); }
int AssertWithLog() { return AssertWith("log"); }
// Without an expression "msgbox" does not stop in the debugger, though a message is given; its row
// expects no trap and a result that says to go on.
int HandleWithoutExpressionWithMsgBox() {
  setenv("BRIMTEL_SAFE_ASSERT", "msgbox", 1);
  return HandleSafeAssert(nullptr, "dir/a.cpp", 12, "message") ? 0 : 1;
}

// expected is compared with the text Describe makes of the traced run, so it must follow that
// wording exactly.
struct DebuggerCase {
  const char* label;
  int (*body)();
  const char* expected;
};

// The same "break" and "msgbox" that go on with code 0 in kSettingsCases raise one trap under a
// tracer, and the assertion then returns false, hence exit 1. "log" shows that tracing alone
// changes nothing.
const DebuggerCase kDebuggerCases[] = {
    {"break", &AssertWithBreak, "exit 1, traps 1"},
    {"msgbox", &AssertWithMsgBox, "exit 1, traps 1"},
    {"msgbox without expression", &HandleWithoutExpressionWithMsgBox, "exit 0, traps 0"},
    {"log", &AssertWithLog, "exit 0, traps 0"},
};

TEST_F(SafeAssertTest, StopsInAnAttachedDebugger) {
  for (const DebuggerCase& c : kDebuggerCases) {
    SCOPED_TRACE(c.label);
    // The tracing happens inside the death-test child, so its outcome comes back to the parent
    // through this file.
    const std::string result = ScratchPath(std::string("debugger ") + c.label);
    EXPECT_EXIT(
        {
          WriteWholeFile(result, Describe(TestSupport::RunUnderTracer(c.body)));
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string traced = ReadWholeFile(result);
    // Tracing can be forbidden by the system the tests run on. The skip leaves the whole test,
    // including the rows still to come, since they would meet the same refusal.
    if (traced == "not traced") GTEST_SKIP() << "tracing is not permitted here";
    EXPECT_EQ(traced, c.expected);
  }
}

}  // namespace
}  // namespace Common
