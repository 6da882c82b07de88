// Counts, the last-release hook and detaching weak references.
#include "processor/ref/ref_object.h"

#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"
#include "processor/ref/detail/locks.h"
#include "processor/ref/reference_record.h"

namespace Processor {

RefObject::~RefObject() { DetachReferences(this, true); }

void RefObject::OnLastRelease() {
  DetachReferences(this, false);
  delete this;
}

bool RefObject::TryAddRef() noexcept {
  int64_t count = count_.load(std::memory_order_relaxed);
  while (count >= 1) {
    if (count_.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

void RefObject::Release(RefObject* object) {
  if (object == nullptr) return;
  // acq_rel: every earlier use of the object happens before the hook that ends it.
  if (object->count_.fetch_sub(1, std::memory_order_acq_rel) == 1) object->OnLastRelease();
}

bool RefObject::DetachReferences(RefObject* object, bool free_cell) {
  if (object == nullptr) {
    Common::SafeAssert("object != 0", __FILE__, __LINE__);
    return false;
  }
  TrackingCell* cell = object->cell_.load(std::memory_order_acquire);
  if (cell == nullptr) return true;
  // The hook may have taken the proxy already, and a cell made for a record of another kind
  // never had one: an empty cell has nothing to mark.
  if (WeakProxy* proxy = cell->proxy.exchange(nullptr, std::memory_order_acq_rel)) {
    Common::ScopedLock guard(Detail::ProxyLock());
    proxy->dead = true;
    Detail::DropProxy(proxy);
  }
  if (free_cell) {
    object->cell_.store(nullptr, std::memory_order_release);
    delete cell;
  }
  return true;
}

TrackingCell* RefObject::GetTrackingCell() {
  if (TrackingCell* cell = cell_.load(std::memory_order_acquire)) return cell;
  Common::ScopedLock guard(Detail::ReferenceLock());
  if (TrackingCell* cell = cell_.load(std::memory_order_acquire)) return cell;
  return Detail::CreateTrackingCell(*this);
}

struct RefObjectAccess {
  static std::atomic<TrackingCell*>& Cell(RefObject& object) { return object.cell_; }
};

namespace Detail {

TrackingCell* CreateTrackingCell(RefObject& object) {
  std::atomic<TrackingCell*>& slot = RefObjectAccess::Cell(object);
  if (TrackingCell* existing = slot.load(std::memory_order_acquire)) {
    Common::SafeAssert("_GCData == 0", __FILE__, __LINE__);
    return existing;
  }
  auto* cell = new TrackingCell;
  slot.store(cell, std::memory_order_release);
  return cell;
}

}  // namespace Detail
}  // namespace Processor
