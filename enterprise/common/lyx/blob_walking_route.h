// The unit byte form: writing a unit, playing bytes onto a unit walker, and rebuilding a unit.
//
//   Lyx::ByteArray bytes;
//   Lyx::Util::UnitToBinary(unit, bytes);
//   std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::UnitFromBinary(bytes, factory);
//
// A unit is "U", its value, its traits ("T", name, value unit), "E". A value is a kind byte
// with its payload, or "A" and one unit per element, or "C" and per property "P", name and
// value unit. Names are string values. There is no header, version or checksum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {

class UnitWalker;

// The deepest nesting of units UnitFromBinary rebuilds (the root counts 1); deeper input is
// malformed.
inline constexpr size_t kMaxByteFormNesting = 1000;

// Appends the byte form of `unit`, value first, then traits, to `bytes`; what `bytes` held
// stays in front. Throws Lyx::ModuleError 0xfa0001 for a payload of 4 GiB or more; `bytes` then
// holds the items before it.
void UnitToBinary(const View::Unit& unit, ByteArray& bytes);

// Plays `data[0, size)` onto `walker`: BeginUnit once before anything is read, then per item
// its event ("C" gives BeginUnit, then Composite). Tags need not balance and values may stand
// anywhere; a name may be followed directly by a value. Reads only inside the input. Throws
// Common::Error 0xfa0021 for a byte at an item's start that is neither a tag nor a kind byte,
// for an item that the input ends inside, and for an error payload that reads as no record
// although it is neither empty nor the empty error's form 01 (each at the item's first byte);
// its text names the input in hexadecimal (the first 1,024 bytes, then "...") and the
// position. Events already given stay given; what the walker throws passes through.
void Follow(const uint8_t* data, size_t size, UnitWalker& walker);

// The unit rebuilt from `bytes` with `factory`, owned by the caller; null for empty input and
// for input that never closes its outermost unit. Throws as Follow does, and 0xfa0021 at the
// item that opens a unit nested deeper than kMaxByteFormNesting; errors of the builder (a
// property of a unit that is not a composite, a value announced twice for one property with
// another kind) pass through. Nothing of a partly built unit is left after a throw.
std::unique_ptr<Construction::Unit> UnitFromBinary(const ByteArray& bytes, const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
