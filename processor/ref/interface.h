// Interfaces of the processor runtime: counted objects queried for other interfaces by a
// 32-bit id, each with the metaclass that knows its id.
//
//   Processor::InterfaceRef ref = browser->QueryInterface(Processor::IfaceContainer::kInterfaceId);
//   if (ref.object != nullptr) { ...; ref.meta_class->Release(ref.object); }
#pragma once
#include <cstdint>

#include "processor/ref/ref_object.h"

namespace Processor {

using InterfaceId = uint32_t;

class MetaClass;

// An interface pointer with the metaclass of its interface: `object` points at that
// interface's part of the object (as void*, so only the metaclass casts it back). One handed
// out by QueryInterface or MakeReference owns one count of the object.
struct InterfaceRef {
  void* object;
  MetaClass* meta_class;

  friend bool operator==(const InterfaceRef&, const InterfaceRef&) = default;
};

inline constexpr InterfaceRef kNullInterfaceRef = {nullptr, nullptr};

class Interface : public RefObject {
 public:
  // The interface `id` of this object with one count added, or kNullInterfaceRef.
  virtual InterfaceRef QueryInterface(InterfaceId id) = 0;
  // The metaclass of the object's own interface; never null.
  virtual MetaClass* GetMetaClass() = 0;
};

}  // namespace Processor
