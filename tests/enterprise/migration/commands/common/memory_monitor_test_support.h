// Helpers of the swap watchdog's tests: meminfo texts as Linux writes them, a scripted source of
// them, and settings in a registry below a scratch folder.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/common/registry/helpers.h"
#include "core/common/registry/linux/reg_linux.h"
#include "core/file/name_encoding.h"
#include "core/file/unix/posix_dir.h"
#include "enterprise/migration/commands/common/memory_usage_monitor.h"

namespace MonitorTests {

// One "Label:   value kB" line as the kernel pads it.
inline std::string MeminfoLine(const char* label, unsigned long long kb) {
  char line[96];
  std::snprintf(line, sizeof line, "%-16s%8llu kB\n", (std::string(label) + ":").c_str(), kb);
  return line;
}

// A whole meminfo text with the given swap figures among the usual lines.
inline std::string MeminfoText(unsigned long long swap_total_kb, unsigned long long swap_free_kb) {
  return MeminfoLine("MemTotal", 16318412) + MeminfoLine("MemFree", 8123456) + MeminfoLine("MemAvailable", 12345678) +
         MeminfoLine("Buffers", 234567) + MeminfoLine("Cached", 3456789) + MeminfoLine("SwapCached", 12345) +
         MeminfoLine("Active", 4567890) + MeminfoLine("Inactive", 2345678) + MeminfoLine("Unevictable", 0) +
         MeminfoLine("Mlocked", 0) + MeminfoLine("SwapTotal", swap_total_kb) +
         MeminfoLine("SwapFree", swap_free_kb) + MeminfoLine("Zswap", 0) + MeminfoLine("Zswapped", 0) +
         MeminfoLine("Dirty", 1234) + MeminfoLine("Writeback", 0) + MeminfoLine("AnonPages", 2345678) +
         "HugePages_Total:       0\nHugePages_Free:        0\nHugepagesize:       2048 kB\n";
}

// Hands out the scripted texts in order, then `after` on every later call (none: nothing
// opens). Any thread.
class ScriptedMemoryInfo {
 public:
  static constexpr const char* kIncomplete = "MemTotal:       16318412 kB\n";

  explicit ScriptedMemoryInfo(std::vector<std::string> texts, std::optional<std::string> after = kIncomplete)
      : texts_(std::move(texts)), after_(std::move(after)) {}

  // Borrows the script, which must outlive every monitor the source is given to.
  MigrationManagement::MemoryInfoSource Source() {
    return [this]() -> std::unique_ptr<std::istream> {
      std::lock_guard<std::mutex> hold(lock_);
      const size_t index = static_cast<size_t>(calls_++);
      changed_.notify_all();
      if (index < texts_.size()) return std::make_unique<std::istringstream>(texts_[index]);
      if (!after_) return nullptr;
      return std::make_unique<std::istringstream>(*after_);
    };
  }
  int Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  // False when fewer than `calls` came within a minute.
  bool WaitForCalls(int calls) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::minutes(1), [&] { return calls_ >= calls; });
  }
  // Until every scripted text and the answer after them were handed out.
  bool WaitUntilSpent() { return WaitForCalls(static_cast<int>(texts_.size()) + 1); }

 private:
  const std::vector<std::string> texts_;
  const std::optional<std::string> after_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int calls_ = 0;
};

// The value names a reader was asked for, in order.
class AskedSettings {
 public:
  void Add(const char16_t* name) {
    std::lock_guard<std::mutex> hold(lock_);
    names_.emplace_back(name);
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    names_.clear();
  }
  std::vector<Common::String> Names() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Common::String> names_;
};

// A new registry instance whose standard tree lies below `base`, opened at `root`.
inline Common::Error OpenScratchRegistry(const std::string& base, uintptr_t root, std::unique_ptr<Common::RegKey>& key) {
  posix_dir file_system_root("/");
  return Registry::DoCreateRegistry(key, root, &file_system_root,
                                    Registry::BuildStandardTree(ConvertLocalToUnicode(base.c_str())));
}

// Reads as ReadRegistryValue does, from the registry below `base`; records each name in `asked`.
inline Common::RegistryValueReader ScratchRegistryReader(const std::string& base, AskedSettings* asked) {
  return [base, asked](uintptr_t root, const char16_t* path, const char16_t* name, Common::RegValueData& value,
                       uint8_t) {
    if (asked != nullptr) asked->Add(name);
    std::unique_ptr<Common::RegKey> top;
    Common::Error error = OpenScratchRegistry(base, root, top);
    if (error.IsFailure()) return error;
    std::unique_ptr<Common::RegKey> key;
    error = top->OpenSubkey(path, key);
    if (error.IsFailure()) return error;
    return Common::ReadValue(*key, name, value);
  };
}

// Stores `value` as `name` below HKEY_LOCAL_MACHINE `path` of the registry below `base`;
// false when anything fails.
inline bool SetScratchRegistryValue(const std::string& base, const char16_t* path, const char16_t* name,
                                    const Common::RegValueData& value) {
  std::unique_ptr<Common::RegKey> top;
  if (OpenScratchRegistry(base, Common::kHkeyLocalMachine, top).IsFailure()) return false;
  std::unique_ptr<Common::RegKey> key;
  if (top->CreateSubkey(path, key).IsFailure()) return false;
  std::unique_ptr<Common::RegValue> handle;
  if (key->CreateValue(name, handle).IsFailure()) return false;
  return handle->SetValue(value).IsSuccess();
}

}  // namespace MonitorTests
