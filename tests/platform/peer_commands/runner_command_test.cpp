/*
 * Runs real programs through the command runners and checks what they print, how their failures
 * are reported and what a cancel leaves behind. The fixture registers both runners with one shared
 * output object, starts them through the facade and sends program output to a file that the tests
 * read back. Failures arrive nested: the command's error outside, the runner's as its reason and,
 * where a system call failed, the POSIX error below that. The cancel tests watch /proc, so they
 * can tell a process that has ended from one that was also reaped.
 */
#include "platform/peer_commands/runner_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "platform/facade_standin.h"
#include "platform/peer_commands/program_run.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/platform/peer_commands/runner_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

using RunnerTest::Parameters;
using RunnerTest::Request;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

bool Exists(const std::string& path) {
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The runners in process, offered through the facade stand-in, their output into a file.
struct RunnerForReal : ::testing::Test {
  RunnerForReal() : output(std::make_shared<PlatformStandin::RunnerOutput>()), facade(factories, &host.services) {
    // Both factories hold the same output object, so a later SetPath from a test reaches the
    // runner whichever id it is started under.
    factories.Add(std::make_shared<PlatformStandin::RunnerFactory>(PlatformStandin::PreCommandRunnerId(), output));
    factories.Add(std::make_shared<PlatformStandin::RunnerFactory>(PlatformStandin::PostCommandRunnerId(), output));
    work = TestSupport::FreshScratchFolder("runner_work");
    // Kept apart from the work folder, so that a file found in the work folder came from the
    // program or from the test itself.
    const std::string outside = TestSupport::FreshScratchFolder("runner_output");
    output_path = outside + "/out";
    // EXPECT and not ASSERT, since a constructor cannot return early with a fatal failure.
    EXPECT_TRUE(TestSupport::WriteWholeFile(output_path, ""));
    output->SetPath(output_path);
  }

  // Runs the pre-command runner to its end: success, or the failure it ends with.
  Common::Error Run(const std::u16string& command, const std::u16string& arguments, const std::u16string& directory) {
    // Started under the pre-command id; GetResult then blocks until the program has ended, so
    // callers can read the output file straight away.
    std::unique_ptr<Runtime::ActivityClient> client =
        facade.StartActivity(Request(PlatformStandin::PreCommandRunnerId(), Parameters(command, arguments, directory)));
    try {
      (void)client->GetResult();
    } catch (const Common::Error& error) {
      return error;
    }
    // A default error stands for success, which lets callers use IsSuccess and HasCode on the same
    // return value.
    return Common::Error();
  }
  std::u16string Work() const { return std::u16string(work.begin(), work.end()); }

  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  std::shared_ptr<PlatformStandin::RunnerOutput> output;
  PlatformStandin::FacadeStandin facade;
  std::string work;
  std::string output_path;
};

TEST_F(RunnerForReal, EchoGetsShellCharactersAsTextAndNothingRunsThem) {
  // Starts capturing before the run, so the lines the runner logs at its start are seen too.
  TestSupport::LogCapture capture(1);
  EXPECT_THAT(Run(u"/bin/echo", u"a; touch x $(id)", Work()), TestSupport::IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(output_path), "a; touch x $(id)\n");
  // Had a shell read the arguments, "touch x" would have made this file in the working directory.
  EXPECT_FALSE(Exists(work + "/x"));
  const std::vector<std::string> lines = capture.Lines();
  // The program's path is logged but its arguments are not. Finding the path also shows that the
  // log was captured at all, which gives the next check its meaning.
  EXPECT_TRUE(AnyLineHas(lines, "/bin/echo"));
  EXPECT_FALSE(AnyLineHas(lines, "touch"));
}

TEST_F(RunnerForReal, WordsReachTheProgramAsSplitAndPathLookupFindsIt) {
  // The splitter leaves \n inside the quotes as two characters, and printf itself turns them into
  // a newline. printf reuses its format for each remaining argument, so every word appears on its
  // own line in brackets, and blanks inside a word stay visible.
  EXPECT_THAT(Run(u"printf", u"\"[%s]\\n\" a; touch x $(id) \"two  words\" \"q\\\"uote\" back\\slash *", Work()),
              TestSupport::IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(output_path),
            "[a;]\n[touch]\n[x]\n[$(id)]\n[two  words]\n[q\"uote]\n[back\\slash]\n[*]\n");
  EXPECT_FALSE(Exists(work + "/x"));
}

TEST_F(RunnerForReal, RunsInTheWorkingDirectoryAndAShellOnlyWhenNamed) {
  // The semicolon separates two commands here because the named program is a shell that gets the
  // quoted text as one word.
  EXPECT_THAT(Run(u"/bin/sh", u"-c \"pwd; touch made\"", Work()), TestSupport::IsSuccess());
  // pwd prints the folder the program was started in, which has to be the one passed as the
  // working directory.
  EXPECT_EQ(TestSupport::ReadWholeFile(output_path), work + "\n");
  EXPECT_TRUE(Exists(work + "/made"));
}

TEST_F(RunnerForReal, FailuresEndTheActivityWithAnError) {
  struct Case {
    const char* name;
    std::u16string command;
    std::u16string arguments;
    std::u16string directory;
    // The code of the runner's own error, which is the reason inside the outer failure and not the
    // outer code.
    uint32_t code;
  };
  // Nothing creates this folder, so entering it has to fail.
  const std::u16string missing_folder = Work() + u"/missing";
  const Case cases[] = {
      {"exit status 3", u"/bin/sh", u"-c \"exit 3\"", Work(), PlatformStandin::kProgramExitCode},
      {"a signal", u"/bin/sh", u"-c \"kill -9 $$\"", Work(), PlatformStandin::kProgramSignalCode},
      {"a missing program with a path", u"/nonexistent/program", u"", Work(), PlatformStandin::kProgramStartCode},
      {"a missing program in PATH", u"no-such-program-anywhere", u"", Work(), PlatformStandin::kProgramStartCode},
      {"a missing folder", u"/bin/echo", u"a", missing_folder, PlatformStandin::kProgramDirectoryCode},
      {"no program", u"", u"a", Work(), PlatformStandin::kProgramCommandLineCode},
      {"an open quote", u"/bin/echo", u"\"a", Work(), PlatformStandin::kProgramCommandLineCode},
  };
  // The cases share one fixture, so a child left behind by any of them would still show in the
  // check after the loop.
  for (const Case& c : cases) {
    const Common::Error result = Run(c.command, c.arguments, c.directory);
    // The command base's failure, whose reason is the runner's.
    EXPECT_THAT(result, HasCode(0x01350016u)) << c.name;
    EXPECT_THAT(result.GetReason(), HasCode(c.code)) << c.name;
    if (c.code == PlatformStandin::kProgramExitCode) {
      EXPECT_EQ(result.GetReason().GetNumberParameter("ExitCode"), 3u);
    }
    // The shell sends signal 9 to itself through $$, and the same number has to come back in the
    // error.
    if (c.code == PlatformStandin::kProgramSignalCode) {
      EXPECT_EQ(result.GetReason().GetNumberParameter("Signal"), 9u);
    }
    // Start and directory failures come from a system call, so a third level holds the POSIX
    // error. ENOENT fits all three rows: the missing path, the name not found in PATH and the
    // missing folder.
    if (c.code == PlatformStandin::kProgramStartCode || c.code == PlatformStandin::kProgramDirectoryCode) {
      EXPECT_THAT(result.GetReason().GetReason(), HasCode(Common::kPosixErrorCode)) << c.name;
      EXPECT_EQ(result.GetReason().GetReason().GetNumberParameter("code"), static_cast<uint64_t>(ENOENT)) << c.name;
    }
  }
  // The list includes zombies, so empty means that each child was also waited for.
  EXPECT_TRUE(RunnerTest::Children().empty());
}

TEST_F(RunnerForReal, TheOutputFileMustNotBeALink) {
  const std::string link = work + "/link";
  ASSERT_EQ(symlink(output_path.c_str(), link.c_str()), 0);
  // The link points to the prepared output file, which is otherwise a valid target, so the link
  // itself is the one thing that can be refused.
  output->SetPath(link);
  const Common::Error result = Run(u"/bin/echo", u"a", Work());
  EXPECT_THAT(result.GetReason(), HasCode(PlatformStandin::kProgramOutputCode));
  // The target stays empty, so the link was not followed and echo wrote nothing through it.
  EXPECT_EQ(TestSupport::ReadWholeFile(output_path), "");
}

TEST_F(RunnerForReal, TheArgumentsAreNotLoggedOnFailure) {
  TestSupport::LogCapture capture(1);
  // After -c and its script, a shell takes the next word as $0, so the extra word does not change
  // the exit status of 3.
  EXPECT_THAT(Run(u"/bin/sh", u"-c \"exit 3\" secret-word", Work()).GetReason(),
              HasCode(PlatformStandin::kProgramExitCode));
  const std::vector<std::string> lines = capture.Lines();
  // Proves that the run was logged, without which the two absence checks below would pass on an
  // empty log.
  EXPECT_TRUE(AnyLineHas(lines, "/bin/sh"));
  EXPECT_FALSE(AnyLineHas(lines, "secret-word"));
  EXPECT_FALSE(AnyLineHas(lines, "exit 3"));
}

// Cancels come from the test's thread while the runner waits on the facade's.
struct RunnerCancelConcurrency : RunnerForReal {};

TEST_F(RunnerCancelConcurrency, ACancelEndsTheProcessGroupAndLeavesNoProcess) {
  const auto started = std::chrono::steady_clock::now();
  // The shell puts one sleep in the background and then replaces itself with another. exec keeps
  // the process id, so the leader is still the runner's direct child, while the background sleep
  // is the leader's child.
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request(
      PlatformStandin::PostCommandRunnerId(), Parameters(u"/bin/sh", u"-c \"sleep 30 & exec sleep 30\"", Work())));
  // The shell has become the second sleep once its first one runs beside it.
  RunnerTest::Process leader{};
  const auto give_up = started + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    const std::vector<RunnerTest::Process> children = RunnerTest::Children();
    // Before exec the child still bears the shell's name, and a single live member would mean that
    // one sleep is missing. With both conditions met, the cancel has a whole group to end.
    if (children.size() == 1 && children[0].name == "sleep" && RunnerTest::LiveMembers(children[0].pid).size() == 2) {
      leader = children[0];
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(leader.pid, 0);
  // The program leads a group of its own, so a signal to that group cannot reach this test
  // program.
  EXPECT_EQ(leader.group, leader.pid);
  client->Cancel();
  const Common::Error result = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  EXPECT_EQ(Common::String(result.GetWideParameter("UserName")), u"facade");
  // Well before either sleep would have ended by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
  // Shows that the leader was reaped.
  EXPECT_TRUE(RunnerTest::Children().empty());
  // The background sleep was never a child of this program, so it has to be looked for by its
  // group.
  EXPECT_TRUE(RunnerTest::LiveMembers(leader.pid).empty());
}

TEST_F(RunnerCancelConcurrency, AProgramThatIgnoresTermIsKilled) {
  PlatformStandin::StopSignal stop;
  // Raised once the shell has set its trap and told so through its output.
  std::thread stopper([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Gives up after 120 s and raises the signal anyway, so that RunProgram gets its stop and the
    // join below can finish.
    while (TestSupport::ReadWholeFile(output_path) != "ready\n" && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.Raise();
  });
  // An empty trap makes the shell ignore TERM, and programs it starts inherit that, so neither the
  // shell nor its current sleep 1 ends on TERM.
  const PlatformStandin::ProgramOutcome outcome = PlatformStandin::RunProgram(
      {"/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, work, output_path}, stop,
      std::chrono::milliseconds(100));
  // Joined before any ASSERT, since leaving the test with a joinable thread would terminate the
  // whole program.
  stopper.join();
  EXPECT_TRUE(outcome.stopped);
  // A stop is told through the stopped flag and is not an error of the run.
  EXPECT_THAT(outcome.error, TestSupport::IsSuccess());
  ASSERT_NE(outcome.pid, 0);
  EXPECT_TRUE(RunnerTest::Children().empty());
  EXPECT_TRUE(RunnerTest::LiveMembers(outcome.pid).empty());
}

TEST_F(RunnerCancelConcurrency, AStopBeforeTheStartRunsNothing) {
  PlatformStandin::StopSignal stop;
  stop.Raise();
  const PlatformStandin::ProgramOutcome outcome =
      PlatformStandin::RunProgram({"/bin/sh", {"-c", "touch made"}, work, ""}, stop);
  EXPECT_TRUE(outcome.stopped);
  // Process id 0 means that no program was started at all, and the missing file below confirms it.
  EXPECT_EQ(outcome.pid, 0);
  EXPECT_FALSE(Exists(work + "/made"));
}

}  // namespace
