// Declarations of the object model's interfaces, for headers that name them only by reference.
#pragma once
#include <cstdint>

#include "core/common/guid.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Common {
class Error;
}  // namespace Common

namespace Lyx {

class StaticName;
template <typename T>
class ItemProcessor;
template <typename P>
class PropertyIterator;

// Read-only access: every unit, from any source, can be read through this layer.
namespace View {
class Unit;
class UnitReader;
class NilValue;
template <typename T>
class ScalarValue;
template <typename T>
class ComplexValue;
class ArrayValue;
class CompositeValue;
class Trait;
class Traits;
class Property;
}  // namespace View

// Change in place: values, and array elements by copy, without taking over new units.
namespace Modification {
class Unit;
class UnitWriter;
class NilValue;
template <typename T>
class ScalarValue;
template <typename T>
class ComplexValue;
class ArrayValue;
class CompositeValue;
class Traits;
class Property;
}  // namespace Modification

// Building: hands over owned units, traits and properties made by a unit factory.
namespace Construction {
class Unit;
class UnitBuilder;
class NilValue;
template <typename T>
class ScalarValue;
template <typename T>
class ComplexValue;
class ArrayValue;
class CompositeValue;
class Traits;
class Property;
class UnitFactory;
}  // namespace Construction

}  // namespace Lyx
