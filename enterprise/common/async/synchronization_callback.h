// The calling thread's stack of synchronization callbacks, asked before the thread blocks.
//
//   class Flush : public Async::ScopedSynchronizationCallback {  // on the stack: pushed, popped
//     bool Synchronize(Async::Job*) override { return HandOffPendingWork(); }
//   };
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/async_service.h"

namespace Async {

namespace Detail {
// The module's own storage.
SynchronizationCallbackStorage& ModuleCallbackStorage();
}  // namespace Detail

// The async service's storage when there is a service, else the module's own; chosen anew at
// every call (a scoped callback's pop goes to the storage of its push). The storage needs no
// error bridge: the platform's lookup alone.
inline SynchronizationCallbackStorage& GetCallbackStorage() {
  Service* service = nullptr;
  GetAsyncService(&service);
  return service != nullptr ? service->GetCallbackStorage() : Detail::ModuleCallbackStorage();
}

// Registers itself on the calling thread's storage for its lifetime, and leaves the storage it
// was pushed on; callbacks of a thread are destroyed in reverse order of construction, on that
// thread. A positive level shields this callback and the older ones from walks; a walk that
// was shielded is made when the level drops back to 0 or less. Level and visit count may be
// read and changed from other threads. Construction and destruction are inline: a processing
// loop makes one for each pass.
class ScopedSynchronizationCallback : public SynchronizationCallback {
 public:
  ScopedSynchronizationCallback() : storage_(&GetCallbackStorage()) { storage_->Push(this); }
  // Pops from the storage it pushed on, even when the process's service changed meanwhile.
  ~ScopedSynchronizationCallback() override { storage_->Pop(); }

  SynchronizationCallback* GetNext() const override { return next_; }
  void SetNext(SynchronizationCallback* next) override;

  int32_t GetLevel() const { return level_.load(); }
  // Adds `delta` to the level; a drop from positive to 0 or less after a walk reached this
  // callback makes that walk now, with a null job, from here towards the oldest.
  void AddLevel(int32_t delta);
  uint32_t GetVisitCount() const { return visit_count_.load(); }
  void CountVisit() { visit_count_.fetch_add(1); }

 private:
  SynchronizationCallback* next_ = nullptr;
  std::atomic<int32_t> level_{0};
  std::atomic<uint32_t> visit_count_{0};
  // The storage the constructor pushed on.
  SynchronizationCallbackStorage* const storage_;
};

// The module's storage: one thread-local slot holding each thread's newest callback.
class TlsSynchronizationCallbackStorage final : public SynchronizationCallbackStorage {
 public:
  TlsSynchronizationCallbackStorage();
  ~TlsSynchronizationCallbackStorage() override;

  SynchronizationCallback* Top() override;
  void Push(SynchronizationCallback* callback) override;
  SynchronizationCallback* Pop() override;
  void Run(Job* job) override;

 private:
  uint32_t slot_;
};

// Run of the storage in use.
void RunSynchronizationCallbacks(Job* job);

}  // namespace Async
