// Reference records over weak proxies, and the holder callback.
#include "processor/ref/reference_record.h"

#include <utility>

#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"
#include "processor/ref/detail/locks.h"
#include "processor/ref/ref_object.h"

namespace Processor {
namespace {

// The proxy of `cell` with one count added for a record, made when missing. Under the proxy
// lock.
WeakProxy* TakeProxy(TrackingCell& cell) {
  WeakProxy* proxy = cell.proxy.load(std::memory_order_acquire);
  if (proxy == nullptr) {
    proxy = new WeakProxy;
    if (!(proxy->GetRefCount() > 0)) Common::SafeAssert("proxy->GetRefCount() > 0", __FILE__, __LINE__);
    cell.proxy.store(proxy, std::memory_order_release);
  }
  proxy->count.fetch_add(1, std::memory_order_relaxed);
  return proxy;
}

}  // namespace

namespace Detail {

void DropProxy(WeakProxy* proxy) {
  if (proxy->GetRefCount() < 1) {
    Common::SafeAssert("RefCount > 0", __FILE__, __LINE__);
    return;
  }
  if (proxy->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete proxy;
}

}  // namespace Detail

ReferenceRecord* CreateReference(uint32_t kind, TrackingCell* cell, void* context, ReferenceCallback callback) {
  auto* record = new ReferenceRecord{nullptr, kind, context, callback};
  if (kind == kWeakReference && cell != nullptr) {
    Common::ScopedLock guard(Detail::ProxyLock());
    record->proxy = TakeProxy(*cell);
  }
  return record;
}

void DestroyReference(ReferenceRecord* record) {
  if (record == nullptr) return;
  if (record->proxy != nullptr) {
    Common::ScopedLock guard(Detail::ProxyLock());
    Detail::DropProxy(std::exchange(record->proxy, nullptr));
  }
  delete record;
}

void RebindReference(ReferenceRecord* record, RefObject* target, void* argument) {
  if (record == nullptr) {
    Common::SafeAssert("ref != 0", __FILE__, __LINE__);
    return;
  }
  if (record->callback == nullptr) {
    Common::SafeAssert("Callback != 0", __FILE__, __LINE__);
    return;
  }
  TrackingCell* cell = target != nullptr ? target->GetTrackingCell() : nullptr;
  Common::ScopedLock guard(Detail::ProxyLock());
  if (record->proxy != nullptr) Detail::DropProxy(std::exchange(record->proxy, nullptr));
  record->callback(record->context, kRebound, argument);
  if (record->kind == kWeakReference && cell != nullptr) record->proxy = TakeProxy(*cell);
}

void NotifyReference(ReferenceRecord* record, void* argument) {
  if (record == nullptr) {
    Common::SafeAssert("ref != 0", __FILE__, __LINE__);
    return;
  }
  Common::ScopedLock guard(Detail::ProxyLock());
  if (record->proxy != nullptr && record->proxy->dead) return;
  if (record->callback != nullptr) record->callback(record->context, kNotified, argument);
}

void HolderCallback(void* context, uint32_t operation, void* argument) {
  auto& holder = *static_cast<Holder*>(context);
  switch (operation) {
    case kRebound:
      std::swap(holder.target, *static_cast<RefObject**>(argument));
      return;
    case kCleared:
      RefObject::Release(std::exchange(holder.target, nullptr));
      return;
    case kNotified: {
      RefObject* target = holder.target;
      if (target != nullptr) target->AddRef();
      *static_cast<RefObject**>(argument) = target;
      return;
    }
    default:
      return;
  }
}

}  // namespace Processor
