// The list of metaclass singletons.
#include "processor/ref/meta_class.h"

namespace Processor {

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
