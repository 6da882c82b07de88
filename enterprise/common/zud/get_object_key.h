// The key object of a stored data-management object: the unit its "PrimaryKey" trait marks.
//
//   const Lyx::View::Unit& key = Zud::GetObjectKey(*object);  // points into `object`
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/forward.h"

namespace Zud {

inline constexpr uint32_t kObjectWithoutKeyCode = 0x00fc000a;

// Walks the object level by level (the object first) and stops at the first unit with a trait
// "PrimaryKey", the first such trait counting: a nil value makes that unit the key, any other
// value is the key itself. Nothing is copied; the result lives as long as `object`. Throws
// Common::Error 0x00fc000a ("TraceLevel" 1) when no unit carries the trait.
const Lyx::View::Unit& GetObjectKey(const Lyx::View::Unit& object);

}  // namespace Zud
