// Units as the host's string maps and back, the overlay of a map on a unit, and the host's
// integer reply.
//
//   Vum::StringMap map;
//   Vum::UnitToStringMap(unit, map);           // the reserved key, plus entries if marked
//   std::unique_ptr<Lyx::Construction::Unit> back;
//   Vum::StringMapToUnit(map, back, factory);
//
// Every unit travels whole as the base64 text of its byte form under kStringMapUnitKey; a
// composite marked with the flag trait "StringMap" also travels as one entry per string
// property. Keys change width without a character-set conversion: a UTF-16 unit becomes its low
// byte (the key ends at the first unit whose low byte is 0), and a byte becomes the unit of the
// same number (the key ends at the first zero byte). All functions run on the caller's thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Vum {

// 8-bit keys in byte order, UTF-16 values.
using StringMap = std::map<std::string, Common::String>;

// The key of the whole unit's byte form.
inline constexpr char kStringMapUnitKey[] = "316E1DFB-0850-4BF9-91EB-6B80D368C870";
// The marker trait of a composite of strings.
inline constexpr char kStringMapTrait[] = "StringMap";

// A composite marked "StringMap" has a property whose value is not a string.
inline constexpr uint32_t kStringMapValueNotStringCode = 0x0135001A;

// Sets the reserved key to the base64 byte form of `unit` (widened one unit per character) and,
// when the unit carries "StringMap", one entry per property of the composite (name as key,
// narrowed), each overwriting what the map holds, the reserved key too. A marked composite
// with a property that is not a string throws Lyx::ModuleError 0x0135001A and the map is
// unchanged; a marked unit of another kind adds only the reserved key. Object-model failures
// pass through with the map unchanged.
void UnitToStringMap(const Lyx::View::Unit& unit, StringMap& map);

// With the reserved key: its value narrowed and decoded from base64, rebuilt with the factory
// (no bytes, or text that is not valid base64, give no unit, and `result` becomes null; bytes
// that are no unit byte form throw as Lyx::Util::UnitFromBinary does and leave `result`).
// Without it: a new composite of one string property per entry (the key widened, then read as
// UTF-8 for the name; a later key that widens alike wins) with the flag trait "StringMap".
void StringMapToUnit(const StringMap& map, std::unique_ptr<Lyx::Construction::Unit>& result,
                     const Lyx::Construction::UnitFactory& factory);

// The unit of the map laid over a deep copy of `base` when `base` is a composite (a map that
// gives no unit leaves the copy as it is), otherwise the unit of the map alone (null when it
// gives none).
std::shared_ptr<Lyx::Construction::Unit> OverlayStringMap(const std::shared_ptr<const Lyx::View::Unit>& base,
                                                         const StringMap& map,
                                                         const Lyx::Construction::UnitFactory& factory);

// True exactly for 1.
bool EqualsOne(int32_t value);

}  // namespace Vum
