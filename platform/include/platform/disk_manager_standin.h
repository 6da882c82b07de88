// A stand-in for the host's disk manager, for tests: gui paths answered from a table the test
// fills, errors the test sets per string id, and every question recorded. Not part of what a
// real host gives the module. Header-only; any thread.
//
//   PlatformStandin::DiskManagerStandin disks;
//   disks.SetGuiPath(u"disk-1", u"/media/disk1");
//   PlatformStandin::ComponentStandin component;
//   component.Offer<DiskManagement::DiskManager>(&disks);
//   services.Register(149, &component);
#pragma once
#include <map>
#include <mutex>
#include <vector>

#include "core/common/error_location.h"
#include "platform/disk_manager.h"

namespace PlatformStandin {

class DiskManagerStandin final : public DiskManagement::DiskManager {
 public:
  // The code of the answer for a string id the table does not hold.
  static constexpr uint32_t kUnknownDiskCode = 0x0095000E;

  // FindGuiPath of `strid` (compared exactly) answers `gui_path` from now on.
  void SetGuiPath(const Common::String& strid, const Common::String& gui_path) {
    std::lock_guard<std::mutex> hold(lock_);
    gui_paths_[strid] = gui_path;
  }
  // FindGuiPath of `strid` returns `error` from now on, whatever the table holds; a success
  // error lets the table answer again.
  void FailFor(const Common::String& strid, const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (error.IsSuccess()) {
      errors_.erase(strid);
    } else {
      errors_[strid] = error;
    }
  }
  // The string ids asked for so far, oldest first.
  std::vector<Common::String> Questions() const {
    std::lock_guard<std::mutex> hold(lock_);
    return questions_;
  }

  Common::Error FindGuiPath(const Common::String& strid, Common::String& gui_path) override {
    std::lock_guard<std::mutex> hold(lock_);
    questions_.push_back(strid);
    if (const auto failed = errors_.find(strid); failed != errors_.end()) return failed->second;
    const auto found = gui_paths_.find(strid);
    if (found == gui_paths_.end()) {
      return Common::Error(kUnknownDiskCode, u"The disk is not known.", COMMON_ERROR_LOCATION());
    }
    gui_path = found->second;
    return Common::Error();
  }

 private:
  mutable std::mutex lock_;
  std::map<Common::String, Common::String> gui_paths_;
  std::map<Common::String, Common::Error> errors_;
  std::vector<Common::String> questions_;
};

}  // namespace PlatformStandin
