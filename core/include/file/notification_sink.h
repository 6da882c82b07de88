// The receiver of a directory's change notification: a reference-counted callback object.
//
//   class Watcher : public notification_sink { ... };
//   dir->EnableNotification(watcher);  // the directory takes a reference
//   watcher->Release();                // ours
#pragma once
#include <atomic>
#include <cstdint>

class i_dir;

class notification_sink {
 public:
  // Called once per change on the notification thread, without locks held, with a temporary
  // directory for the same path; RearmNotification on it keeps the watch going. Must not throw.
  virtual void OnChange(i_dir* dir) = 0;
  // Destroys the object once its last reference is released.
  virtual void Destroy() = 0;

  void AddReference() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  // Any thread.
  void Release() noexcept {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }

 protected:
  // The maker holds the first reference.
  notification_sink() = default;
  ~notification_sink() = default;

 private:
  std::atomic<uint32_t> count_{1};
};
