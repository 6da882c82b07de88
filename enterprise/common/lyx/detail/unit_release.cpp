// Deletion of in-memory unit trees in a loop.
#include "enterprise/common/lyx/detail/unit_release.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Detail {
namespace {

enum class DoomedKind : uint8_t { kUnit, kProperty, kTrait };

struct Doomed {
  void* object;
  DoomedKind kind;
};

constexpr size_t kInlineCapacity = 32;

// Releases nested this deep delete at once; the next level down goes through the queue. Bounds
// the stack a deletion takes to this many levels of deletion frames.
constexpr uint32_t kDirectLevels = 24;

// Trivially destructible, so it stays usable while the thread's other thread-local objects
// are destroyed; a heap block is held only while a release runs.
struct ReleaseQueue {
  Doomed* items;
  size_t size;
  size_t capacity;
  uint32_t depth;
  bool draining;
  Doomed inline_items[kInlineCapacity];
};

constinit thread_local ReleaseQueue t_queue{};

// An in-memory unit whose deletion deletes no other unit: no traits, a value that is no
// container.
bool OwnsNoUnits(const View::Unit& unit) {
  const uint32_t tag = unit.InMemoryTag();
  if (tag == 0 || tag >= InMemoryTag(ValueTypeIndex::kArray)) return false;
  return static_cast<const TraitsHolder&>(unit.GetTraits()).Count() == 0;
}

bool OwnsNoUnits(const Construction::Property& property) { return OwnsNoUnits(property.GetValue()); }
bool OwnsNoUnits(const View::Trait& trait) { return OwnsNoUnits(trait.GetValue()); }

bool Push(ReleaseQueue& queue, Doomed doomed) noexcept {
  if (queue.items == nullptr) {
    queue.items = queue.inline_items;
    queue.capacity = kInlineCapacity;
  }
  if (queue.size == queue.capacity) {
    const size_t grown = queue.capacity * 2;
    auto* items = static_cast<Doomed*>(std::malloc(grown * sizeof(Doomed)));
    if (items == nullptr) return false;
    std::memcpy(items, queue.items, queue.size * sizeof(Doomed));
    if (queue.items != queue.inline_items) std::free(queue.items);
    queue.items = items;
    queue.capacity = grown;
  }
  queue.items[queue.size++] = doomed;
  return true;
}

void Delete(Doomed doomed) noexcept {
  switch (doomed.kind) {
    case DoomedKind::kUnit:
      delete static_cast<Construction::Unit*>(doomed.object);
      return;
    case DoomedKind::kProperty:
      delete static_cast<Construction::Property*>(doomed.object);
      return;
    case DoomedKind::kTrait:
      delete static_cast<View::Trait*>(doomed.object);
      return;
  }
}

// Deletes what the deletion of the first unit queued, and what that queues in turn. The items
// one deletion queues arrive in order and are turned over, so the first comes off the top next.
void Drain(ReleaseQueue& queue) noexcept {
  std::reverse(queue.items, queue.items + queue.size);
  while (queue.size != 0) {
    const Doomed next = queue.items[--queue.size];
    const size_t mark = queue.size;
    Delete(next);
    std::reverse(queue.items + mark, queue.items + queue.size);
  }
}

template <typename T>
void ReleaseOwned(std::unique_ptr<T>& owned, DoomedKind kind) noexcept {
  if (owned == nullptr) return;
  ReleaseQueue& queue = t_queue;
  if (queue.draining) {
    if (OwnsNoUnits(*owned)) {
      owned.reset();
      return;
    }
    if (Push(queue, Doomed{owned.get(), kind})) {
      owned.release();
      return;
    }
    owned.reset();  // no room to queue it: deleted here, one level deeper
    return;
  }
  if (queue.depth < kDirectLevels) {
    ++queue.depth;
    owned.reset();
    --queue.depth;
    return;
  }
  queue.draining = true;
  owned.reset();
  Drain(queue);
  queue.draining = false;
  if (queue.items != queue.inline_items && queue.items != nullptr) std::free(queue.items);
  queue.items = nullptr;
  queue.capacity = 0;
}

}  // namespace

void Release(std::unique_ptr<Construction::Unit>& owned) noexcept { ReleaseOwned(owned, DoomedKind::kUnit); }
void Release(std::unique_ptr<Construction::Property>& owned) noexcept { ReleaseOwned(owned, DoomedKind::kProperty); }
void Release(std::unique_ptr<View::Trait>& owned) noexcept { ReleaseOwned(owned, DoomedKind::kTrait); }

}  // namespace Lyx::Detail
