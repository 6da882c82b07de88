// Reference-counted objects of the processor runtime, and the weak-reference state they carry.
//
//   object->AddRef();                      // any thread
//   Processor::RefObject::Release(object); // the last release runs the object's hook
#pragma once
#include <atomic>
#include <cstdint>

namespace Processor {

struct TrackingCell;

// Counted, not copied. A new object has the count 0: the first count taken for it (AddRef, or
// a reference a metaclass makes) belongs to its creator. When the count drops to 0 the
// last-release hook runs; by default it marks weak references dead and deletes the object.
// Counts may be taken and dropped on any thread.
class RefObject {
 public:
  RefObject() noexcept = default;
  RefObject(const RefObject&) = delete;
  RefObject& operator=(const RefObject&) = delete;

  // Marks the object's weak references dead and frees its tracking cell.
  virtual ~RefObject();

  // Runs when the count drops to 0, on the releasing thread.
  virtual void OnLastRelease();

  void AddRef() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
  // Adds a count only while the object still has one: false once the count dropped below 1.
  bool TryAddRef() noexcept;
  int64_t GetRefCount() const noexcept { return count_.load(std::memory_order_acquire); }

  // Drops one count of `object` (null is ignored); at 0 calls its last-release hook.
  static void Release(RefObject* object);

  // Takes the weak proxy out of the object's tracking cell and marks it dead, then frees the
  // cell when `free_cell` is set. A null object is reported and gives false; true otherwise.
  static bool DetachReferences(RefObject* object, bool free_cell);

  // The object's tracking cell, made under the reference lock at the first call. Never null.
  TrackingCell* GetTrackingCell();
  // The cell if there is one.
  TrackingCell* FindTrackingCell() const noexcept { return cell_.load(std::memory_order_acquire); }

 private:
  friend struct RefObjectAccess;

  std::atomic<int64_t> count_{0};
  std::atomic<TrackingCell*> cell_{nullptr};
};

}  // namespace Processor
