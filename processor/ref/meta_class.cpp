// The list of metaclass singletons, and the unload handler that deletes them.
#include "processor/ref/meta_class.h"

#include "processor/ref/unload.h"

namespace Processor {
namespace {

// Made before any other file-scope object, so destroyed after all of them. It lives beside
// the list so that every program holding metaclasses links it.
struct UnloadHandler {
  ~UnloadHandler() { Detail::Unload(); }
};

__attribute__((init_priority(101))) UnloadHandler g_unload_handler;

}  // namespace

struct MetaClassList {
  static MetaClass*& Head() noexcept {
    static constinit MetaClass* head = nullptr;  // under the processor lock
    return head;
  }
  static MetaClass* Next(MetaClass& meta) noexcept { return meta.next_; }
};

MetaClass::MetaClass() noexcept : next_(MetaClassList::Head()) { MetaClassList::Head() = this; }

MetaClass* MetaClass::First() noexcept {
  Common::ScopedLock guard(Detail::ProcessorLock());
  return MetaClassList::Head();
}

namespace Detail {

size_t DeleteMetaClasses() {
  size_t deleted = 0;
  for (;;) {
    MetaClass* meta = nullptr;
    {
      Common::ScopedLock guard(ProcessorLock());
      meta = MetaClassList::Head();
      if (meta == nullptr) return deleted;
      MetaClassList::Head() = MetaClassList::Next(*meta);
    }
    delete meta;
    ++deleted;
  }
}

}  // namespace Detail
}  // namespace Processor
