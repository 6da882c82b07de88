// The visitors of the three layers: one Visit per kind, in kind order, taking that kind's
// value interface of the layer.
//
// A unit's Accept calls exactly the Visit of its kind; results travel back in the visitor's
// own fields. The standard visitors (null, throwing, array, delegating) build on these.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {
namespace View {

// Takes the value by const reference, so a visit can look at a unit but not change it through this
// interface. Every overload is pure, so a visitor that can be instantiated has an answer for all
// 17 kinds, and a kind added here stops such classes from compiling until they handle it. A
// subclass that declares a Visit of its own hides the inherited overloads by C++ name lookup;
// UnitPropertyEnumerator brings them back with a using declaration.
class UnitReader : private ::Lyx::Detail::NonCopyable {
 public:
  UnitReader() = default;
  virtual ~UnitReader() = default;

  virtual void Visit(const NilValue& value) = 0;
  virtual void Visit(const ScalarValue<bool>& value) = 0;
  virtual void Visit(const ScalarValue<unsigned char>& value) = 0;
  virtual void Visit(const ScalarValue<signed char>& value) = 0;
  virtual void Visit(const ScalarValue<unsigned short>& value) = 0;
  virtual void Visit(const ScalarValue<short>& value) = 0;
  // Signedness and width pick the overload, with no widening to a neighbour: an unsigned int unit
  // holding 5 arrives here, not at int or unsigned long long, which is how the printout gets "(j)
  // = 5" rather than "(i) = 5".
  virtual void Visit(const ScalarValue<unsigned int>& value) = 0;
  virtual void Visit(const ScalarValue<int>& value) = 0;
  virtual void Visit(const ScalarValue<unsigned long long>& value) = 0;
  virtual void Visit(const ScalarValue<long long>& value) = 0;
  virtual void Visit(const ScalarValue<double>& value) = 0;
  virtual void Visit(const ComplexValue<ByteArray>& value) = 0;
  virtual void Visit(const ComplexValue<Common::Guid>& value) = 0;
  virtual void Visit(const ComplexValue<Common::String>& value) = 0;
  // UnitValueGetter keeps the address of the content it gets from a complex value after the visit
  // has returned, so the reference must lead into the unit and not to a temporary.
  virtual void Visit(const ComplexValue<Common::Error>& value) = 0;
  // Only the container itself is handed over. A visitor that wants the elements calls ForEach, as
  // the printer does to collect its next steps.
  virtual void Visit(const ArrayValue& value) = 0;
  virtual void Visit(const CompositeValue& value) = 0;
};

}  // namespace View

namespace Modification {

// Same kinds as the reader, but by non-const reference to this layer's interfaces. The classes
// share no visitor base, so a visitor for one layer cannot stand in for another's.
class UnitWriter : private ::Lyx::Detail::NonCopyable {
 public:
  UnitWriter() = default;
  virtual ~UnitWriter() = default;

  virtual void Visit(NilValue& value) = 0;
  virtual void Visit(ScalarValue<bool>& value) = 0;
  virtual void Visit(ScalarValue<unsigned char>& value) = 0;
  virtual void Visit(ScalarValue<signed char>& value) = 0;
  virtual void Visit(ScalarValue<unsigned short>& value) = 0;
  virtual void Visit(ScalarValue<short>& value) = 0;
  virtual void Visit(ScalarValue<unsigned int>& value) = 0;
  virtual void Visit(ScalarValue<int>& value) = 0;
  virtual void Visit(ScalarValue<unsigned long long>& value) = 0;
  virtual void Visit(ScalarValue<long long>& value) = 0;
  virtual void Visit(ScalarValue<double>& value) = 0;
  virtual void Visit(ComplexValue<ByteArray>& value) = 0;
  virtual void Visit(ComplexValue<Common::Guid>& value) = 0;
  virtual void Visit(ComplexValue<Common::String>& value) = 0;
  virtual void Visit(ComplexValue<Common::Error>& value) = 0;
  virtual void Visit(ArrayValue& value) = 0;
  virtual void Visit(CompositeValue& value) = 0;
};

}  // namespace Modification

namespace Construction {

// A visitor of the Construction layer; not the stack-based builder of unit trees.
class UnitBuilder : private ::Lyx::Detail::NonCopyable {
 public:
  UnitBuilder() = default;
  virtual ~UnitBuilder() = default;

  // The overloads must stay in step with the other two layers: a kind added to just one of them
  // could not be visited alike in all three.
  virtual void Visit(NilValue& value) = 0;
  virtual void Visit(ScalarValue<bool>& value) = 0;
  virtual void Visit(ScalarValue<unsigned char>& value) = 0;
  virtual void Visit(ScalarValue<signed char>& value) = 0;
  virtual void Visit(ScalarValue<unsigned short>& value) = 0;
  virtual void Visit(ScalarValue<short>& value) = 0;
  virtual void Visit(ScalarValue<unsigned int>& value) = 0;
  virtual void Visit(ScalarValue<int>& value) = 0;
  virtual void Visit(ScalarValue<unsigned long long>& value) = 0;
  virtual void Visit(ScalarValue<long long>& value) = 0;
  virtual void Visit(ScalarValue<double>& value) = 0;
  virtual void Visit(ComplexValue<ByteArray>& value) = 0;
  virtual void Visit(ComplexValue<Common::Guid>& value) = 0;
  virtual void Visit(ComplexValue<Common::String>& value) = 0;
  virtual void Visit(ComplexValue<Common::Error>& value) = 0;
  virtual void Visit(ArrayValue& value) = 0;
  // The composite comes mutable, and its properties are reached through ForEach, which
  // UnitPropertyEnumerator calls with a processor of mutable properties.
  virtual void Visit(CompositeValue& value) = 0;
};

}  // namespace Construction
}  // namespace Lyx
