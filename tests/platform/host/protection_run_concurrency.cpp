// Whole protection runs in one process, each cancelled from another thread at a seeded random
// moment: the module, the backuper module, the peer commands and the event-handler addon are
// loaded as the host program loads them, and the demo plan runs 50 times in fresh folders.
// PROTECTION_RUN_SEED=N replays the runs of seed N.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/backuper_control.h"
#include "platform/event_handler_addon_control.h"
#include "platform/host/addon_session.h"
#include "platform/host/host_context.h"
#include "platform/host/protection_demo.h"
#include "platform/host/protection_run.h"
#include "platform/logging_control.h"
#include "platform/lyx_view_control.h"
#include "platform/peer_commands_control.h"
#include "platform/host/host_units.h"
#include "tests/platform/host/host_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

using HostTest::FilesIn;
using HostTest::HostAccount;
using HostTest::ProcessesIn;

constexpr int kRuns = 50;
constexpr auto kPatience = std::chrono::seconds(60);
constexpr char kCancelled[] = "0x0135005E";

// Waits until `done` holds or the patience runs out; its last answer.
template <typename Condition>
bool Eventually(Condition done) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

size_t ThreadCount() {
  size_t count = 0;
  std::error_code failed;
  for (std::filesystem::directory_iterator it("/proc/self/task", failed), end; !failed && it != end;
       it.increment(failed)) {
    ++count;
  }
  return count;
}

// The codes of a result chain, outermost first.
std::vector<std::string> Codes(const std::string& chain) {
  std::vector<std::string> codes;
  static const std::regex code("(^|<- )(0x[0-9A-F]{8})");
  for (std::sregex_iterator it(chain.begin(), chain.end(), code), end; it != end; ++it) codes.push_back((*it)[2]);
  return codes;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The run's lines, from whichever thread prints them.
class Lines {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(line);
  }
  std::vector<std::string> Taken() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// The modules loaded as the host program loads them, and the services of the protection run.
class ProtectionRunConcurrency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PlatformStandin::InstallViewUnitBacking(Host::UnitFactory()); }

  void SetUp() override {
    const std::pair<Host::AddonSession*, const char*> peers[] = {
        {&events_, EVENT_HANDLER_ADDON_PATH},
        {&backuper_, BACKUPER_MODULE_PATH},
        {&peer_commands_, PEER_COMMANDS_PATH}};
    for (const auto& [session, path] : peers) {
      std::string error;
      ASSERT_TRUE(session->Load(path, error)) << error;
      session->LoadAddons();
    }
    protection_ = Host::CreateProtectionRun(host_services_);
    session_.SetFactoryServices(&protection_->Services());
    std::string error;
    ASSERT_TRUE(session_.Load(MODULE_PATH, error)) << error;
    session_.LoadAddons();
    session_.InitializeAll(2);
    peers_ = Host::FindDemoPeers(peer_commands_, backuper_, events_);
    ASSERT_NE(peers_.peers, nullptr);
    ASSERT_NE(peers_.backuper, nullptr);
    ASSERT_NE(peers_.events, nullptr);
  }

  void TearDown() override {
    // The factories and children of the runs go before the modules whose code they run.
    protection_.reset();
    session_.Unload();
    peer_commands_.Unload();
    backuper_.Unload();
    events_.Unload();
    PlatformStandin::SetLogToStandardError();
    PlatformStandin::SetLogThreshold(2);
  }

  struct Run {
    bool made = false;
    std::string result;
    std::vector<std::string> lines;
    std::string scratch;
    std::string log;
  };

  // One whole run in the fresh folder `name`, its detail lines logged into the folder's
  // "run.log".
  Run RunDemo(const std::string& name, Host::DemoOptions options) {
    Run run;
    run.scratch = TestSupport::FreshScratchFolder(name);
    EXPECT_FALSE(run.scratch.empty());
    options.scratch = run.scratch;
    const std::string log = TestSupport::ScratchPath(name + ".log");
    std::remove(log.c_str());
    EXPECT_TRUE(PlatformStandin::SetLogFile(log));
    Lines lines;
    options.print = [&lines](const std::string& line) { lines.Add(line); };
    run.made = Host::RunProtectionDemo(session_, *protection_, peers_, options, run.result);
    PlatformStandin::SetLogToStandardError();
    run.lines = lines.Taken();
    run.log = TestSupport::ReadWholeFile(log);
    std::remove(log.c_str());
    return run;
  }

  Host::AddonSession events_;
  Host::AddonSession backuper_;
  Host::AddonSession peer_commands_;
  Host::Services host_services_;
  std::unique_ptr<Host::ProtectionRun> protection_;
  Host::AddonSession session_;
  Host::DemoPeers peers_;
};

// How often the forensic clean-up step's handler ran, by the section it logs on entering.
size_t CleanupRuns(const std::string& log) {
  size_t runs = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // "<date> <time> <level> <channel> <file>:<line> <function> | <indent>>"
    const size_t bar = line.find("::CleanupForensicData() | ");
    if (bar != std::string::npos && line.find_first_not_of(' ', line.find('|', bar) + 1) == line.size() - 1 &&
        line.back() == '>') {
      ++runs;
    }
  }
  return runs;
}

// Steps with the failover flag, by the names of the demo plan's variants.
const char* const kFailoverSteps[] = {"Cleanup Forensic Data", "Resuming Continuous Data Protection",
                                      "Resume Continuous Data Protection"};

TEST_F(ProtectionRunConcurrency, RunsCancelledAtRandomMomentsEndCleanly) {
  // The demo cancels as the host's account.
  const std::string account = HostAccount();
  std::random_device device;
  unsigned seed = device();
  if (const char* given = std::getenv("PROTECTION_RUN_SEED"); given != nullptr && *given != 0) {
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  std::printf("ProtectionRunConcurrency seed %u (PROTECTION_RUN_SEED=%u replays it)\n", seed, seed);
  RecordProperty("seed", std::to_string(seed));
  PlatformStandin::SetLogThreshold(1);

  // Runs without a cancel: what the stand-ins start on first use is there before the threads
  // are counted, and the second's length spreads the cancels.
  std::chrono::microseconds length{0};
  for (const char* name : {"protection_run_concurrency_first", "protection_run_concurrency_second"}) {
    const auto start = std::chrono::steady_clock::now();
    const Run plain = RunDemo(name, {});
    length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(plain.made);
    ASSERT_EQ(plain.result, "success");
    ASSERT_TRUE(Eventually([&] { return protection_->EndedChildren() == protection_->StartedChildren(); }));
    std::filesystem::remove_all(plain.scratch);
  }
  const size_t threads = ThreadCount();

  std::mt19937 random(seed);
  // The cancel's moment in thousandths of that length, so that a seed draws the same runs on
  // any machine.
  std::uniform_int_distribution<int> permille(0, 1250);
  size_t cancelled = 0;
  size_t succeeded = 0;
  size_t with_failover = 0;
  for (int i = 0; i < kRuns; ++i) {
    Host::DemoOptions options;
    options.cdp = random() % 3 == 0;
    // Without the staging rule, the backup's failure resumes the protection as a failover step.
    options.no_staging = options.cdp && random() % 2 == 0;
    options.forensic = random() % 3 == 0;
    const bool sleeping_pre = random() % 4 == 0;
    if (sleeping_pre) options.pre_command = "/bin/sleep 0.2";
    const int at = permille(random);
    options.cancel_after = length * at / 1000;
    SCOPED_TRACE("run " + std::to_string(i) + " of seed " + std::to_string(seed) + ": cancel after " +
                 std::to_string(at) + "/1000 of a run, " + std::to_string(options.cancel_after->count()) + " us" +
                 (options.cdp ? ", cdp" : "") + (options.no_staging ? ", no staging" : "") +
                 (options.forensic ? ", forensic" : "") + (sleeping_pre ? ", sleeping pre-command" : ""));
    const Run run = RunDemo("protection_run_concurrency_" + std::to_string(i), options);
    ASSERT_TRUE(run.made);

    // Success, or the cancel naming the host's account.
    const bool success = run.result == "success";
    if (success) {
      ++succeeded;
    } else {
      ++cancelled;
      EXPECT_THAT(Codes(run.result), ::testing::Contains(kCancelled)) << run.result;
      EXPECT_NE(run.result.find("UserName=" + account + "}"), std::string::npos) << run.result;
    }

    // Each step begins at most once, one mandatory step fails at most, and each failover step
    // runs at most once: in its turn, or after the failed step.
    std::vector<std::string> order;
    std::map<std::string, size_t> begun;
    std::map<std::string, size_t> skipped;
    size_t failed_steps = 0;
    for (const std::string& line : run.lines) {
      static const std::regex step("^step [0-9]+: (.*)$");
      static const std::regex failed("^step [0-9]+ failed: .*$");
      std::smatch match;
      if (std::regex_match(line, match, step)) {
        order.push_back(match[1]);
        ++begun[match[1]];
      }
      if (std::regex_match(line, failed)) ++failed_steps;
      if (line.starts_with("skip: ") && line.ends_with(": skipped since no errors so far")) {
        ++skipped[line.substr(6, line.size() - 6 - 32)];
      }
    }
    for (const auto& [name, times] : begun) EXPECT_EQ(times, 1u) << name;
    EXPECT_LE(failed_steps, 1u);
    if (success) {
      EXPECT_EQ(failed_steps, 0u);
    }
    // Runs of the step: begun in its turn and not skipped, or as a failover step.
    const auto runs_shown = [&](const std::string& name) {
      return begun[name] - std::min(begun[name], skipped[name]) + Count(run.lines, "failover: " + name);
    };
    for (const char* name : kFailoverSteps) EXPECT_LE(runs_shown(name), 1u) << name;
    if (std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) {
          return line.starts_with("failover: ");
        })) {
      ++with_failover;
    }
    const size_t cleanups = CleanupRuns(run.log);
    EXPECT_LE(cleanups, 1u);
    if (options.forensic) {
      EXPECT_EQ(cleanups, runs_shown("Cleanup Forensic Data")) << "the clean-up's runs as its lines show them";
    }

    // Nothing left running.
    EXPECT_TRUE(Eventually([&] { return protection_->EndedChildren() == protection_->StartedChildren(); }))
        << protection_->EndedChildren() << " of " << protection_->StartedChildren() << " children ended";
    EXPECT_TRUE(Eventually([&] { return ProcessesIn(run.scratch).empty(); })) << "a process is left";
    EXPECT_TRUE(Eventually([&] { return ThreadCount() <= threads; }))
        << ThreadCount() << " threads, " << threads << " before the runs";

    // A cancel in the backup leaves no archive, not even a partial one; a successful run of a
    // plan that backs up leaves its archive.
    const std::vector<std::string> archives = FilesIn(run.scratch + "/stage1");
    const auto backup = std::find(order.begin(), order.end(), "Backup");
    const bool backed_up = backup != order.end();
    const bool past_backup = backed_up && backup + 1 != order.end();
    if (success && backed_up) {
      EXPECT_EQ(archives.size(), 1u) << "the successful run's archive";
    } else if (!past_backup) {
      EXPECT_THAT(archives, ::testing::IsEmpty()) << "no partial archive";
    }
    if (HasFailure()) {
      for (const std::string& line : run.lines) std::printf("  %s\n", line.c_str());
      std::printf("  result: %s\n", run.result.c_str());
      break;
    }
    std::error_code ignored;
    std::filesystem::remove_all(run.scratch, ignored);
  }
  std::printf("ProtectionRunConcurrency: %zu runs cancelled, %zu succeeded, %zu ran failover steps (a run without a "
              "cancel took %lld us)\n",
              cancelled, succeeded, with_failover, static_cast<long long>(length.count()));
}

}  // namespace
