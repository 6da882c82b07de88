// A trait: a named annotation unit attached to a unit.
#pragma once
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::View {

class Trait : private ::Lyx::Detail::NonCopyable {
 public:
  Trait() = default;
  virtual ~Trait() = default;

  virtual const StaticName& GetName() const = 0;
  // The value unit, owned by the trait.
  virtual const Unit& GetValue() const = 0;
};

}  // namespace Lyx::View
