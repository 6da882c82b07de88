// The kind index of a unit's value, found by visiting the unit once.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {

// A plain visitor: starts at kNoValueTypeIndex (17); a Visit of any kind's value interface,
// of any layer, sets that kind's index. Code that holds a typed value calls Visit directly.
class GetValueTypeIndexVisitor {
 public:
  void Visit(const View::NilValue&) { index_ = IndexOf(ValueTypeIndex::kNil); }
  template <typename T>
  void Visit(const View::ScalarValue<T>&) {
    index_ = IndexOf(kValueTypeIndexOf<T>);
  }
  template <typename T>
  void Visit(const View::ComplexValue<T>&) {
    index_ = IndexOf(kValueTypeIndexOf<T>);
  }
  void Visit(const View::ArrayValue&) { index_ = IndexOf(ValueTypeIndex::kArray); }
  void Visit(const View::CompositeValue&) { index_ = IndexOf(ValueTypeIndex::kComposite); }

  uint32_t GetIndex() const { return index_; }

 private:
  uint32_t index_ = kNoValueTypeIndex;
};

// 0 to 16, or kNoValueTypeIndex (17) when the unit's Accept visits nothing. Traits play no part;
// nothing is allocated and nothing is thrown here.
uint32_t GetValueTypeIndex(const View::Unit& unit);

}  // namespace Lyx::Util
