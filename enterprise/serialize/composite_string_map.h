// Composites as flat maps of texts and back.
//
//   Serialization::StringMap map;
//   Serialization::CompositeToStringMap(composite, map);  // {"A": "x", "B": "7"}
//   Serialization::StringMapToComposite(map, target, factory);
#pragma once
#include <map>
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Serialization {

// Keys in UTF-16 code-unit order, a key before the longer keys it begins.
using StringMap = std::map<Common::String, Common::String>;

// Sets map[name] to the text of every property value of a composite that has one (see
// UnitValueToString), in name order; properties holding nil, arrays or composites are skipped.
// Keys are the names read as UTF-8. Entries already in the map stay unless overwritten. A unit
// of another kind adds nothing. Traits are ignored.
void CompositeToStringMap(const Lyx::View::Unit& unit, StringMap& map);

// Sets one string property per entry into `target` (not null), in key order, made with the
// factory; the name is the key's UTF-8 form up to its first zero unit, and a property of the
// same name is replaced. A target that is not a composite throws the type mismatch 0xfa000a
// (Common::Error); factory failures pass through. Properties set before a failure stay.
void StringMapToComposite(const StringMap& map, std::unique_ptr<Lyx::Construction::Unit>& target,
                          const Lyx::Construction::UnitFactory& factory);

}  // namespace Serialization
