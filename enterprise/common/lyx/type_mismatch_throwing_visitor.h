// Visitors that accept no kind: every Visit throws the type mismatch naming the expected kind
// and the visited one, as Common::Error (code 0xfa000a). Derived visitors override the Visit
// of the kind they accept.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx {
namespace Util {

// The plain visitor: a Visit of any value interface, of any layer, throws
// Lyx::Util::Detail::MakeTypeMismatchError(expected, kind of the value) as Common::Error.
class TypeMismatchThrowingVisitor {
 public:
  explicit TypeMismatchThrowingVisitor(uint32_t expected) : expected_(expected) {}

  [[noreturn]] void Visit(const View::NilValue&) const { Throw(IndexOf(ValueTypeIndex::kNil)); }
  template <typename T>
  [[noreturn]] void Visit(const View::ScalarValue<T>&) const {
    Throw(IndexOf(kValueTypeIndexOf<T>));
  }
  template <typename T>
  [[noreturn]] void Visit(const View::ComplexValue<T>&) const {
    Throw(IndexOf(kValueTypeIndexOf<T>));
  }
  [[noreturn]] void Visit(const View::ArrayValue&) const { Throw(IndexOf(ValueTypeIndex::kArray)); }
  [[noreturn]] void Visit(const View::CompositeValue&) const { Throw(IndexOf(ValueTypeIndex::kComposite)); }

  uint32_t GetExpected() const { return expected_; }

 private:
  [[noreturn]] void Throw(uint32_t actual) const;

  uint32_t expected_;
};

}  // namespace Util

namespace View {

// Throws for every kind; constructed with the kind it expects.
class TypeMismatchThrowingVisitor : public Detail::UnitVisitorAdaptor<const Util::TypeMismatchThrowingVisitor> {
 public:
  explicit TypeMismatchThrowingVisitor(uint32_t expected) : UnitVisitorAdaptor(thrower_), thrower_(expected) {}

 private:
  const Util::TypeMismatchThrowingVisitor thrower_;
};

}  // namespace View

namespace Construction {

class TypeMismatchThrowingVisitor : public Detail::UnitVisitorAdaptor<const Util::TypeMismatchThrowingVisitor> {
 public:
  explicit TypeMismatchThrowingVisitor(uint32_t expected) : UnitVisitorAdaptor(thrower_), thrower_(expected) {}

 private:
  const Util::TypeMismatchThrowingVisitor thrower_;
};

}  // namespace Construction
}  // namespace Lyx
