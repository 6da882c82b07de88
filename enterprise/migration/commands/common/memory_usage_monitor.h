// The swap watchdog of one backup run: on a virtual appliance a thread of its own samples the
// memory information, warns the run's activity once when the swap in use passes the configured
// maximum, and the end of the run logs the largest use and size it saw.
//
//   MigrationManagement::MemoryUsageMonitor monitor(context);  // watching until destroyed
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <thread>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "core/common/registry/helpers.h"
#include "core/common/unix/event.h"

namespace Vum {
class Activity;
class ActivityContext;
}  // namespace Vum

namespace MigrationManagement {

inline constexpr uint32_t kSwapAboveMaximumCode = 0x007280B7;
inline constexpr uint32_t kActivityNotFoundCode = 0x007280B9;
inline constexpr uint32_t kSamplingFailedCode = 0x007280BA;
inline constexpr uint32_t kMemoryInfoUnreadableCode = 0x007280BC;
inline constexpr uint32_t kMemoryInfoIncompleteCode = 0x007280BD;

// The swap figures of the memory information, in MB.
struct MemoryInfo {
  uint64_t swap_total_mb = 0;
  uint64_t swap_free_mb = 0;
};

// A fresh stream over the memory information; null when it cannot be opened.
using MemoryInfoSource = std::function<std::unique_ptr<std::istream>()>;

// "/proc/meminfo" opened for reading.
std::unique_ptr<std::istream> OpenProcMemoryInfo();

// The swap size and free swap of meminfo text, read line by line until both are known: a line
// that begins with "SwapTotal" or "SwapFree" gives its value from its second blank-separated
// word, read as kB in decimal (its leading digits; 0 without any; past 2^64 - 1 it stays at
// 2^64 - 1) and divided by 1024. A later line of the same label replaces the value until both
// are known. Throws 0x007280BD when the text ends before that.
MemoryInfo GetMemoryInfo(std::istream& text);
// The same over a stream `source` opens; 0x007280BC when it gives none.
MemoryInfo GetMemoryInfo(const MemoryInfoSource& source);

// Reads the settings "Enabled" (only when the environment variable "virtual_appliance" is set
// and not empty; default 1) and "MaximumSizeMB" (always; default 500) below HKEY_LOCAL_MACHINE
// "Software\Brimtel\Fernhollow\Settings\SwapMonitoring"; a missing or ill-typed setting is
// logged and its default used. Monitoring is on when the first is not 0: the run's activity is
// taken from the activity storage (service 308) and the thread samples at once, then after
// every pause. Swap in use above the maximum is reported once on the activity, as an issue of
// kind 1 with 0x007280B7. A failed sample ends the sampling (traced as 0x007280BA).
class MemoryUsageMonitor : private Common::NonCopyable {
 public:
  // Where samples and settings come from, and the pause between samples.
  struct Options {
    MemoryInfoSource memory_info = OpenProcMemoryInfo;
    Common::RegistryValueReader settings = Common::ReadRegistryValue;
    uint32_t pause_ms = 5000;
  };

  // `context` is borrowed for the call. A missing activity storage, or a service 308 of another
  // type, throws the service holder's error; an activity the storage cannot give is traced
  // (0x007280B9) and leaves monitoring off.
  explicit MemoryUsageMonitor(Vum::ActivityContext& context);
  MemoryUsageMonitor(Vum::ActivityContext& context, Options options);
  // When monitoring is on: stops the thread without waiting out its pause, then logs the peaks.
  virtual ~MemoryUsageMonitor();

 private:
  uint32_t ReadSwapConfigurationValue(const char16_t* name, uint32_t fallback) const;
  void CheckThreadFunc();

  const Options options_;
  std::shared_ptr<Vum::Activity> activity_;
  // Written by the thread only; read by the destructor after the join.
  bool warned_ = false;
  uint64_t peak_used_mb_ = 0;
  uint64_t peak_total_mb_ = 0;
  Common::Event stop_{/*manual=*/true, /*signalled=*/false};
  std::thread thread_;
  bool enabled_ = false;
  uint64_t maximum_size_mb_ = 0;
};

}  // namespace MigrationManagement
