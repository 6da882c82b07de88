// The host program's protection runs: the demo plan through the backup workflow command under
// each option, the cancels, and the secrets of the run kept out of what it shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "platform/backuper/folder_stream.h"
#include "tests/platform/host/host_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using ::testing::ElementsAreArray;
using HostTest::FilesIn;
using HostTest::HostAccount;
using HostTest::ProcessesIn;

struct HostRun {
  int status = -1;
  std::vector<std::string> lines;  // of standard output
  std::string output;              // standard output and standard error
  std::string scratch;
  double seconds = 0;
};

// Runs the host program with `options` in a fresh scratch folder it keeps, and `environment`
// ("NAME=value " pairs) in front.
HostRun RunHost(const std::string& name, const std::string& options, const std::string& environment = "") {
  HostRun run;
  const std::string folder = TestSupport::FreshScratchFolder("host_run_" + name);
  run.scratch = folder + "/run";
  EXPECT_EQ(mkdir(run.scratch.c_str(), 0700), 0);
  const std::string out = folder + "/out.txt";
  const std::string err = folder + "/err.txt";
  const std::string command = environment + " '" ADDON_HOST_PATH "' --scratch '" + run.scratch + "' " + options +
                              " '" ADDON_MODULE_PATH "' >'" + out + "' 2>'" + err + "'";
  const auto start = std::chrono::steady_clock::now();
  run.status = std::system(command.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string text = TestSupport::ReadWholeFile(out);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  run.output = text + TestSupport::ReadWholeFile(err);
  return run;
}

// The step, skip and failover lines of the workflow run, in order.
std::vector<std::string> StepLines(const HostRun& run) {
  std::vector<std::string> steps;
  for (const std::string& line : run.lines) {
    if (line.starts_with("host: step ") || line.starts_with("host: skip: ") || line.starts_with("host: failover")) {
      steps.push_back(line.substr(6));
    }
  }
  return steps;
}

// The percentages of the "progress" lines after the step line `step` and before the next step
// line.
std::vector<int> ProgressIn(const HostRun& run, const std::string& step) {
  std::vector<int> progress;
  bool inside = false;
  for (const std::string& line : run.lines) {
    if (line.starts_with("host: step ")) inside = line == "host: " + step;
    if (inside && line.starts_with("host: progress ")) progress.push_back(std::atoi(line.c_str() + 15));
  }
  return progress;
}

std::vector<int> AllProgress(const HostRun& run) {
  std::vector<int> progress;
  for (const std::string& line : run.lines) {
    if (line.starts_with("host: progress ")) progress.push_back(std::atoi(line.c_str() + 15));
  }
  return progress;
}

// The codes of the last line's result chain, outermost first.
std::vector<std::string> ResultCodes(const HostRun& run) {
  std::vector<std::string> codes;
  if (run.lines.empty()) return codes;
  const std::string& last = run.lines.back();
  static const std::regex code("(^host: result: |<- )(0x[0-9A-F]{8})");
  for (std::sregex_iterator it(last.begin(), last.end(), code), end; it != end; ++it) codes.push_back((*it)[2]);
  return codes;
}

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

struct Case {
  const char* name;
  const char* options;
  std::vector<std::string> steps;   // step, skip and failover lines
  std::vector<std::string> codes;   // of the result chain; empty: success
  const char* reason_text;          // in the result line; null: nothing more
  bool archive;                     // at stage 1, holding the pre-command's file
  bool pre_file;
  bool post_marker;
  bool notice;                      // the task's scheduler notice
  bool replay;                      // events replayed into the event handler, and the archive
                                    // staged to stage 2
};

const std::vector<std::string> kDemoSteps = {
    "step 1: Pre-backup command",    "step 2: Backup",           "step 3: Post-backup command",
    "step 4: Staging after backup", "step 5: Archive validation", "step 6: Scheduler notification"};

const Case kCases[] = {
    {"Demo", "", kDemoSteps, {}, nullptr, true, true, true, true, true},
    {"FailPre",
     "--fail-pre",
     {"step 1: Pre-backup command", "step 1 failed: Pre-backup command; the failover steps run",
      "failover steps completed"},
     {"0x01350016", "0x01490002", "0x01490006", "0x01350016", "0x0FFF0311"},
     "{ExitCode=1}",
     false, false, false, false, false},
    {"FailPreContinue", "--fail-pre --continue-on-pre-error", kDemoSteps, {}, nullptr, true, false, true, true, true},
    {"CdpFailBackup",
     "--cdp --fail-backup --no-staging",
     {"step 1: Pre-backup command", "step 2: Pausing Continuous Data Protection", "step 3: Backup",
      "step 3 failed: Backup; the failover steps run", "failover: Resume Continuous Data Protection",
      "failover steps completed"},
     {"0x01350016", "0x01490002", "0x01350016", "0x0FFF0210"},
     "{TraceLevel=1, StepType=2}",
     false, true, false, false, false},
    {"ForensicCdp",
     "--forensic --cdp",
     {"step 1: Pre-backup command", "step 2: Collect Forensic data", "step 3: Cleanup Forensic Data",
      "skip: Cleanup Forensic Data: skipped since no errors so far", "step 4: Resuming Continuous Data Protection",
      "skip: Resuming Continuous Data Protection: skipped since no errors so far"},
     {},
     nullptr,
     false, true, false, false, false},
    {"ForensicCdpFailPre",
     "--forensic --cdp --fail-pre",
     {"step 1: Pre-backup command", "step 1 failed: Pre-backup command; the failover steps run",
      "failover: Cleanup Forensic Data", "failover: Resuming Continuous Data Protection", "failover steps completed"},
     {"0x01350016", "0x01490002", "0x01490006", "0x01350016", "0x0FFF0311"},
     "{ExitCode=1}",
     false, false, false, false, false},
    {"InLiveOs",
     "--part InLiveOS",
     {"step 1: Backup", "step 2: Cleanup Forensic Data", "step 3: Post-backup command", "step 4: Staging after backup",
      "step 5: Archive validation", "step 6: Scheduler notification"},
     {},
     nullptr,
     true, false, true, true, true},
    {"InBootMedia",
     "--part InBootMedia",
     {"step 1: Backup", "skip: Further steps if any will be skipped since backup step was skipped"},
     {},
     nullptr,
     true, false, false, false, false},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " (" << c.options << ")"; }

class HostRunTable : public ::testing::TestWithParam<Case> {};

TEST_P(HostRunTable, StepsProgressResultArchivesAndMarkers) {
  const Case& c = GetParam();
  const HostRun run = RunHost(c.name, c.options);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(StepLines(run), ElementsAreArray(c.steps)) << run.output;
  ASSERT_FALSE(run.lines.empty());
  const std::string& last = run.lines.back();
  ASSERT_TRUE(last.starts_with("host: result: ")) << last;
  if (c.codes.empty()) {
    EXPECT_EQ(last, "host: result: success");
  } else {
    EXPECT_THAT(ResultCodes(run), ElementsAreArray(c.codes)) << last;
    EXPECT_NE(last.find(c.reason_text), std::string::npos) << last;
  }

  const std::vector<int> progress = AllProgress(run);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "never back";
  if (std::string(c.name) == "Demo") {
    // Scale 100/58: the backup's share is 77, the validation's 22.
    for (const int percent : progress) EXPECT_LT(percent, 100) << "never 100";
    const std::vector<int> backup = ProgressIn(run, "step 2: Backup");
    const std::vector<int> validation = ProgressIn(run, "step 5: Archive validation");
    ASSERT_FALSE(backup.empty());
    ASSERT_FALSE(validation.empty());
    EXPECT_EQ(backup.back(), 77);
    EXPECT_GT(validation.front(), 77);
    EXPECT_EQ(validation.back(), 99);
    EXPECT_EQ(backup.size() + validation.size(), progress.size());
  }

  const std::vector<std::string> archives = FilesIn(run.scratch + "/stage1");
  const std::vector<std::string> staged = FilesIn(run.scratch + "/stage2");
  if (c.archive) {
    ASSERT_EQ(archives.size(), 1u) << run.output;
    const std::string archive = run.scratch + "/stage1/" + archives[0];
    std::vector<std::string> copies = {archive};
    if (c.replay) {
      EXPECT_EQ(staged, archives) << "staged under the same name";
      if (staged == archives) copies.push_back(run.scratch + "/stage2/" + staged[0]);
    } else {
      EXPECT_TRUE(staged.empty());
    }
    for (const std::string& copy : copies) {
      SCOPED_TRACE(copy);
      const std::string restored = TestSupport::FreshScratchFolder(std::string("restored_") + c.name);
      ASSERT_TRUE(FolderStream::RestoreFolderStream(copy, restored).IsSuccess());
      EXPECT_EQ(Exists(restored + "/pre-command.txt"), c.pre_file);
      EXPECT_EQ(TestSupport::ReadWholeFile(restored + "/report.txt"), "The quarterly report.\n");
    }
    if (c.post_marker) {
      struct stat marker, stream;
      ASSERT_EQ(stat((run.scratch + "/post-command.marker").c_str(), &marker), 0);
      ASSERT_EQ(stat(archive.c_str(), &stream), 0);
      EXPECT_GE(marker.st_mtim.tv_sec * 1000000000LL + marker.st_mtim.tv_nsec,
                stream.st_mtim.tv_sec * 1000000000LL + stream.st_mtim.tv_nsec)
          << "the post-command runs after the backup";
    }
  } else {
    EXPECT_TRUE(archives.empty()) << run.output;
    EXPECT_TRUE(staged.empty());
  }
  EXPECT_EQ(Exists(run.scratch + "/source/pre-command.txt"), c.pre_file);
  EXPECT_EQ(Exists(run.scratch + "/post-command.marker"), c.post_marker);
  const bool noticed = std::find(run.lines.begin(), run.lines.end(),
                                 "host: scheduler notice for the task 9C41E7B2-6A05-4D83-B1F9-3E28C7D6A054") !=
                       run.lines.end();
  EXPECT_EQ(noticed, c.notice);
  const bool replayed = std::find(run.lines.begin(), run.lines.end(), "host: event handler: Finalize") != run.lines.end();
  EXPECT_EQ(replayed, c.replay);
}

INSTANTIATE_TEST_SUITE_P(Options, HostRunTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HostRunCancels, ACancelEndsTheRunNamingTheHostAccountAndLeavesNothing) {
  struct CancelCase {
    const char* name;
    const char* options;
    const char* failed_step;
  };
  const CancelCase cases[] = {
      {"CancelBackup", "--cancel-during backup", "step 2 failed: Backup; the failover steps run"},
      {"CancelPre", "--cancel-during pre --pre-command 'sleep 30'",
       "step 1 failed: Pre-backup command; the failover steps run"},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun run = RunHost(c.name, c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_LT(run.seconds, 120.0);
    EXPECT_THAT(StepLines(run), ::testing::Contains(c.failed_step)) << run.output;
    const std::string& last = run.lines.back();
    EXPECT_TRUE(last.starts_with("host: result: 0x0135005E ")) << last;
    EXPECT_NE(last.find("UserName=" + HostAccount() + "}"), std::string::npos) << last;
    EXPECT_TRUE(FilesIn(run.scratch + "/stage1").empty()) << "no archive, no partial one";
    EXPECT_TRUE(FilesIn(run.scratch + "/stage2").empty());
    EXPECT_FALSE(Exists(run.scratch + "/post-command.marker"));
    EXPECT_TRUE(ProcessesIn(run.scratch).empty()) << "no process is left";
  }
}

// Ctrl-C (SIGINT to the host program) while the pre-command runs cancels the run as the host's
// account.
TEST(HostRunCancels, CtrlCCancelsTheRunAsTheHostAccount) {
  const std::string folder = TestSupport::FreshScratchFolder("host_run_interrupt");
  const std::string scratch = folder + "/run";
  ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
  const std::string out = folder + "/out.txt";
  posix_spawn_file_actions_t actions;
  ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {ADDON_HOST_PATH, "--scratch", scratch, "--pre-command", "sleep 30",
                                        ADDON_MODULE_PATH};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t host = 0;
  ASSERT_EQ(posix_spawn(&host, ADDON_HOST_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (ProcessesIn(scratch).empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(ProcessesIn(scratch).empty()) << "the pre-command ran";
  ASSERT_EQ(kill(host, SIGINT), 0);
  int status = -1;
  ASSERT_EQ(waitpid(host, &status, 0), host);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string text = TestSupport::ReadWholeFile(out);
  const size_t last = text.rfind("host: result: ");
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_TRUE(text.compare(last, 25, "host: result: 0x0135005E ") == 0) << text.substr(last);
  EXPECT_NE(text.find("UserName=" + HostAccount() + "}", last), std::string::npos) << text.substr(last);
  EXPECT_TRUE(ProcessesIn(scratch).empty()) << "no process is left";
}

TEST(HostRunSecrets, TheResolvedPasswordIsShownNowhere) {
  const std::string canary = "Canary" + std::to_string(getpid()) + "Zq7";
  const std::string log = TestSupport::ScratchPath("host_run_secrets.log");
  std::remove(log.c_str());
  const HostRun run = RunHost("Secrets", "--log '" + log + "' --log-level 0", "ADDON_HOST_RESOLVED_PASSWORD=" + canary);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.lines.back(), "host: result: success");
  // The resolver was asked, so the password was in the run.
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith("host: credentials links resolved: ")));
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains("host: credentials links resolved: 0")));
  const std::string logged = TestSupport::ReadWholeFile(log);
  EXPECT_NE(logged.find("Processing step 'Backup'"), std::string::npos) << "the log was written";
  EXPECT_EQ(run.output.find(canary), std::string::npos);
  EXPECT_EQ(logged.find(canary), std::string::npos);
}

}  // namespace
