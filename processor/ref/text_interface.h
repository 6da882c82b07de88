// The text interface.
#pragma once
#include "processor/ref/interface.h"
#include "processor/ref/meta_class.h"

namespace Processor {

class TextInterface : public virtual Interface {
 public:
  static constexpr InterfaceId kInterfaceId = 0x2DA3DA10;
  using DirectBase = void;

  MetaClass* GetMetaClass() override;
  // The own id: {this part, the TextInterface metaclass} with one count added; any other id:
  // kNullInterfaceRef.
  InterfaceRef QueryInterface(InterfaceId id) override;
  // The object's text; none (null) unless a class overrides it.
  virtual const char16_t* GetText();
};

}  // namespace Processor
