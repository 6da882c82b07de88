// Reaching the array of an array unit: its value, an element, its size, membership by equality,
// enumeration and appending.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// The unit's array value; any other kind, and a unit that visits no value, throws the type
// mismatch (expected "array") as Common::Error.
const View::ArrayValue& GetArrayValue(const View::Unit& unit);
Construction::ArrayValue& GetArrayValue(Construction::Unit& unit);
// The element at `index`, or null when the unit is not an array. An index at or past the size
// throws Lyx::ModuleError 0xfa000f.
const View::Unit* GetArrayElement(const View::Unit& unit, uint64_t index);
Construction::Unit* GetArrayElement(Construction::Unit& unit, uint64_t index);
// The number of elements; 0 when the unit is not an array.
uint64_t GetArraySize(const View::Unit& unit);
// True when an element equals `unit` (Lyx::Util::UnitsEqual, traits included); false when
// `array` is not an array.
bool ArrayContains(const View::Unit& array, const View::Unit& unit);
// The same with Lyx::Util::ValuesEqual: the traits of `unit` and of the elements are left aside.
bool ArrayContainsValue(const View::Unit& array, const View::Unit& unit);
// Hands every element to `processor` until it returns true; any other kind throws the type
// mismatch (expected "array") as Common::Error.
void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor);
// Appends `element` (taken over) to the array; to any other kind `element` is deleted and
// `unit` stays unchanged.
void AppendArrayElement(Construction::Unit& unit, std::unique_ptr<Construction::Unit> element);

}  // namespace Lyx
