// The interface-container interface.
#pragma once
#include "processor/ref/interface.h"
#include "processor/ref/meta_class.h"

namespace Processor {

class IfaceContainer : public virtual Interface {
 public:
  static constexpr InterfaceId kInterfaceId = 0x20122E10;
  using DirectBase = void;

  MetaClass* GetMetaClass() override;
  // The own id: {this part, the IfaceContainer metaclass} with one count added; any other id:
  // kNullInterfaceRef.
  InterfaceRef QueryInterface(InterfaceId id) override;
  // The contained interface `id`; each implementation defines it.
  virtual InterfaceRef GetContained(InterfaceId id) = 0;
};

}  // namespace Processor
