// The browser's metaclass, queries and default browsing.
#include "processor/ref/browser.h"

namespace Processor {

MetaClass* Browser::GetMetaClass() { return InterfaceMetaClass<Browser>::Get(); }

InterfaceRef Browser::QueryInterface(InterfaceId id) {
  if (id == kInterfaceId) return Detail::CountedReference<Browser>(this);
  if (id == IfaceContainer::kInterfaceId) return Detail::CountedReference<IfaceContainer>(this);
  return kNullInterfaceRef;
}

RefObject* Browser::Browse() { return BrowseItems(); }

RefObject* Browser::BrowseItems() { return nullptr; }

}  // namespace Processor
