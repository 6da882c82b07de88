// The text interface's metaclass, query and default text.
#include "processor/ref/text_interface.h"

namespace Processor {

MetaClass* TextInterface::GetMetaClass() { return InterfaceMetaClass<TextInterface>::Get(); }

InterfaceRef TextInterface::QueryInterface(InterfaceId id) {
  return id == kInterfaceId ? Detail::CountedReference<TextInterface>(this) : kNullInterfaceRef;
}

const char16_t* TextInterface::GetText() { return nullptr; }

}  // namespace Processor
