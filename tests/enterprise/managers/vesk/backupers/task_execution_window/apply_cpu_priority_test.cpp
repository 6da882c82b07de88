// The CPU priority follower and the process root, over the store stand-in.
#include "enterprise/managers/vesk/backupers/task_execution_window/apply_cpu_priority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/process_root.h"
#include "tests/enterprise/managers/vesk/backupers/task_execution_window/window_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;
using Vesk::Backup::TaskExecutionWindow::ApplyCpuPriority;
using Vesk::Backup::TaskExecutionWindow::CreateApplyCpuPriority;
using Vesk::Backup::TaskExecutionWindow::GetProcessRoot;
using Vesk::Backup::TaskExecutionWindow::SetProcessCpuPriority;
using WindowTest::CurrentPresetObject;
using WindowTest::Factory;
using WindowTest::Id;
using WindowTest::MakePreset;
using WindowTest::UnitPointer;

// Drives the CPU priority follower against a fake store and reads its effect from captured log
// lines, then checks how the process root is read from an execution context. A follower is created
// for one GUID, the store's preset object under that GUID is written or changed, and the
// priorities that reach the log are compared in order. Changes arrive asynchronously unless the
// store is set inline, so the tests call WaitIdle before they compare. Destroying the follower
// ends the logging.
const Common::Guid kRoot = Id("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// The texts of the captured lines that speak of the CPU priority.
std::vector<std::string> PriorityLines(const TestSupport::LogCapture& capture) {
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    // The message starts after the first "| "; what stands before it, such as the level, is cut
    // off, so expected texts hold the message alone.
    const size_t text = line.find("| ");
    if (line.find("CPU priority") != std::string::npos && text != std::string::npos) {
      lines.push_back(line.substr(text + 2));
    }
  }
  return lines;
}

std::unique_ptr<ApplyCpuPriority> Follow(WindowTest::WindowHost& host) {
  return CreateApplyCpuPriority(Runtime::ServiceHolder(&host.services), kRoot);
}

TEST(ApplyCpuPriority, AKnownPresetIsLoggedInsideTheCreation) {
  TestSupport::LogCapture capture(2);
  WindowTest::WindowHost host;
  host.store.Put(CurrentPresetObject(kRoot, MakePreset("normal", 3)));
  // No WaitIdle follows in this test, so the line has to be in the log by the time Follow returns.
  host.store.SetInline(true);
  std::unique_ptr<ApplyCpuPriority> follower = Follow(host);
  EXPECT_EQ(PriorityLines(capture), (std::vector<std::string>{"Task execution window: CPU priority 3"}));
  for (const std::string& line : capture.Lines()) {
    if (line.find("CPU priority") != std::string::npos) {
      // The raw line begins with its level, so this pins the message to level 2.
      EXPECT_THAT(line, ::testing::StartsWith("2 "));
    }
  }
}

TEST(ApplyCpuPriority, EachChangeOfThePresetIsOneMoreLine) {
  TestSupport::LogCapture capture(2);
  WindowTest::WindowHost host;
  const UnitPointer normal = CurrentPresetObject(kRoot, MakePreset("normal", 3));
  const UnitPointer low = CurrentPresetObject(kRoot, MakePreset("low", 1));
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so a signed conversion on the
  // way to the log would print a negative number.
  const UnitPointer high = CurrentPresetObject(kRoot, MakePreset("high", 4000000000u));
  const uint64_t id = host.store.Put(normal);
  std::unique_ptr<ApplyCpuPriority> follower = Follow(host);
  host.store.WaitIdle();
  // A diff describes the step from one state to the next, so the changes must be applied in the
  // order normal, low, high, normal.
  host.store.Change(id, UnitPointer(Lyx::Util::Diff(*normal, *low, Factory())));
  host.store.Change(id, UnitPointer(Lyx::Util::Diff(*low, *high, Factory())));
  host.store.WaitIdle();
  follower.reset();
  // This change back to priority 3 comes after the follower is gone; a fourth line in the log
  // would mean it was still listening.
  host.store.Change(id, UnitPointer(Lyx::Util::Diff(*high, *normal, Factory())));
  host.store.WaitIdle();
  EXPECT_EQ(PriorityLines(capture), (std::vector<std::string>{"Task execution window: CPU priority 3",
                                                              "Task execution window: CPU priority 1",
                                                              "Task execution window: CPU priority 4000000000"}));
}

TEST(ApplyCpuPriority, WithoutAnObjectNothingIsLogged) {
  TestSupport::LogCapture capture(1);
  WindowTest::WindowHost host;
  // The stored object is of the right class but under another GUID than kRoot, so the follower
  // must pass it over.
  host.store.Put(CurrentPresetObject(Id("66666666-7777-8888-9999-AAAAAAAAAAAA"), MakePreset("other", 2)));
  std::unique_ptr<ApplyCpuPriority> follower = Follow(host);
  host.store.WaitIdle();
  follower.reset();
  EXPECT_TRUE(PriorityLines(capture).empty());
  EXPECT_EQ(host.store.LiveSubscriptions(), 0u);
}

TEST(ApplyCpuPriority, WithoutAPostOfficeCreationFails) {
  WindowTest::WindowHost host;
  // With service 272 removed the creation throws; it does not return an empty pointer.
  host.services.Remove(272);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Follow(host); }), HasCode(0x17e000bu));
}

TEST(ApplyCpuPriority, SettingThePriorityChangesNothingAndSucceeds) {
  for (const uint32_t priority : {0u, 3u, 0xFFFFFFFFu}) EXPECT_TRUE(SetProcessCpuPriority(priority).IsSuccess());
}

TEST(ProcessRoot, IsTheEnvironmentsProcessRoot) {
  WindowTest::WindowHost host(Id("12345678-9ABC-DEF0-1234-56789ABCDEF0"));
  EXPECT_EQ(GetProcessRoot(host.context), Id("12345678-9ABC-DEF0-1234-56789ABCDEF0"));
}

TEST(ProcessRoot, AMissingOrMistypedRootFails) {
  WindowTest::WindowHost host;
  // A composite without a ProcessRoot property and, below, a null environment must both end in the
  // same error code.
  host.context.SetEnvironment(UnitPointer(Factory().CreateComposite()));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { GetProcessRoot(host.context); }), HasCode(0xfa0001u));
  host.context.SetEnvironment(nullptr);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { GetProcessRoot(host.context); }), HasCode(0xfa0001u));
  std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
  // The text is a well-formed GUID but the unit is a string: it is not parsed, and the conversion
  // error names the property's path.
  Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateString(u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"),
                         Factory());
  host.context.SetEnvironment(UnitPointer(std::move(environment)));
  const Lyx::ModuleError mistyped = ExpectThrows<Lyx::ModuleError>([&] { GetProcessRoot(host.context); });
  EXPECT_THAT(mistyped, HasCode(0xfa0018u));
  EXPECT_THAT(mistyped, TextIs("Failed to convert unit at '.ProcessRoot'"));
}

}  // namespace
