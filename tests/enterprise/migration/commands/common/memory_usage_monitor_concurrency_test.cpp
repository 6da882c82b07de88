// The swap watchdog destroyed while its thread samples, warns or ends by itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/common/registry/registry.h"
#include "enterprise/migration/commands/common/memory_usage_monitor.h"
#include "platform/activity_context_standin.h"
#include "platform/activity_storage_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/migration/commands/common/memory_monitor_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using MigrationManagement::MemoryUsageMonitor;

// Each of the 120 rounds puts a new activity in the storage, lets a monitor live for 0 to 399
// microseconds and destroys it while its thread may be at any point of its work. A second thread
// reads the activity's issues all the while, so a warning being added meets a reader as well as
// the destructor.
TEST(MemoryUsageMonitorConcurrency, DestructionRacesSamples) {
  const char* saved = std::getenv("virtual_appliance");
  // The value is copied before setenv, which may invalidate the pointer that getenv gave.
  const std::optional<std::string> saved_appliance = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  setenv("virtual_appliance", "1", 1);

  Common::Guid id;
  ASSERT_TRUE(id.Parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
  PlatformStandin::ActivityStorageStandin storage;
  PlatformStandin::ComponentStandin component;
  component.Offer<Vum::ActivityStorage>(&storage);
  PlatformStandin::ServiceProviderStandin services;
  services.Register(Vum::kActivityStorageServiceId, &component);
  PlatformStandin::ActivityContextStandin context;
  context.SetServices(&services);
  context.SetIds(Common::Guid(), id);
  TestSupport::LogCapture capture;  // keeps the rounds' lines off standard error

  const std::string above = MonitorTests::MeminfoText(1024000, 0);  // 1000 MB in use
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    auto activity = std::make_shared<PlatformStandin::ActivityStandin>(id, nullptr);
    storage.Put(activity);
    std::atomic<int> calls{0};
    std::atomic<bool> reading{true};
    MemoryUsageMonitor::Options options;
    // Every third round the samples fail, so the thread may end while the destructor runs.
    const bool failing = round % 3 == 2;
    // The lambda refers to calls and above, so both must outlive the monitor; the inner block
    // around the monitor sees to that.
    options.memory_info = [&calls, &above, failing]() -> std::unique_ptr<std::istream> {
      ++calls;
      return std::make_unique<std::istringstream>(failing ? std::string(MonitorTests::ScriptedMemoryInfo::kIncomplete)
                                                          : above);
    };
    // No setting is ever found, so the defaults apply, and 1000 MB in use is above the default
    // maximum of 500.
    options.settings = [](uintptr_t, const char16_t*, const char16_t* name, Common::RegValueData&, uint8_t) {
      return Common::Error(Common::RegistryError::kValueNotFound, name, COMMON_ERROR_LOCATION());
    };
    options.pause_ms = static_cast<uint32_t>(round % 2);  // 0: samples back to back
    std::thread reader([&] {
      while (reading) activity->Issues();
    });
    {
      MemoryUsageMonitor monitor(context, options);
      // The factor 37 scatters the stop times: rounds 0, 1, 10 and 11 sleep for 0, 37, 370 and 7
      // microseconds.
      std::this_thread::sleep_for(std::chrono::microseconds((round * 37) % 400));
    }
    const int after = calls.load();
    // The reader loops until this is cleared, so it must come before join.
    reading = false;
    reader.join();
    EXPECT_EQ(calls.load(), after);  // nothing samples once the monitor is gone
    // No issue at all is also right: a failing round gives no warning, and a short one may stop
    // before it.
    EXPECT_LE(activity->Issues().size(), 1u);
    if (failing) {
      EXPECT_EQ(after, 1);  // the failed first sample ends the thread
    }
  }

  // An empty optional means the variable was unset, which is not the same as set to an empty text.
  if (saved_appliance) {
    setenv("virtual_appliance", saved_appliance->c_str(), 1);
  } else {
    unsetenv("virtual_appliance");
  }
}

}  // namespace
