// The collector's list: a root holder record and holder links between neighbours.
#include "processor/ref/collector.h"

#include <cstdlib>

#include "core/common/unix/scoped_lock.h"
#include "processor/ref/detail/locks.h"

namespace Processor {
namespace {

// Under the collector lock.
constinit Holder g_root_holder;
constinit ReferenceRecord* g_root = nullptr;
constinit bool g_collected = false;

// `record`'s target with one count added.
RefObject* TargetOf(ReferenceRecord* record) {
  RefObject* target = nullptr;
  NotifyReference(record, &target);
  return target;
}

// Points `record` at `target`, handing over one count of it; the previous target's count is
// released.
void PointAt(ReferenceRecord* record, RefObject* target) {
  RefObject* previous = target;
  RebindReference(record, target, &previous);
  RefObject::Release(previous);
}

void CollectorExit() {
  Collector::Collect();
  Common::ScopedLock guard(Detail::CollectorLock());
  if (g_root == nullptr) return;
  PointAt(g_root, nullptr);
  DestroyReference(g_root);
  g_root = nullptr;
}

}  // namespace

struct CollectorAccess {
  static ReferenceRecord* Previous(CollectorMember& member) { return member.previous_link_; }
  static ReferenceRecord* Next(CollectorMember& member) { return member.next_link_; }
  static void MakeLinks(CollectorMember& member) {
    member.previous_link_ = CreateReference(kRootReference, nullptr, &member.previous_, &HolderCallback);
    member.next_link_ = CreateReference(kRootReference, nullptr, &member.next_, &HolderCallback);
  }
};

CollectorMember::~CollectorMember() {
  // Links are empty once the member left the list; a count left in one would be a leak.
  RefObject::Release(previous_.target);
  RefObject::Release(next_.target);
  DestroyReference(previous_link_);
  DestroyReference(next_link_);
}

namespace Collector {

bool Join(CollectorMember* member) {
  if (member == nullptr) return false;
  {
    Common::ScopedLock guard(Detail::CollectorLock());
    if (!g_collected) {
      if (g_root == nullptr) {
        g_root = CreateReference(kRootReference, nullptr, &g_root_holder, &HolderCallback);
        std::atexit(&CollectorExit);
      }
      if (CollectorAccess::Next(*member) == nullptr) CollectorAccess::MakeLinks(*member);
      RefObject* first = TargetOf(g_root);
      PointAt(CollectorAccess::Next(*member), first);
      if (first != nullptr) {
        member->AddRef();
        PointAt(CollectorAccess::Previous(*static_cast<CollectorMember*>(first)), member);
      }
      PointAt(g_root, member);
      return true;
    }
  }
  RefObject::Release(member);
  return false;
}

void Collect() {
  RefObject* head = nullptr;
  {
    Common::ScopedLock guard(Detail::CollectorLock());
    if (g_collected) return;
    g_collected = true;
    if (g_root == nullptr) return;
    RebindReference(g_root, nullptr, &head);  // the root's count of the head is ours now
  }
  auto* member = static_cast<CollectorMember*>(head);
  while (member != nullptr) {
    auto* next = static_cast<CollectorMember*>(TargetOf(CollectorAccess::Next(*member)));
    PointAt(CollectorAccess::Next(*member), nullptr);
    PointAt(CollectorAccess::Previous(*member), nullptr);
    if (next != nullptr) PointAt(CollectorAccess::Previous(*next), nullptr);
    RefObject::Release(member);
    member = next;  // with the count TargetOf added
  }
}

bool IsStarted() {
  Common::ScopedLock guard(Detail::CollectorLock());
  return g_root != nullptr;
}

}  // namespace Collector
}  // namespace Processor
