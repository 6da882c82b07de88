// The interface container's metaclass and query.
#include "processor/ref/iface_container.h"

namespace Processor {

MetaClass* IfaceContainer::GetMetaClass() { return InterfaceMetaClass<IfaceContainer>::Get(); }

InterfaceRef IfaceContainer::QueryInterface(InterfaceId id) {
  return id == kInterfaceId ? Detail::CountedReference<IfaceContainer>(this) : kNullInterfaceRef;
}

}  // namespace Processor
