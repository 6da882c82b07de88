// The swap watchdog over scripted memory information, a scratch registry and the activity
// storage stand-in.
#include "enterprise/migration/commands/common/memory_usage_monitor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "enterprise/common/runtime/component_registry.h"
#include "platform/activity_context_standin.h"
#include "platform/activity_storage_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/migration/commands/common/memory_monitor_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/trace_recorder.h"

namespace {

using MigrationManagement::GetMemoryInfo;
using MigrationManagement::MemoryInfo;
using MigrationManagement::MemoryUsageMonitor;
using MonitorTests::MeminfoText;
using MonitorTests::ScriptedMemoryInfo;
using TestSupport::HasCode;
using TestSupport::TextIs;

constexpr uint32_t kStandinNoActivityCode = 0xE0000001;
constexpr const char16_t* kSettingsPath = u"Software\\Brimtel\\Fernhollow\\Settings\\SwapMonitoring";

// Parses a literal text through the stream overload of GetMemoryInfo, so the parsing cases need
// neither a file nor a source function.
MemoryInfo Read(const std::string& text) {
  std::istringstream stream(text);
  return GetMemoryInfo(stream);
}

TEST(MemoryInfoReading, ReadsTheSwapLinesInMb) {
  // Amounts are kB in the text and whole MB in the result, rounded down: 2097148 / 1024 is
  // 2047.99, so 2047, and 1023 kB gives 0. A number starts after blanks and ends at the first
  // character that is not a digit, so "5120kB" is 5 MB while "kB 4096" is 0. A number too large
  // for 64 bits counts as 2^64 - 1 kB, which is 18014398509481983 MB, instead of wrapping round to
  // a small one.
  const struct {
    const char* name;
    std::string text;
    uint64_t total_mb;
    uint64_t free_mb;
  } kCases[] = {
      {"as Linux writes it", MeminfoText(2097148, 1884156), 2047, 1839},
      {"label alone", "SwapTotal:\nSwapFree:        2048 kB\n", 0, 2},
      {"label and blanks", "SwapTotal:    \t \nSwapFree: 1023 kB\n", 0, 0},
      {"unit without a number", "SwapTotal: kB 4096\nSwapFree: 1024\n", 0, 1},
      {"tabs", "SwapFree:\t3072 kB\nSwapTotal:\t\t1048575 kB\n", 1023, 3},
      {"digits then letters", "SwapTotal: 5120kB\nSwapFree: 1024x\n", 5, 1},
      {"a later line replaces until both are known", "SwapTotal: 1024\nSwapTotal: 4096\nSwapFree: 0\n", 4, 0},
      {"lines after both are ignored", "SwapTotal: 2048\nSwapFree: 1024\nSwapTotal: 9999999\nSwapFree: x\n", 2, 1},
      {"no final line feed", "SwapTotal: 2048 kB\nSwapFree: 3072", 2, 3},
      {"a carriage return ends the number", "SwapTotal: 2048\r\nSwapFree: 2048\r\n", 2, 2},
      {"past 2^64 - 1 kB", "SwapTotal: 99999999999999999999999 kB\nSwapFree: 18446744073709551615 kB\n",
       18014398509481983u, 18014398509481983u},
      {"2^64 - 1 kB plus one digit", "SwapTotal: 18446744073709551616\nSwapFree: 1844674407370955161\n",
       18014398509481983u, 1801439850948198u},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const MemoryInfo info = Read(c.text);
    EXPECT_EQ(info.swap_total_mb, c.total_mb);
    EXPECT_EQ(info.swap_free_mb, c.free_mb);
  }
}

TEST(MemoryInfoReading, TextWithoutBothLinesIsIncomplete) {
  // A text is complete only when both labels were seen, each at the very start of its line and in
  // this exact case. A label without a number still counts as seen and gives 0, as the cases above
  // show, so only the absence of a label leads to this error.
  const char* const kTexts[] = {
      "",
      "MemTotal:       16318412 kB\nSwapTotal:       2097148 kB\n",
      "SwapFree: 1024 kB\n",
      " SwapTotal: 1024\n SwapFree: 1024\n",  // a line that begins with a blank has another label
      "swaptotal: 1024\nswapfree: 1024\n",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { Read(text); });
    EXPECT_THAT(e, HasCode(0x007280BDu));
    EXPECT_THAT(e, TextIs("The memory information is incomplete."));
  }
}

// A source that returns a null stream has its own code, one below that of an incomplete text, so
// the two failures can be told apart when they appear as the reason of a monitor error.
TEST(MemoryInfoReading, ASourceThatOpensNothingIsUnreadable) {
  const MigrationManagement::MemoryInfoSource none = [] { return std::unique_ptr<std::istream>(); };
  const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { GetMemoryInfo(none); });
  EXPECT_THAT(e, HasCode(0x007280BCu));
  EXPECT_THAT(e, TextIs("The memory information cannot be read."));
}

TEST(MemoryInfoReading, ReadsThisMachinesMemoryInformation) {
  // Systems without a readable /proc skip the test rather than fail it.
  if (access("/proc/meminfo", R_OK) != 0) GTEST_SKIP() << "no /proc/meminfo here";
  const MemoryInfo info = GetMemoryInfo(MigrationManagement::OpenProcMemoryInfo);
  // Both amounts are rounded down in the same way, so the order holds after the conversion too,
  // and a machine without swap passes with 0 and 0.
  EXPECT_LE(info.swap_free_mb, info.swap_total_mb);
}

// "level | text" of each captured line that has a line tag.
std::vector<std::string> TaggedLines(const TestSupport::LogCapture& capture) {
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    // Lines without a bar, and lines with a dash where the tag would be, are left out. The
    // comparison then sees only the tagged lines.
    if (bar == std::string::npos || line.find(" - | ") != std::string::npos) continue;
    // Keeps the first word, which is the level, and the text after the first bar, dropping what
    // lies between, so the expected lines need not know it. The 3 is the length of " | ".
    lines.push_back(line.substr(0, line.find(' ')) + " | " + line.substr(bar + 3));
  }
  return lines;
}

// Looks for `start` anywhere in the line, not only at its beginning. Lines from TaggedLines begin
// with the level, as in "2 | Maximum swap usage", so a match at position 0 only would find none of
// the texts the tests ask for.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.find(start) != std::string::npos) found.push_back(line);
  }
  return found;
}

std::string HostName() {
  char name[256] = {};
  // The last byte stays zero, so the name is terminated even if gethostname cuts it short.
  gethostname(name, sizeof name - 1);
  return name;
}

// Wires up what the monitor needs to find its activity: the context gives the services and the
// activity id, the services give the component, the component offers the storage, and the storage
// holds the activity. Tests break one link of this chain or change a setting, then look at the
// issues, log lines and traces that remain. The variable virtual_appliance is set for the whole
// test, because without it the monitor does not sample.
class MemoryUsageMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is saved before the first ASSERT. A failed ASSERT here skips the test body but
    // TearDown still runs, and it restores whatever was saved.
    const char* appliance = std::getenv("virtual_appliance");
    if (appliance != nullptr) saved_appliance_ = appliance;
    setenv("virtual_appliance", "1", 1);
    // The folder is named after the test, so settings written by one test do not reach another.
    base_ = TestSupport::FreshScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_FALSE(base_.empty());
    ASSERT_TRUE(activity_id_.Parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    activity_ = std::make_shared<PlatformStandin::ActivityStandin>(activity_id_, nullptr);
    storage_.Put(activity_);
    component_.Offer<Vum::ActivityStorage>(&storage_);
    services_.Register(Vum::kActivityStorageServiceId, &component_);
    context_.SetServices(&services_);
    // The id must be the one the activity was made with, or the storage cannot give the activity.
    context_.SetIds(Common::Guid(), activity_id_);
  }
  void TearDown() override {
    if (saved_appliance_) {
      setenv("virtual_appliance", saved_appliance_->c_str(), 1);
    } else {
      unsetenv("virtual_appliance");
    }
  }

  // Options over `script`, the scratch registry and a 1 ms pause.
  MemoryUsageMonitor::Options OptionsOver(ScriptedMemoryInfo& script) {
    MemoryUsageMonitor::Options options;
    options.memory_info = script.Source();
    // Each name the monitor asks for is noted in asked_, which lets tests check which settings
    // were read and in what order.
    options.settings = MonitorTests::ScratchRegistryReader(base_, &asked_);
    // Short enough that a script of several texts is used up quickly; the default pause would only
    // slow the tests.
    options.pause_ms = 1;
    return options;
  }
  void SetSetting(const char16_t* name, const Common::RegValueData& value) {
    // A failed ASSERT in a helper leaves only the helper; the test is marked as failed but goes
    // on.
    ASSERT_TRUE(MonitorTests::SetScratchRegistryValue(base_, kSettingsPath, name, value));
  }

  std::string base_;
  // Empty when the variable was unset, so TearDown can tell that from an empty value.
  std::optional<std::string> saved_appliance_;
  Common::Guid activity_id_;
  // Shared with the storage and kept here, so the tests can read the issues after the monitor has
  // gone.
  std::shared_ptr<PlatformStandin::ActivityStandin> activity_;
  PlatformStandin::ActivityStorageStandin storage_;
  PlatformStandin::ComponentStandin component_;
  PlatformStandin::ServiceProviderStandin services_;
  PlatformStandin::ActivityContextStandin context_;
  MonitorTests::AskedSettings asked_;
};

TEST_F(MemoryUsageMonitorTest, OffAnApplianceOnlyTheMaximumIsReadAndNothingRuns) {
  // Unset and empty must act alike. The cast gives both list elements one type; with a bare
  // nullptr the list's type could not be deduced.
  for (const char* appliance : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(appliance == nullptr ? "unset" : "empty");
    if (appliance == nullptr) {
      unsetenv("virtual_appliance");
    } else {
      setenv("virtual_appliance", appliance, 1);
    }
    // The fixture's record spans both passes, so it is emptied for each.
    asked_.Clear();
    ScriptedMemoryInfo script({MeminfoText(1024000, 0)});
    TestSupport::LogCapture capture;
    { MemoryUsageMonitor monitor(context_, OptionsOver(script)); }
    EXPECT_EQ(asked_.Names(), std::vector<Common::String>{u"MaximumSizeMB"});
    EXPECT_EQ(TaggedLines(capture),
              std::vector<std::string>{"2 | Configuration value not found at "
                                       "Software\\Brimtel\\Fernhollow\\Settings\\SwapMonitoring\\MaximumSizeMB. "
                                       "Using default value '500'."});
    EXPECT_EQ(script.Calls(), 0);
    // The services are not asked for the storage at all, so a machine that is not an appliance
    // needs no activity.
    EXPECT_TRUE(services_.Lookups().empty());
  }
}

TEST_F(MemoryUsageMonitorTest, WarnsOnceWhenSwapInUsePassesTheMaximum) {
  // 1000 MB of swap: 500 MB in use (the maximum), then 501, 600 and 450.
  ScriptedMemoryInfo script({MeminfoText(1024000, 512000), MeminfoText(1024000, 510976),
                             MeminfoText(1024000, 409600), MeminfoText(1024000, 563200)});
  // The recorders are made before the monitor, so they are in place for what its constructor and
  // its thread report and still there after its destructor.
  TestSupport::TraceRecorder traces;
  TestSupport::LogCapture capture;
  {
    MemoryUsageMonitor monitor(context_, OptionsOver(script));
    // Waits until every scripted text has been read; otherwise the destructor could stop the
    // thread before the 600 MB sample. The issues and lines are checked after the block, when the
    // monitor's thread no longer runs.
    ASSERT_TRUE(script.WaitUntilSpent());
  }
  EXPECT_EQ(asked_.Names(), (std::vector<Common::String>{u"Enabled", u"MaximumSizeMB"}));
  const std::vector<PlatformStandin::ActivityStandin::Issue> issues = activity_->Issues();
  // One issue from four samples: 500 equals the maximum and does not warn, 501 does, and 600 does
  // not warn again. The end line still gives 600, as the peak goes on rising after the warning and
  // does not fall with the last 450.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].kind, 1u);
  EXPECT_THAT(issues[0].error, HasCode(0x007280B7u));
  // A line number in the monitor's source, so moving the code that raises the warning means
  // changing this number and the one expected of the trace below.
  EXPECT_EQ(issues[0].error.GetLocation().line, 98u);
  const std::string warning = "The swap in use (501 MB) is above the maximum allowed on " + HostName() + ".";
  EXPECT_THAT(issues[0].error, TextIs(warning.c_str()));
  const std::vector<std::string> lines = TaggedLines(capture);
  EXPECT_EQ(LinesStartingWith(lines, "Maximum swap usage"),
            std::vector<std::string>{"2 | Maximum swap usage during the activity: 600 MB. Total swap size: 1000 MB."});

  std::vector<uint32_t> codes;
  for (const TestSupport::TracedError& traced : traces.Errors()) {
    if (traced.error.GetCode() == 0x007280B7u) {
      EXPECT_EQ(traced.level, 3u);
      EXPECT_EQ(traced.error.GetLocation().line, 100u);  // the trace's own line, not the issue's
      EXPECT_THAT(traced.error, TextIs(warning.c_str()));
    }
    // The end of sampling is traced as an error that wraps the cause, so the cause is checked
    // through GetReason.
    if (traced.error.GetCode() == 0x007280BAu) {
      EXPECT_EQ(traced.level, 3u);
      EXPECT_THAT(traced.error.GetReason(), HasCode(0x007280BDu));  // the script's last text
    }
    codes.push_back(traced.error.GetCode());
  }
  // The order counts as well: the warning first, then the end of sampling, and no other error.
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x007280B7u, 0x007280BAu}));
}

TEST_F(MemoryUsageMonitorTest, SettingsComeFromTheRegistry) {
  // The limit sits one below the second sample: 1024000 - 410624 kB is 599 MB, which is allowed,
  // and 614400 kB is 600 MB, which is not.
  SetSetting(u"MaximumSizeMB", uint32_t{599});
  {
    ScriptedMemoryInfo script({MeminfoText(1024000, 410624), MeminfoText(1024000, 409600)});  // 599, then 600
    MemoryUsageMonitor monitor(context_, OptionsOver(script));
    ASSERT_TRUE(script.WaitUntilSpent());
  }
  ASSERT_EQ(activity_->Issues().size(), 1u);
  EXPECT_THAT(activity_->Issues()[0].error, TextIs(("The swap in use (600 MB) is above the maximum allowed on " +
                                                    HostName() + ".").c_str()));

  // MaximumSizeMB is still in the registry from the first half. With Enabled at 0 no sample is
  // taken, and the end line with the peaks is not written either.
  SetSetting(u"Enabled", uint32_t{0});
  ScriptedMemoryInfo unused({MeminfoText(1024000, 0)});
  TestSupport::LogCapture capture;
  { MemoryUsageMonitor monitor(context_, OptionsOver(unused)); }
  EXPECT_EQ(unused.Calls(), 0);
  EXPECT_TRUE(TaggedLines(capture).empty());
}

TEST_F(MemoryUsageMonitorTest, AMaximumOfAnotherKindIsLoggedAndTheDefaultUsed) {
  SetSetting(u"Enabled", uint32_t{1});
  // A string in place of a number counts as not found. The 501 MB sample tells the two limits
  // apart: it passes the default of 500 but would stay below 700.
  SetSetting(u"MaximumSizeMB", Common::String(u"700"));
  ScriptedMemoryInfo script({MeminfoText(1024000, 510976)});  // 501 MB in use
  TestSupport::LogCapture capture;
  {
    MemoryUsageMonitor monitor(context_, OptionsOver(script));
    ASSERT_TRUE(script.WaitUntilSpent());
  }
  EXPECT_EQ(LinesStartingWith(TaggedLines(capture), "Configuration value"),  // of the string only
            std::vector<std::string>{"2 | Configuration value not found at "
                                     "Software\\Brimtel\\Fernhollow\\Settings\\SwapMonitoring\\MaximumSizeMB. "
                                     "Using default value '500'."});
  ASSERT_EQ(activity_->Issues().size(), 1u);
  EXPECT_THAT(activity_->Issues()[0].error, HasCode(0x007280B7u));
}

TEST_F(MemoryUsageMonitorTest, AnActivityTheStorageCannotGiveLeavesMonitoringOff) {
  PlatformStandin::ActivityStorageStandin empty;
  // Replaces the fixture's storage with one that holds no activity, so the service is found but
  // the lookup by id fails.
  component_.Offer<Vum::ActivityStorage>(&empty);
  ScriptedMemoryInfo script({MeminfoText(1024000, 0)});
  TestSupport::TraceRecorder traces;
  TestSupport::LogCapture capture;
  { MemoryUsageMonitor monitor(context_, OptionsOver(script)); }
  EXPECT_EQ(script.Calls(), 0);
  // Sampling never began, so there are no peaks to report.
  EXPECT_TRUE(LinesStartingWith(TaggedLines(capture), "Maximum swap usage").empty());
  const std::vector<TestSupport::TracedError> traced = traces.Errors();
  ASSERT_EQ(traced.size(), 1u);
  // A failure to start has level 2 and its own code, while sampling that ends on an error has
  // level 3 and another code; the text is the same for both.
  EXPECT_EQ(traced[0].level, 2u);
  EXPECT_THAT(traced[0].error, HasCode(0x007280B9u));
  EXPECT_THAT(traced[0].error, TextIs("The memory usage monitor failed."));
  EXPECT_THAT(traced[0].error.GetReason(), HasCode(kStandinNoActivityCode));
}

// An absent service passes out of the constructor as an exception, unlike an absent activity,
// which is only traced and leaves a monitor that does nothing.
TEST_F(MemoryUsageMonitorTest, AMissingActivityStorageThrows) {
  services_.Remove(Vum::kActivityStorageServiceId);
  ScriptedMemoryInfo script({});
  const Common::Error e =
      TestSupport::ExpectThrows<Common::Error>([&] { MemoryUsageMonitor monitor(context_, OptionsOver(script)); });
  EXPECT_THAT(e, HasCode(Runtime::kServiceNotFoundCode));
  EXPECT_EQ(script.Calls(), 0);
}

TEST_F(MemoryUsageMonitorTest, AFailedFirstSampleEndsSamplingWithZeroPeaks) {
  const struct {
    const char* name;
    std::optional<std::string> last;  // none: the source opens nothing
    uint32_t reason;
  } kCases[] = {
      {"no SwapFree line", std::string("MemTotal:       16318412 kB\nSwapTotal:       2097148 kB\n"), 0x007280BDu},
      {"nothing to open", std::nullopt, 0x007280BCu},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedMemoryInfo script({}, c.last);
    TestSupport::TraceRecorder traces;
    TestSupport::LogCapture capture;
    {
      MemoryUsageMonitor monitor(context_, OptionsOver(script));
      ASSERT_TRUE(script.WaitUntilSpent());
    }
    // One call only: a failed sample is not tried again.
    EXPECT_EQ(script.Calls(), 1);
    // The end line is written even so. The first case does give a SwapTotal of 2047 MB, yet the
    // line says 0, because an incomplete sample adds nothing to the peaks.
    EXPECT_EQ(LinesStartingWith(TaggedLines(capture), "Maximum swap usage"),
              std::vector<std::string>{"2 | Maximum swap usage during the activity: 0 MB. Total swap size: 0 MB."});
    const std::vector<TestSupport::TracedError> traced = traces.Errors();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].level, 3u);
    EXPECT_THAT(traced[0].error, HasCode(0x007280BAu));
    EXPECT_THAT(traced[0].error, TextIs("The memory usage monitor failed."));
    EXPECT_THAT(traced[0].error.GetReason(), HasCode(c.reason));
  }
  EXPECT_TRUE(activity_->Issues().empty());
}

TEST_F(MemoryUsageMonitorTest, TheEndLinePrintsThePeaksAs32BitNumbers) {
  // 2^32 + 5 MB of swap, all of it free.
  const uint64_t total_kb = ((uint64_t{1} << 32) + 5) * 1024;
  ScriptedMemoryInfo script({MeminfoText(total_kb, total_kb)});
  TestSupport::LogCapture capture;
  {
    MemoryUsageMonitor monitor(context_, OptionsOver(script));
    ASSERT_TRUE(script.WaitUntilSpent());
  }
  EXPECT_EQ(LinesStartingWith(TaggedLines(capture), "Maximum swap usage"),
            std::vector<std::string>{"2 | Maximum swap usage during the activity: 0 MB. Total swap size: 5 MB."});
}

TEST_F(MemoryUsageMonitorTest, DestructionDoesNotWaitOutThePause) {
  ScriptedMemoryInfo script({MeminfoText(1024000, 1024000)});
  MemoryUsageMonitor::Options options = OptionsOver(script);
  // One hour, so a destructor that waited out the pause would be far beyond the one-minute bound
  // below.
  options.pause_ms = 3600 * 1000;
  auto monitor = std::make_unique<MemoryUsageMonitor>(context_, options);
  // The first sample must have been asked for, or the test could pass without the thread ever
  // coming near its pause.
  ASSERT_TRUE(script.WaitForCalls(1));
  const auto start = std::chrono::steady_clock::now();
  monitor.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
  // Being woken for the stop does not lead to one more sample.
  EXPECT_EQ(script.Calls(), 1);
}

}  // namespace
