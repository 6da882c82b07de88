// A property: a named unit of a composite, in the three layers.
#pragma once
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {
namespace View {

class Property : private ::Lyx::Detail::NonCopyable {
 public:
  Property() = default;
  virtual ~Property() = default;

  virtual const StaticName& GetName() const = 0;
  // The value unit, owned by the property.
  virtual const Unit& GetValue() const = 0;
};

}  // namespace View

namespace Modification {

class Property : public View::Property {
 public:
  using View::Property::GetValue;
  // The value unit for change.
  virtual Unit& GetValue() = 0;
};

}  // namespace Modification

namespace Construction {

class Property : public Modification::Property {
 public:
  using View::Property::GetValue;
  // The property's own unit, which it keeps owning.
  Unit& GetValue() override = 0;
};

}  // namespace Construction
}  // namespace Lyx
