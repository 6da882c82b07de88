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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// What one run leaves behind for the checks. `lines` holds standard output alone, while `output`
// holds it with standard error appended after it, so the order in which the two streams were
// written is not kept there. `scratch` is filled by RunHost and stays empty after a plain
// RunProgram.
struct HostRun {
  // Pass this through ExitCode before comparing it with an exit code: an exit with 1 is not stored
  // as the number 1. Zero is the one value that reads the same both ways.
  int status = -1;                 // as std::system gives it
  std::vector<std::string> lines;  // of standard output
  std::string output;              // standard output and standard error
  std::string scratch;
  double seconds = 0;
};

// A fresh folder for `name` in the test scratch folder, by its real path as the host program
// shows folders.
std::string FreshFolder(const std::string& name) {
  const std::string made = TestSupport::FreshScratchFolder(name);
  std::error_code failed;
  // With an error_code, canonical returns an empty path on failure instead of throwing, hence the
  // fallback to the path as made. The resolved form matters where the temporary folder is reached
  // through a link: tests compare the program's messages with this string letter by letter.
  const std::string real = std::filesystem::canonical(made, failed).string();
  return failed ? made : real;
}

// The exit code of a std::system or waitpid status, or 128 + the signal that ended the program.
int ExitCode(int status) {
  // An exit with 2 gives 2, and a death by signal 9 gives 128 + 9 = 137. A shell reports a child
  // ended by a signal with the same sum, so the number holds whether the shell or the program
  // itself was waited for. A status that is neither gives -1, which equals no exit code a test
  // expects.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// `text` as one word of the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the text closes the word, adds an
  // escaped quote and opens the word again: a'b becomes 'a'\''b'. An empty text gives '', which is
  // still one word.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the host program with `arguments` as they stand, in the folder `cwd`, with
// `environment` ("NAME=value " pairs) in front; its output goes to files in `folder`.
HostRun RunProgram(const std::string& folder, const std::string& arguments, const std::string& cwd,
                   const std::string& environment = "") {
  HostRun run;
  // These two names are reused by later runs in the same folder, so a test that reads err.txt
  // itself must do so before its next RunProgram call there.
  const std::string out = folder + "/out.txt";
  const std::string err = folder + "/err.txt";
  // The assignments stand after the && and directly before the program, so they reach the program
  // and not the cd. If the cd fails, the program does not start and the status is not zero.
  // `arguments` is split by the shell, which lets a caller pass several options in one string but
  // obliges it to quote paths.
  const std::string command = "cd " + Quoted(cwd) + " && " + environment + " '" ADDON_HOST_PATH "' " + arguments +
                              " >" + Quoted(out) + " 2>" + Quoted(err);
  // The steady clock does not jump when the system time is set, so the duration cannot come out
  // negative.
  const auto start = std::chrono::steady_clock::now();
  run.status = std::system(command.c_str());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string text = TestSupport::ReadWholeFile(out);
  std::istringstream lines(text);
  // Empty lines are kept as empty strings, and a last line without a newline still counts, so
  // `lines.back()` is the last thing printed.
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  run.output = text + TestSupport::ReadWholeFile(err);
  return run;
}

// Runs the host program with `options` in a fresh scratch folder it keeps, and `environment`
// ("NAME=value " pairs) in front.
HostRun RunHost(const std::string& name, const std::string& options, const std::string& environment = "") {
  const std::string folder = FreshFolder("host_run_" + name);
  // The run gets a folder below the one that takes out.txt and err.txt, so the captured output
  // does not turn up among the files the run is checked for.
  const std::string scratch = folder + "/run";
  // The program refuses a scratch folder that does not exist, so it is made first. This is EXPECT
  // because an ASSERT needs a function that returns void.
  EXPECT_EQ(mkdir(scratch.c_str(), 0700), 0);
  HostRun run = RunProgram(folder, "--scratch " + Quoted(scratch) + " " + options + " '" ADDON_MODULE_PATH "'",
                           folder, environment);
  run.scratch = scratch;
  return run;
}

// The protection run's result line: the last that starts with "host: result: ", or "".
std::string ResultLine(const HostRun& run) {
  // Searching from the end finds the last result line even if an earlier one was printed. Tests on
  // failed runs separately check that it is also the last line.
  for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it) {
    if (it->starts_with("host: result: ")) return *it;
  }
  return std::string();
}

// The step, skip and failover lines of the workflow run, in order.
std::vector<std::string> StepLines(const HostRun& run) {
  std::vector<std::string> steps;
  for (const std::string& line : run.lines) {
    // "host: step " takes in both a step's start and its "step 1 failed: ..." line. The failover
    // prefix has no colon, so that it matches "host: failover: ..." as well as "host: failover
    // steps completed".
    if (line.starts_with("host: step ") || line.starts_with("host: skip: ") || line.starts_with("host: failover")) {
      // Drops the six characters of "host: ", so that the expected lists can be written without
      // it.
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
    // Each step line decides afresh, by equality with the whole line, whether the wanted step is
    // running. The next step line, or a line saying that this step failed, therefore ends the
    // stretch, while skip and failover lines leave it as it is.
    if (line.starts_with("host: step ")) inside = line == "host: " + step;
    // The number starts after the 15 characters of "host: progress ", and atoi stops at the first
    // character that is no digit.
    if (inside && line.starts_with("host: progress ")) progress.push_back(std::atoi(line.c_str() + 15));
  }
  return progress;
}

// Takes the percentages whatever step they fall in. Comparing its size with those of ProgressIn
// shows whether a percentage was printed outside the expected steps.
std::vector<int> AllProgress(const HostRun& run) {
  std::vector<int> progress;
  for (const std::string& line : run.lines) {
    if (line.starts_with("host: progress ")) progress.push_back(std::atoi(line.c_str() + 15));
  }
  return progress;
}

// The codes of the result line's chain, outermost first.
std::vector<std::string> ResultCodes(const HostRun& run) {
  std::vector<std::string> codes;
  // The regex iterator keeps positions inside this string, so it has to be a named variable that
  // outlives the loop.
  const std::string last = ResultLine(run);
  // A code counts at the start of the line or after "<- ", so "host: result: 0x01350016 ... <-
  // 0x01490002 ..." gives those two, and other hexadecimal numbers in the text are passed over.
  // "host: result: success" gives an empty list.
  static const std::regex code("(^host: result: |<- )(0x[0-9A-F]{8})");
  for (std::sregex_iterator it(last.begin(), last.end(), code), end; it != end; ++it) codes.push_back((*it)[2]);
  return codes;
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// One row of the table: the options of a run and what it must print and leave on disk. A row with
// `codes` needs a `reason_text` too, because the check of a failed run searches for it without
// testing for null.
struct Case {
  // Names the scratch folders and also the test instance, so it must be unique in the table and
  // made of letters, digits or underscores.
  const char* name;
  const char* options;
  std::vector<std::string> steps;   // step, skip and failover lines
  std::vector<std::string> codes;   // of the result chain; empty: success
  const char* reason_text;          // in the result line; null: nothing more
  bool archive;                     // at stage 1, holding the pre-command's file
  // Whether pre-command.txt is in the source folder after the run, and so in a restored archive
  // where there is one. FailPreContinue has an archive without the file, CdpFailBackup the file
  // without an archive.
  bool pre_file;
  bool post_marker;
  bool notice;                      // the task's scheduler notice
  bool replay;                      // events replayed into the event handler, and the archive
                                    // staged to stage 2
};

// Defined before kCases, whose rows copy it: objects of one source file are initialised in the
// order they are written.
const std::vector<std::string> kDemoSteps = {
    "step 1: Pre-backup command",    "step 2: Backup",           "step 3: Post-backup command",
    "step 4: Staging after backup", "step 5: Archive validation", "step 6: Scheduler notification"};

// Read the rows in pairs to see the rules. After a failure, what was begun is undone by failover
// steps, and the post-command and the notice do not come. ForensicCdp lists its cleanup and resume
// steps as numbered steps that are skipped, since nothing failed; ForensicCdpFailPre runs the same
// two as failover steps. With --continue-on-pre-error a failing pre-command leaves the steps and
// the result as in Demo, and just its file is absent.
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

// GoogleTest finds this through the argument's namespace, so it must stay beside Case. With it a
// failing row is shown by name and options rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " (" << c.options << ")"; }

class HostRunTable : public ::testing::TestWithParam<Case> {};

// Runs the program once for a row and checks first what it printed, then what it left on disk. The
// row's flags are tested in both directions, so a file or line that appears where the row says
// false fails as well.
TEST_P(HostRunTable, StepsProgressResultArchivesAndMarkers) {
  const Case& c = GetParam();
  const HostRun run = RunHost(c.name, c.options);
  // 0 for a run that succeeded, 1 for one that failed.
  EXPECT_EQ(ExitCode(run.status), c.codes.empty() ? 0 : 1) << run.output;
  EXPECT_THAT(StepLines(run), ElementsAreArray(c.steps)) << run.output;
  const std::string last = ResultLine(run);
  // Ends the test here because the later checks read `run.lines.back()`, which needs at least one
  // line.
  ASSERT_FALSE(last.empty()) << run.output;
  // The ending of the output has three forms: a failed run closes with its result, a run with an
  // archive adds two lines after the result, and a success without an archive closes with the
  // result line.
  if (!c.codes.empty()) {
    EXPECT_THAT(ResultCodes(run), ElementsAreArray(c.codes)) << last;
    EXPECT_NE(last.find(c.reason_text), std::string::npos) << last;
    EXPECT_EQ(run.lines.back(), last) << "a failed run's result is its last line";
  } else if (c.archive) {
    // The last lines say where the archives are and how to restore one.
    const std::string stream = run.scratch + "/stage1/demo-1.chunks";
    const std::vector<std::string> closing = {
        "host: result: success",
        "host: the archives are kept: " + stream + (c.replay ? ", " + run.scratch + "/stage2/demo-1.chunks" : ""),
        "host: restore one into an existing empty folder FOLDER with: '" ADDON_HOST_PATH "' --restore '" + stream +
            "' FOLDER"};
    // Keeps `end() - 3` below within the vector. The 3 there is the number of lines in `closing`,
    // and the two must change together.
    ASSERT_GE(run.lines.size(), closing.size());
    EXPECT_THAT(std::vector<std::string>(run.lines.end() - 3, run.lines.end()), ElementsAreArray(closing));
  } else {
    EXPECT_EQ(run.lines.back(), "host: result: success");
  }

  const std::vector<int> progress = AllProgress(run);
  // Strictly greater, so a percentage printed twice in a row fails too. Starting at 1 lets runs
  // with no progress or a single line pass.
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
    // The two shares add up, 77 + 22 = 99, which is where the last progress line must stand.
    EXPECT_EQ(validation.back(), 99);
    // If the two steps account for the whole list, no other step printed progress.
    EXPECT_EQ(backup.size() + validation.size(), progress.size());
  }

  const std::vector<std::string> archives = FilesIn(run.scratch + "/stage1");
  const std::vector<std::string> staged = FilesIn(run.scratch + "/stage2");
  if (c.archive) {
    // Must end the test on failure, as `archives[0]` is read next.
    ASSERT_EQ(archives.size(), 1u) << run.output;
    const std::string archive = run.scratch + "/stage1/" + archives[0];
    std::vector<std::string> copies = {archive};
    if (c.replay) {
      EXPECT_EQ(staged, archives) << "staged under the same name";
      // The staged copy is added if the names agree, so `staged[0]` is not read from an empty list
      // after the check above has failed.
      if (staged == archives) copies.push_back(run.scratch + "/stage2/" + staged[0]);
    } else {
      EXPECT_TRUE(staged.empty());
    }
    for (const std::string& copy : copies) {
      SCOPED_TRACE(copy);
      // Asked for again for each copy, so that files restored from the first archive do not stand
      // in for ones absent from the second.
      const std::string restored = TestSupport::FreshScratchFolder(std::string("restored_") + c.name);
      // Restores through the library directly, not through the program's --restore, so this table
      // checks the archive itself. The command line's restore has its own test further down.
      ASSERT_TRUE(FolderStream::RestoreFolderStream(copy, restored).IsSuccess());
      EXPECT_EQ(Exists(restored + "/pre-command.txt"), c.pre_file);
      EXPECT_EQ(TestSupport::ReadWholeFile(restored + "/report.txt"), "The quarterly report.\n");
    }
    if (c.post_marker) {
      struct stat marker, stream;
      ASSERT_EQ(stat((run.scratch + "/post-command.marker").c_str(), &marker), 0);
      ASSERT_EQ(stat(archive.c_str(), &stream), 0);
      // Whole times in nanoseconds, so that two files made within the same second are still put in
      // order: 5 s and 20 ns become 5000000020. The LL makes the product 64 bits wide. Equal times
      // pass, as a file system may record them more coarsely than the two writes lie apart.
      EXPECT_GE(marker.st_mtim.tv_sec * 1000000000LL + marker.st_mtim.tv_nsec,
                stream.st_mtim.tv_sec * 1000000000LL + stream.st_mtim.tv_nsec)
          << "the post-command runs after the backup";
    }
  } else {
    EXPECT_TRUE(archives.empty()) << run.output;
    EXPECT_TRUE(staged.empty());
  }
  // Looks at the demo's source folder itself, which also covers the rows without an archive to
  // restore.
  EXPECT_EQ(Exists(run.scratch + "/source/pre-command.txt"), c.pre_file);
  EXPECT_EQ(Exists(run.scratch + "/post-command.marker"), c.post_marker);
  const bool noticed = std::find(run.lines.begin(), run.lines.end(),
                                 "host: scheduler notice for the task 9C41E7B2-6A05-4D83-B1F9-3E28C7D6A054") !=
                       run.lines.end();
  EXPECT_EQ(noticed, c.notice);
  // The event handler's "Finalize" line serves as the sign that events were replayed; the same
  // flag decided above whether a stage 2 copy is due.
  const bool replayed = std::find(run.lines.begin(), run.lines.end(), "host: event handler: Finalize") != run.lines.end();
  EXPECT_EQ(replayed, c.replay);
}

// The generator puts the row's name in the test's name in place of an index, so one row can be
// picked with a filter and keeps its name when rows are added before it.
INSTANTIATE_TEST_SUITE_P(Options, HostRunTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Cancels through the program's own option, once in the backup and once in a pre-command that
// would otherwise sleep for 30 seconds. Both must end as failed runs with the same result code,
// whichever step was stopped.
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
    EXPECT_EQ(ExitCode(run.status), 1) << run.output;
    EXPECT_LT(run.seconds, 120.0);
    // Contains, not a full list: the step that was stopped is what matters here, and the failover
    // lines around it are left open.
    EXPECT_THAT(StepLines(run), ::testing::Contains(c.failed_step)) << run.output;
    const std::string last = ResultLine(run);
    // The space after the code makes the match end at its eighth digit.
    EXPECT_TRUE(last.starts_with("host: result: 0x0135005E ")) << last;
    // The closing brace pins the end of the name, so an account whose name merely begins with the
    // expected one does not match.
    EXPECT_NE(last.find("UserName=" + HostAccount() + "}"), std::string::npos) << last;
    EXPECT_TRUE(FilesIn(run.scratch + "/stage1").empty()) << "no archive, no partial one";
    EXPECT_TRUE(FilesIn(run.scratch + "/stage2").empty());
    EXPECT_FALSE(Exists(run.scratch + "/post-command.marker"));
    EXPECT_TRUE(ProcessesIn(run.scratch).empty()) << "no process is left";
  }
}

// Ctrl-C (SIGINT to the host program) or SIGTERM while the pre-command runs cancels the run as
// the host's account, ends the pre-command and makes the program exit with 1.
TEST(HostRunCancels, CtrlCAndSigtermCancelTheRunAsTheHostAccountAndEndThePreCommand) {
  // Spawned directly and not through RunProgram, because the signal must reach the program by its
  // process id, while std::system gives none and returns after the end.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string folder = FreshFolder("host_run_signal_" + std::to_string(signal));
    const std::string scratch = folder + "/run";
    ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
    const std::string out = folder + "/out.txt";
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error is dropped, so the text checked below is standard output alone.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // No shell stands between, so "sleep 30" arrives as one argument without quoting.
    std::vector<std::string> arguments = {ADDON_HOST_PATH, "--scratch", scratch, "--pre-command", "sleep 30",
                                          ADDON_MODULE_PATH};
    std::vector<char*> argv;
    // The pointers lead into the strings of `arguments`, which must therefore stay alive and
    // unchanged until the spawn has returned. The null pointer added after the loop marks the end
    // of the list.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t host = 0;
    // posix_spawn returns the error number itself rather than -1 with errno, so zero is the one
    // success value.
    ASSERT_EQ(posix_spawn(&host, ADDON_HOST_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The signal has to arrive while the pre-command runs, so the test waits until a process shows
    // up for the scratch folder. The deadline keeps a program that does not get so far from
    // hanging the test.
    while (ProcessesIn(scratch).empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // EXPECT and not ASSERT, so that after a timeout the host program is still signalled and
    // waited for below instead of being left running.
    EXPECT_FALSE(ProcessesIn(scratch).empty()) << "the pre-command ran";
    ASSERT_EQ(kill(host, signal), 0);
    int status = -1;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    // A program ended by the signal itself would give 130 for SIGINT (128 + 2) or 143 for SIGTERM
    // (128 + 15). Getting 1 shows that it took the signal as a cancel and finished by itself.
    EXPECT_EQ(ExitCode(status), 1);
    const std::string text = TestSupport::ReadWholeFile(out);
    const size_t last = text.rfind("host: result: ");
    ASSERT_NE(last, std::string::npos) << text;
    // 25 is the length of the expected text: 14 characters of "host: result: ", 10 of the code and
    // the space after it.
    EXPECT_TRUE(text.compare(last, 25, "host: result: 0x0135005E ") == 0) << text.substr(last);
    // Searching from `last` makes sure the account is named in the result and not in some earlier
    // line.
    EXPECT_NE(text.find("UserName=" + HostAccount() + "}", last), std::string::npos) << text.substr(last);
    // The pre-command would live on with parent 1 if the program ended without its cancel.
    const std::vector<pid_t> left = ProcessesIn(scratch);
    EXPECT_TRUE(left.empty()) << "no process is left";
    // A survivor has been reported by now; ending it keeps it from running on beside the next
    // signal's round.
    for (const pid_t process : left) kill(process, SIGKILL);
  }
}

// One entry of a tree: its kind and mode, a file's contents or a link's target.
struct Entry {
  // Stays '?' for what is neither folder, plain file nor link; such an entry has empty data.
  char kind;  // 'd', 'f', 'l'
  // Permission bits with set-user-ID, set-group-ID and sticky; 0 for a link.
  mode_t mode;
  std::string data;
  // Lets whole trees be compared with == through std::map. Kind, mode and data count; times and
  // owners are not held and so not compared.
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.kind << " " << std::oct << entry.mode << std::dec << " \"" << entry.data << "\"";
}

// Every entry under `root` by its relative path; walked without following links.
std::map<std::string, Entry> TreeOf(const std::string& root) {
  std::map<std::string, Entry> tree;
  std::error_code failed;
  // Errors come back in `failed` instead of as exceptions and end the walk, so a root that cannot
  // be opened gives an empty map. The root itself is not an entry.
  for (std::filesystem::recursive_directory_iterator it(root, failed), end; !failed && it != end;
       it.increment(failed)) {
    const std::string path = it->path().string();
    struct stat status;
    // lstat describes a link itself, so links are recorded as links, even ones whose target is
    // gone.
    if (lstat(path.c_str(), &status) != 0) continue;
    Entry entry{'?', static_cast<mode_t>(status.st_mode & 07777), ""};
    if (S_ISDIR(status.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISREG(status.st_mode)) {
      entry.kind = 'f';
      entry.data = TestSupport::ReadWholeFile(path);
    } else if (S_ISLNK(status.st_mode)) {
      entry.kind = 'l';
      entry.mode = 0;  // a link's own mode means nothing
      entry.data = std::filesystem::read_symlink(path, failed).string();
    }
    // Keys relative to the root let trees in different places compare equal: "mine/a/b" and
    // "fresh/a/b" are both "a/b".
    tree[it->path().lexically_relative(root).string()] = entry;
  }
  return tree;
}

TEST(HostProgramOptions, HelpListsEveryOptionAndExitsWithZero) {
  const std::string folder = FreshFolder("host_help");
  const char* const options[] = {"--help",       "-h",        "--verbose",   "--source",
                                 "--target",     "--scratch", "--fail-pre",  "--continue-on-pre-error",
                                 "--cdp",        "--forensic", "--part",     "--fail-backup",
                                 "--cancel-during", "--no-staging", "--pre-command", "--log",
                                 "--log-level",  "--restore"};
  // The last form shows that --help wins over an option that would otherwise set up a run.
  for (const char* asked : {"--help", "-h", "--cdp --help"}) {
    SCOPED_TRACE(asked);
    const HostRun run = RunProgram(folder, asked, folder);
    EXPECT_EQ(ExitCode(run.status), 0) << run.output;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "usage: addon_host [OPTION...] [MODULE_PATH]   or   addon_host --restore STREAM FOLDER");
    for (const char* option : options) {
      // An option must open its line after two spaces, with "-h, " allowed before it, so one line
      // "  -h, --help ..." serves both "-h" and "--help". The space or comma required after the
      // name keeps a "--log-level" line from passing as "--log".
      const std::regex listed("^  (-h, )?" + std::string(option) + "( |,).*");
      EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                              [&](const std::string& line) { return std::regex_match(line, listed); }))
          << option << " is listed";
    }
    EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith("Exit codes: 0 ")));
    // The program's own messages begin with "host: ", so its absence from both streams shows that
    // help was the whole of the run.
    EXPECT_EQ(run.output.find("host: "), std::string::npos) << "nothing runs";
  }
}

// A wrong option or folder: exit 2 with the reason and the usage line on standard error, and
// nothing run or made.
TEST(HostProgramOptions, WrongOptionsAndFoldersExitWithTwoAndRunNothing) {
  const std::string folder = FreshFolder("host_usage");
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder + "/file", "x"));
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
  const std::string missing = folder + "/missing/run";
  struct UsageCase {
    std::string arguments;
    std::string reason;
  };
  // A folder that does not exist is named as it was typed ("missing"), while one that lies in the
  // source is named by its full path, so "sub" comes back as `folder` + "/sub". That is why
  // `folder` has to be the real path. Giving the same folder for both, as in "--scratch . --source
  // .", counts as lying inside it.
  const UsageCase cases[] = {
      {"--bogus", "host: unknown option --bogus"},
      {"-x", "host: unknown option -x"},
      {"--part Elsewhere", "host: --part takes InLiveOS or InBootMedia, not Elsewhere"},
      {"--part", "host: --part needs a value"},
      {"--scratch " + Quoted(missing), "host: --scratch takes an existing folder: " + missing},
      {"--scratch " + Quoted(folder + "/file"), "host: --scratch takes an existing folder: " + folder + "/file"},
      {"--source " + Quoted(missing), "host: --source takes an existing folder: " + missing},
      {"--target missing", "host: --target takes an existing folder: missing"},
      {"--source . --target sub", "host: --target " + folder + "/sub lies in the --source folder, which is only read"},
      {"--scratch . --source .", "host: --scratch " + folder + " lies in the --source folder, which is only read"},
      {"--restore a", "host: --restore takes a stream file and a folder, and no other option"},
      {"--cdp --restore a b", "host: --restore takes a stream file and a folder, and no other option"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const HostRun run = RunProgram(folder, c.arguments, folder);
    EXPECT_EQ(ExitCode(run.status), 2) << run.output;
    EXPECT_TRUE(run.lines.empty()) << run.output;
    // Read from the file because `reason` must open standard error itself; the next round
    // overwrites err.txt.
    const std::string errors = TestSupport::ReadWholeFile(folder + "/err.txt");
    EXPECT_TRUE(errors.starts_with(c.reason)) << errors;
    // The newlines at both ends make this a whole line that comes after the reason.
    EXPECT_NE(errors.find("\nusage: addon_host [OPTION...] [MODULE_PATH]   or   addon_host --restore STREAM FOLDER\n"),
              std::string::npos)
        << errors;
  }
  EXPECT_FALSE(Exists(folder + "/missing")) << "a missing scratch folder is not made";
}

// Scratch folders whose names hold what a file URI reads as escapes, and one given relative to
// the working folder: the run succeeds and everything stays inside.
TEST(HostProgramOptions, ScratchNamesWithEscapesAndARelativeScratchStayInside) {
  struct NameCase {
    const char* name;
    const char* scratch;  // under the test's folder
    bool relative;
  };
  // Read as a URI, "%2e%2e" would turn into "..", which leads out of the runs folder, and "50%"
  // ends in an escape without its digits. The relative name is resolved against the working
  // folder, which RunProgram sets to `folder`.
  const NameCase cases[] = {
      {"DotDot", "runs/%2e%2e", false},
      {"Percent", "runs/50%", false},
      {"Relative", "runs/run", true},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = FreshFolder(std::string("host_scratch_") + c.name);
    const std::string scratch = folder + "/" + c.scratch;
    // Makes "runs" along with the folder inside it, as mkdir would not.
    std::filesystem::create_directories(scratch);
    const HostRun run = RunProgram(
        folder, "--scratch " + Quoted(c.relative ? c.scratch : scratch) + " '" ADDON_MODULE_PATH "'", folder);
    EXPECT_EQ(ExitCode(run.status), 0) << run.output;
    EXPECT_EQ(ResultLine(run), "host: result: success") << run.output;
    EXPECT_THAT(FilesIn(scratch + "/stage1"), ElementsAreArray({"demo-1.chunks"}));
    EXPECT_THAT(FilesIn(scratch + "/stage2"), ElementsAreArray({"demo-1.chunks"}));
    // substr(5) takes off "runs/", leaving the one name that may be there. A name decoded on the
    // way would show up as a second entry.
    EXPECT_THAT(FilesIn(folder + "/runs"), ElementsAreArray({std::string(c.scratch).substr(5)})) << "nothing beside it";
    EXPECT_TRUE(Exists(scratch + "/source/pre-command.txt"));
  }
}

// --source backs up a folder of the user's without writing into it, --target takes the stages,
// and --restore of the stream that the last lines name gives the same tree.
TEST(HostProgramOptions, SourceIntoTargetLeavesTheSourceAloneAndRestoresAsIt) {
  // Builds a small tree with a nested folder, an empty folder, an empty file, a link and unlike
  // modes, backs it up, and compares trees taken before the backup, after it and after a restore.
  const std::string folder = FreshFolder("host_source_target");
  const std::string source = folder + "/mine";
  const std::string target = folder + "/backups";
  const std::string temporary = folder + "/tmp";
  // Parents come before children in this list, because mkdir makes a single level.
  for (const std::string& made : {source, source + "/a", source + "/a/b", source + "/empty", target, temporary}) {
    ASSERT_EQ(mkdir(made.c_str(), 0700), 0) << made;
  }
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/top.txt", "top of the tree\n"));
  // 70003 bytes, with an ending unlike the rest, so that contents cut short or missing their tail
  // do not compare equal.
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/a/b/deep.bin", std::string(70000, '\x5a') + "end"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/a/script.sh", "#!/bin/sh\n"));
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/a/b/empty.txt", ""));
  // The target is relative and is compared as text, so a restore that rewrote it to a full path
  // would differ.
  ASSERT_EQ(symlink("a/b/deep.bin", (source + "/link").c_str()), 0);
  // The modes are set with chmod after everything is written: chmod is not narrowed by the umask
  // as creation is, and deep.bin has to be written before it becomes read-only.
  ASSERT_EQ(chmod((source + "/top.txt").c_str(), 0640), 0);
  ASSERT_EQ(chmod((source + "/a/script.sh").c_str(), 0751), 0);
  ASSERT_EQ(chmod((source + "/a/b/deep.bin").c_str(), 0400), 0);
  ASSERT_EQ(chmod((source + "/a").c_str(), 0750), 0);
  ASSERT_EQ(chmod((source + "/empty").c_str(), 0711), 0);
  const std::map<std::string, Entry> before = TreeOf(source);
  // Three folders, four files and a link. The count shows that the walk reached everything, so the
  // later comparisons are not between two trees cut short alike.
  ASSERT_EQ(before.size(), 8u);

  // Relative folders, as a user gives them; without --scratch the run's folder is made under
  // TMPDIR and goes at the end.
  const HostRun run = RunProgram(folder, "--source mine --target backups '" ADDON_MODULE_PATH "'", folder,
                                 "TMPDIR=" + Quoted(temporary));
  ASSERT_EQ(ExitCode(run.status), 0) << run.output;
  // Covers names, modes, contents and link targets, so a file added to the source or a changed
  // mode shows here.
  EXPECT_EQ(TreeOf(source), before) << "the source is only read";
  EXPECT_TRUE(FilesIn(temporary).empty());
  EXPECT_THAT(FilesIn(target), ::testing::UnorderedElementsAre("stage1", "stage2"));
  const std::string stream = target + "/stage1/demo-1.chunks";
  // Sizes are unsigned, so with fewer than three lines the index `size() - 3` below would wrap
  // round to a huge number.
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[run.lines.size() - 3], "host: result: success");
  EXPECT_EQ(run.lines[run.lines.size() - 2],
            "host: the archives are kept: " + stream + ", " + target + "/stage2/demo-1.chunks");
  const std::string restore_line = "host: restore one into an existing empty folder FOLDER with: '" ADDON_HOST_PATH
                                   "' --restore '" + stream + "' FOLDER";
  ASSERT_EQ(run.lines.back(), restore_line);

  // The printed command, with a fresh folder for FOLDER.
  const std::string fresh = folder + "/fresh";
  ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
  const HostRun restore = RunProgram(folder, "--restore " + Quoted(stream) + " fresh", folder);
  EXPECT_EQ(ExitCode(restore.status), 0) << restore.output;
  // Equality here takes in the modes, the link and the empty folder and file besides the contents.
  EXPECT_EQ(TreeOf(fresh), before);

  // A folder that is not empty is refused and left as it is; a stream that is no stream fails.
  const HostRun again = RunProgram(folder, "--restore " + Quoted(stream) + " fresh", folder);
  // 2 stands for a request that was refused before any work; the broken stream below gives 1, a
  // failure of the restore itself.
  EXPECT_EQ(ExitCode(again.status), 2) << again.output;
  // The whole of standard error is compared: unlike a wrong option, this refusal is not followed
  // by the usage line.
  EXPECT_EQ(TestSupport::ReadWholeFile(folder + "/err.txt"),
            "host: --restore takes an existing empty folder: fresh is not empty\n");
  EXPECT_EQ(TreeOf(fresh), before);
  const std::string empty = folder + "/empty";
  ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
  const HostRun broken = RunProgram(folder, "--restore mine/top.txt empty", folder);
  EXPECT_EQ(ExitCode(broken.status), 1) << broken.output;
  // The message must go on with an error code, whose value is left open.
  EXPECT_TRUE(TestSupport::ReadWholeFile(folder + "/err.txt").starts_with("host: cannot restore mine/top.txt: 0x"))
      << broken.output;
}

// The default output sums up the module's addons, factories and types in a line each and
// begins the protection run after them; --verbose lists them all.
TEST(HostProgramOptions, TheListingIsSummedUpUnlessVerbose) {
  const HostRun brief = RunHost("Brief", "");
  const HostRun verbose = RunHost("Verbose", "--verbose");
  ASSERT_EQ(ExitCode(brief.status), 0) << brief.output;
  ASSERT_EQ(ExitCode(verbose.status), 0) << verbose.output;
  // The lines before the first one that announces the workflow. If that line were absent the whole
  // output would come back, and the size check on the brief run would fail.
  const auto before_run = [](const HostRun& run) {
    std::vector<std::string> lines;
    for (const std::string& line : run.lines) {
      if (line.starts_with("host: running the backup workflow")) break;
      lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> summary = before_run(brief);
  // Ends the test on another size, as the lines are then read by index.
  ASSERT_EQ(summary.size(), 5u) << brief.output;
  EXPECT_EQ(summary[0], "host: peer addons taken: EventHandlerAddon, FolderBackuperAddon, PeerCommandsAddon");
  EXPECT_EQ(summary[1], "host: module " ADDON_MODULE_PATH ": 3 of 3 addons taken, 3 initialised at trace level 2");
  EXPECT_TRUE(std::regex_match(summary[2], std::regex("host: [0-9]+ declared types"))) << summary[2];
  EXPECT_EQ(summary[3],
            "host: factories: backup command 8F01AC13-F59E-4851-9204-DE1FD77E36B4, workflow "
            "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(summary[4],
            "host: backup command checks on a folder (a run, a failed run, a cancelled run): each gave its expected "
            "result");
  // Reads the number after the six characters of "host: " and stops at the space. It is compared
  // with the count of type lines in the verbose listing, which ties the two outputs together
  // without fixing the number of types.
  const size_t types = std::strtoul(summary[2].c_str() + 6, nullptr, 10);
  const std::vector<std::string> listing = before_run(verbose);
  EXPECT_EQ(static_cast<size_t>(std::count_if(listing.begin(), listing.end(),
                                              [](const std::string& line) { return line.starts_with("host:   type "); })),
            types);
  EXPECT_THAT(listing, ::testing::Contains("host: addon BackupWorkflowCommandAddon (taken)"));
  EXPECT_THAT(listing, ::testing::Contains(::testing::StartsWith("host: factory of BackupWorkflowCommandAddon: ")));
  EXPECT_THAT(listing, ::testing::Contains(::testing::StartsWith("host:   context: ")));
  // --verbose may add to the listing but must not change which steps run.
  EXPECT_EQ(StepLines(brief), StepLines(verbose));
  // A first run's stage has no archive to re-index yet: one line says so, with no error chain.
  EXPECT_THAT(brief.output, ::testing::HasSubstr("has no file at"));
  EXPECT_THAT(brief.output, ::testing::HasSubstr("yet: nothing to re-index"));
  EXPECT_THAT(brief.output, ::testing::Not(::testing::HasSubstr("ReindexArchive failed")));
}

TEST(HostRunSecrets, TheResolvedPasswordIsShownNowhere) {
  // The process id makes the text unlike anything the program prints of itself: process 4242 gives
  // "Canary4242Zq7". Finding it can thus mean just one thing, that the password got out.
  const std::string canary = "Canary" + std::to_string(getpid()) + "Zq7";
  const std::string log = TestSupport::ScratchPath("host_run_secrets.log");
  // A log left by an earlier run could satisfy the check that the log was written, so it goes
  // first.
  std::remove(log.c_str());
  const HostRun run = RunHost("Secrets", "--log '" + log + "' --log-level 0", "ADDON_HOST_RESOLVED_PASSWORD=" + canary);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(ResultLine(run), "host: result: success");
  // The resolver was asked, so the password was in the run.
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith("host: credentials links resolved: ")));
  // Along with the line above this shows that at least one link was resolved. Without it, a run
  // that did not touch the password would pass the searches below.
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains("host: credentials links resolved: 0")));
  const std::string logged = TestSupport::ReadWholeFile(log);
  EXPECT_NE(logged.find("Processing step 'Backup'"), std::string::npos) << "the log was written";
  // `output` holds both streams, so one search covers standard output and standard error; the log
  // file is searched on its own.
  EXPECT_EQ(run.output.find(canary), std::string::npos);
  EXPECT_EQ(logged.find(canary), std::string::npos);
}

}  // namespace
