// The swap watchdog: settings, sampling of the memory information and the end report.
#include "enterprise/migration/commands/common/memory_usage_monitor.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/placeholders.h"
#include "core/common/registry/registry.h"
#include "core/common/trace.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/activity.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/migration/commands/common/local_host.h"

namespace MigrationManagement {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant("memory_usage_monitor");
constexpr const char* kFile = "memory_usage_monitor";

constexpr const char16_t* kSettingsKey = u"Software\\Brimtel\\Fernhollow\\Settings\\SwapMonitoring";
constexpr std::string_view kBlanks = " \t\n\v\f\r";

Common::Error MakeError(uint32_t code, const char16_t* text, const char* function, uint32_t line) {
  return Common::Error(code, text, COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

// The leading decimal digits of `word`, held at the largest value past it; 0 without digits.
uint64_t LeadingNumber(std::string_view word) {
  uint64_t value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With the value at 1844674407370955161, a next digit
    // of 5 still fits and gives 2^64 - 1 exactly; for 6 the limit drops to 1844674407370955160 and
    // the result is held at the maximum.
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

// The second blank-separated word of `line` as kB, in MB.
uint64_t SecondWordInMb(std::string_view line) {
  const size_t label_end = line.find_first_of(kBlanks);
  if (label_end == std::string_view::npos) return 0;
  const size_t word_start = line.find_first_not_of(kBlanks, label_end);
  if (word_start == std::string_view::npos) return 0;
  // The rest of the line is passed on, and the digits end at the blank before the unit.
  // "SwapTotal: 2097148 kB" gives 2097148, and the shift by 10 rounds down to 2047 MB.
  return LeadingNumber(line.substr(word_start)) >> 10;
}

}  // namespace

std::unique_ptr<std::istream> OpenProcMemoryInfo() {
  auto file = std::make_unique<std::ifstream>("/proc/meminfo");
  if (!file->is_open()) return nullptr;
  return file;
}

MemoryInfo GetMemoryInfo(std::istream& text) {
  MemoryInfo info;
  bool have_total = false;
  bool have_free = false;
  std::string line;
  // The flags are tested before the read, so no line is taken from the stream once both values are
  // known. Flags are needed because 0 is a valid value on a machine without swap.
  while (!(have_total && have_free) && std::getline(text, line)) {
    const std::string_view view(line);
    // The full label is compared as a prefix, so "SwapCached" matches neither branch.
    if (view.starts_with("SwapTotal")) {
      info.swap_total_mb = SecondWordInMb(view);
      have_total = true;
    } else if (view.starts_with("SwapFree")) {
      info.swap_free_mb = SecondWordInMb(view);
      have_free = true;
    }
  }
  if (have_total && have_free) return info;
  throw MakeError(kMemoryInfoIncompleteCode, Common::LookupLocalizedText(Common::Texts::kMemoryInfoIncomplete),
                  "GetMemoryInfo", 204);
}

MemoryInfo GetMemoryInfo(const MemoryInfoSource& source) {
  // An empty source counts as one that gives no stream; calling it would throw
  // std::bad_function_call instead of the documented error.
  std::unique_ptr<std::istream> text = source ? source() : nullptr;
  if (text == nullptr) {
    throw MakeError(kMemoryInfoUnreadableCode, Common::LookupLocalizedText(Common::Texts::kMemoryInfoUnreadable),
                    "GetMemoryInfo", 182);
  }
  return GetMemoryInfo(*text);
}

MemoryUsageMonitor::MemoryUsageMonitor(Vum::ActivityContext& context) : MemoryUsageMonitor(context, Options()) {}

MemoryUsageMonitor::MemoryUsageMonitor(Vum::ActivityContext& context, Options options) : options_(std::move(options)) {
  const char* appliance = std::getenv("virtual_appliance");
  // Monitoring starts out off, so without the environment variable the setting is not read at all
  // and stays off.
  if (appliance != nullptr && *appliance != 0) enabled_ = ReadSwapConfigurationValue(u"Enabled", 1) != 0;
  maximum_size_mb_ = ReadSwapConfigurationValue(u"MaximumSizeMB", 500);
  if (!enabled_) return;

  Runtime::ServiceHolder services(&context.GetServices());
  // This stands outside the try block below, so an error from the service lookup leaves the
  // constructor, while one from GetActivity only turns monitoring off.
  auto* storage = services.GetService<Vum::ActivityStorage>(Vum::kActivityStorageServiceId);
  std::shared_ptr<Vum::Activity> found;
  Common::Error failure;
  // Tells a returned answer from a thrown one. After a foreign exception the error object is still
  // in its initial state, so it alone could not show that the call failed.
  bool answered = false;
  try {
    failure = storage->GetActivity(context.GetActivityId(), found);
    answered = true;
  } catch (const Common::Error& thrown) {
    failure = thrown;
  } catch (...) {
    // A storage that throws something else leaves no error to carry.
  }
  if (answered && failure.IsSuccess() && found != nullptr) {
    activity_ = std::move(found);
    // Started last, because the thread uses the activity, the maximum and the options at once and
    // without a lock; they must be final by now.
    thread_ = std::thread([this] { CheckThreadFunc(); });
    return;
  }
  Common::Error error = MakeError(
      kActivityNotFoundCode, Common::LookupLocalizedText(Common::Texts::kMemoryMonitorFailed), "MemoryUsageMonitor", 130);
  error.SetReason(failure);
  Common::TraceError(Common::kLogInformation, error);
  // Makes the destructor skip the join and the peak report, as no thread was started.
  enabled_ = false;
}

MemoryUsageMonitor::~MemoryUsageMonitor() {
  if (!enabled_) return;
  // The event must be set before the join: it wakes the thread from its pause, so the join waits
  // at most for a sample in progress. After the join the peaks can be read without a lock. They
  // are logged even if sampling ended early, with the values reached by then.
  stop_.Set();
  if (thread_.joinable()) thread_.join();
  // The line prints 32-bit numbers.
  Common::Log(Common::kLogInformation, nullptr,
              Common::MakeLineTag(kFile, "MemoryUsageMonitor::~MemoryUsageMonitor", 147),
              "Maximum swap usage during the activity: %u MB. Total swap size: %u MB.",
              static_cast<uint32_t>(peak_used_mb_), static_cast<uint32_t>(peak_total_mb_));
}

uint32_t MemoryUsageMonitor::ReadSwapConfigurationValue(const char16_t* name, uint32_t fallback) const {
  uint32_t value = 0;
  const Common::Error error =
      Common::RegistryReadValue(Common::kHkeyLocalMachine, kSettingsKey, name, value, 0, options_.settings);
  // A stored 0 is a successful read and is returned as it is; the fallback stands in only for a
  // failed read. A maximum of 0 thus warns at the first MB of swap in use.
  if (error.IsSuccess()) return value;
  const std::string fallback_text = std::to_string(static_cast<unsigned long long>(fallback));
  Common::Log(Common::kLogInformation, nullptr, Common::MakeLineTag(kFile, "ReadSwapConfigurationValue", 64),
              "Configuration value not found at %s\\%s. Using default value '%s'.",
              Common::MakeUtf8String(kSettingsKey).c_str(), Common::MakeUtf8String(name).c_str(), fallback_text.c_str());
  return fallback;
}

void MemoryUsageMonitor::CheckThreadFunc() {
  Common::Error failure;
  // Every exception has to be caught in this function, because one that leaves a thread's function
  // ends the process through std::terminate.
  try {
    for (;;) {
      const MemoryInfo info = GetMemoryInfo(options_.memory_info);
      const uint64_t used = info.swap_total_mb - info.swap_free_mb;
      // The comparison is strict: with a maximum of 500, 500 MB in use stays quiet and 501 MB
      // warns.
      if (!warned_ && maximum_size_mb_ < used) {
        const Common::String text = Common::SubstitutePlaceholders(
            Common::String(Common::LookupLocalizedText(Common::Texts::kMemoryMonitorSwapAboveMaximum)),
            {Common::MakeU16String(std::to_string(static_cast<unsigned long long>(used)).c_str()), GetLocalHostName()});
        const Common::Error warning = MakeError(kSwapAboveMaximumCode, text.c_str(), "CheckThreadFunc", 98);
        activity_->ReportIssue(1, warning);
        Common::TraceError(Common::kLogFailure, MakeError(kSwapAboveMaximumCode, text.c_str(), "CheckThreadFunc", 100));
        // Set once the issue is reported and traced; later samples then only update the peaks,
        // however far the use climbs.
        warned_ = true;
      }
      // Peaks are taken after the warning, so a sample whose report throws is not counted in them.
      peak_used_mb_ = std::max(peak_used_mb_, used);
      peak_total_mb_ = std::max(peak_total_mb_, info.swap_total_mb);
      // The wait is both the pause and the stop signal. It comes after the sample, so even a very
      // short run is measured once, and a stop returns directly past the failure trace below.
      if (stop_.Wait(options_.pause_ms)) return;
    }
  } catch (const Common::Error& error) {
    failure = error;
  } catch (...) {
    // Something else thrown (by the activity, say) leaves no error to carry.
  }
  // Reached only through the catch blocks, so this trace means that sampling ended early.
  // Monitoring is not restarted, and the run itself goes on.
  Common::Error error = MakeError(
      kSamplingFailedCode, Common::LookupLocalizedText(Common::Texts::kMemoryMonitorFailed), "CheckThreadFunc", 111);
  error.SetReason(failure);
  Common::TraceError(Common::kLogFailure, error);
}

}  // namespace MigrationManagement
