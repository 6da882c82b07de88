// What tests and the host program ask of the addon of the backuper module (built from
// platform/backuper/), found through the addon's cast operation by the type name
// "PN15PlatformStandin15BackuperControlE": switches that make its backuper fail, the road its
// item progress takes, and a record of what it did. Not part of what a real host gives the
// module. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/guid.h"

namespace PlatformStandin {

// The item type of the backuper: a folder, whose local ID is its absolute path.
inline constexpr char kFolderItemType[] = "Folder";

class BackuperControl {
 public:
  // Called on the running thread before each entry a run backs up, with the entry's path
  // relative to its folder ("sub/file").
  using EntryObserver = std::function<void(const std::string& relative_path)>;
  // Called on the running thread at the steps of a run that have no entry: "flush" before a
  // finished stream goes to its device.
  using StepObserver = std::function<void(const std::string& step)>;

  // One line per step, oldest first: "CreateProcess", "Run", "Item <local ID>", "Entry <relative
  // path>", "Slice <stream path>", "Cancel", "Details", "Shutdown".
  virtual std::vector<std::string> Records() const = 0;
  virtual void ClearRecords() = 0;
  // From now on CreateProcess (Run) fails with a Common::Error of `code`; 0 stops that.
  virtual void FailCreateProcess(uint32_t code) = 0;
  virtual void FailRun(uint32_t code) = 0;
  // The `n`-th entry of each run (1 is the first) fails with `code`; 0 stops that.
  virtual void FailEntry(size_t n, uint32_t code) = 0;
  // While true, item progress goes to the process's progress callback instead of
  // "Vesk::Dto::ItemProgress" objects in the store.
  virtual void SetDirectProgress(bool direct) = 0;
  // Null removes the observer.
  virtual void SetEntryObserver(EntryObserver observer) = 0;
  // How often Shutdown was called.
  virtual size_t ShutdownCalls() const = 0;
  // From now on the published folders carry `instance` as their "InstanceID" in place of the
  // environment's, so that they are items of another instance than the run's; the null GUID
  // gives them the environment's again.
  virtual void SetItemInstance(const Common::Guid& instance) = 0;
  // Null removes the observer.
  virtual void SetStepObserver(StepObserver observer) = 0;

 protected:
  ~BackuperControl() = default;
};

}  // namespace PlatformStandin
