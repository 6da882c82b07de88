// Deep copies of unit trees into units of a chosen factory.
//
//   std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(source, Lyx::GetDefaultUnitFactory());
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// A new tree whose every unit, trait and property `factory` makes: the source's value and
// traits, and every element and property below with their traits. The caller owns the result;
// the source is only read. An exception of the factory or the source passes through, and
// nothing of the partial copy is left. A source that visits no value gives null, and such an
// element, property or trait below is left out. With the in-memory factory, in-memory units
// are copied in a loop whatever the depth of the tree; units of other sources, and every unit
// with another factory, one call deeper each.
std::unique_ptr<Construction::Unit> Copy(const View::Unit& source, const Construction::UnitFactory& factory);
// A copy of the source's value without the source's own traits; everything inside the value
// is copied whole, traits included.
std::unique_ptr<Construction::Unit> CopyValue(const View::Unit& source, const Construction::UnitFactory& factory);
// A unit holding a copy of the one value given, without traits.
std::unique_ptr<Construction::Unit> CopyValue(const View::NilValue& value, const Construction::UnitFactory& factory);
std::unique_ptr<Construction::Unit> CopyValue(const View::ArrayValue& value, const Construction::UnitFactory& factory);
std::unique_ptr<Construction::Unit> CopyValue(const View::CompositeValue& value,
                                              const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
