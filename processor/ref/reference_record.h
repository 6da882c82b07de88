// Tracking cells, weak proxies and reference records: how references learn that their object
// was rebound or died.
//
//   Processor::Holder holder{object};  // owns one count of `object`
//   auto* record = Processor::CreateReference(5, object->GetTrackingCell(), &holder, &Processor::HolderCallback);
//   Processor::RefObject* target = nullptr;
//   Processor::NotifyReference(record, &target);  // target = object, one count added
#pragma once
#include <atomic>
#include <cstdint>

namespace Processor {

class RefObject;

// Shared between an object's tracking cell and the weak references to it: freed when the last
// of them drops it. Its dead flag is set, under the proxy lock, when the object dies.
struct WeakProxy {
  int64_t GetRefCount() const noexcept { return count.load(std::memory_order_acquire); }

  std::atomic<int64_t> count{1};  // the cell's own hold
  bool dead = false;
};

// Points at the object's weak proxy, or at none.
struct TrackingCell {
  std::atomic<WeakProxy*> proxy{nullptr};
};

// Operations a record's callback receives.
inline constexpr uint32_t kRebound = 1;   // argument: the rebinding's argument
inline constexpr uint32_t kCleared = 2;
inline constexpr uint32_t kNotified = 3;  // argument: the notification's argument

// Record kinds with a meaning here: weak references hold their target's proxy.
inline constexpr uint32_t kRootReference = 5;
inline constexpr uint32_t kWeakReference = 7;

// Called under the proxy lock; it must not wait for another thread that takes that lock.
using ReferenceCallback = void (*)(void* context, uint32_t operation, void* argument);

struct ReferenceRecord {
  WeakProxy* proxy;  // only for kind 7, and only while it has a target
  uint32_t kind;
  void* context;
  ReferenceCallback callback;
};

// A record for the object whose cell is `cell` (may be null: no target). A kind-7 record
// takes the cell's proxy, made when missing, and one count of it. The caller owns the record.
ReferenceRecord* CreateReference(uint32_t kind, TrackingCell* cell, void* context, ReferenceCallback callback);

// Drops the record's proxy count (freeing the proxy at 0) and frees the record; null is
// ignored.
void DestroyReference(ReferenceRecord* record);

// Under the proxy lock: drops the record's proxy, calls the callback (context, kRebound,
// argument) and, for kind 7, takes `target`'s proxy. `target`'s tracking cell is made first
// when it has none. A null record or a record without callback is reported.
void RebindReference(ReferenceRecord* record, RefObject* target, void* argument);

// Under the proxy lock, unless the record holds a proxy that is dead: calls the callback
// (context, kNotified, argument). A null record is reported.
void NotifyReference(ReferenceRecord* record, void* argument);

// A strong reference: holds one count of its target (or none when empty).
struct Holder {
  RefObject* target = nullptr;
};

// The callback of holder records, whose context is a Holder:
// - kRebound: `argument` is a RefObject** naming the new target, whose count the caller hands
//   over; it comes back holding the previous target, whose count is now the caller's.
// - kCleared: empties the holder and releases the count it had.
// - kNotified: `argument` is a RefObject** that receives the target with one count added
//   (null when empty).
void HolderCallback(void* context, uint32_t operation, void* argument);

namespace Detail {

// Makes `object`'s tracking cell; the caller holds the reference lock. An object that has a
// cell already is reported ("_GCData == 0") and keeps it.
TrackingCell* CreateTrackingCell(RefObject& object);

// Drops one count of `proxy`, freeing it at 0; a count already below 1 is reported
// ("RefCount > 0") and left alone. The caller holds the proxy lock.
void DropProxy(WeakProxy* proxy);

}  // namespace Detail
}  // namespace Processor
