/*
 * Keeps a thread's callbacks as a linked list whose newest entry sits in a thread-local slot, and
 * Run walks it towards the oldest. A walk ends at a callback with a positive level or at one whose
 * Synchronize returns true. Push and Pop carry the level along, so a shield on the newest callback
 * extends to one pushed above it. The visit count tells AddLevel that a walk came by and may have
 * to be made up.
 */
#include "enterprise/common/async/synchronization_callback.h"

#include "core/common/safe_assert.h"
#include "core/common/unix/tls.h"

namespace Async {
namespace {

ScopedSynchronizationCallback* AsScoped(SynchronizationCallback* callback) {
  return dynamic_cast<ScopedSynchronizationCallback*>(callback);
}

// A callback that is not scoped counts as level 0, so it never shields a walk.
int32_t LevelOf(SynchronizationCallback* callback) {
  const ScopedSynchronizationCallback* scoped = AsScoped(callback);
  return scoped != nullptr ? scoped->GetLevel() : 0;
}

void CountVisit(SynchronizationCallback* callback) {
  if (ScopedSynchronizationCallback* scoped = AsScoped(callback)) scoped->CountVisit();
}

void AddLevel(SynchronizationCallback* callback, int32_t delta) {
  if (ScopedSynchronizationCallback* scoped = AsScoped(callback)) scoped->AddLevel(delta);
}

}  // namespace

void ScopedSynchronizationCallback::SetNext(SynchronizationCallback* next) { next_ = next; }

void ScopedSynchronizationCallback::AddLevel(int32_t delta) {
  const int32_t old_level = level_.fetch_add(delta);
  // Only a drop from positive to 0 or less goes on: from 2, a delta of -1 leaves 1 and returns,
  // while -2 gives 0 and walks if a visit was counted.
  if (old_level <= 0 || old_level + delta > 0 || visit_count_.load() == 0) return;
  // A walk was shielded here: make it now.
  CountVisit();
  SynchronizationCallback* callback = this;
  while (!callback->Synchronize(nullptr)) {
    callback = callback->GetNext();
    if (callback == nullptr || LevelOf(callback) > 0) return;
    Async::CountVisit(callback);
  }
}

TlsSynchronizationCallbackStorage::TlsSynchronizationCallbackStorage() : slot_(Common::Tls::Alloc(nullptr)) {}

TlsSynchronizationCallbackStorage::~TlsSynchronizationCallbackStorage() { Common::Tls::Free(slot_); }

SynchronizationCallback* TlsSynchronizationCallbackStorage::Top() {
  return static_cast<SynchronizationCallback*>(Common::Tls::Get(slot_));
}

void TlsSynchronizationCallbackStorage::Push(SynchronizationCallback* callback) {
  SynchronizationCallback* const top = Top();
  if (top != nullptr) AddLevel(callback, LevelOf(top));
  if (callback->GetNext() != nullptr) Common::SafeAssert("Next == 0", "synchronization_callback", __LINE__);
  callback->SetNext(top);
  Common::Tls::Set(slot_, callback);
}

SynchronizationCallback* TlsSynchronizationCallbackStorage::Pop() {
  SynchronizationCallback* const top = Top();
  if (top == nullptr) return nullptr;
  SynchronizationCallback* const next = top->GetNext();
  // Gives the next callback the popped one's level: 0 above 2 adds -2, and if the next one was
  // visited, its walk runs here, before the slot moves.
  if (next != nullptr) AddLevel(next, LevelOf(top) - LevelOf(next));
  Common::Tls::Set(slot_, next);
  return top;
}

void TlsSynchronizationCallbackStorage::Run(Job* job) {
  for (SynchronizationCallback* callback = Top(); callback != nullptr; callback = callback->GetNext()) {
    // Counted before the level check, so a shielded callback still records the walk.
    CountVisit(callback);
    if (LevelOf(callback) > 0) return;
    if (callback->Synchronize(job)) return;
  }
}

namespace Detail {

SynchronizationCallbackStorage& ModuleCallbackStorage() {
  static TlsSynchronizationCallbackStorage storage;
  return storage;
}

}  // namespace Detail

void RunSynchronizationCallbacks(Job* job) { GetCallbackStorage().Run(job); }

}  // namespace Async
