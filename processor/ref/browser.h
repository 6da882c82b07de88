// The browser interface, an interface container.
#pragma once
#include "processor/ref/iface_container.h"
#include "processor/ref/interface.h"
#include "processor/ref/meta_class.h"

namespace Processor {

class Browser : public virtual IfaceContainer {
 public:
  static constexpr InterfaceId kInterfaceId = 0x23580210;
  using DirectBase = IfaceContainer;

  MetaClass* GetMetaClass() override;
  // The own id: {this part, the Browser metaclass}; the IfaceContainer id: {the IfaceContainer
  // part, its metaclass}; both with one count added. Any other id: kNullInterfaceRef.
  InterfaceRef QueryInterface(InterfaceId id) override;
  // What BrowseItems gives: null unless a class overrides that.
  virtual RefObject* Browse();
  virtual RefObject* BrowseItems();
};

}  // namespace Processor
