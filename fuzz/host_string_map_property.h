// The property the host string-map fuzz target checks, shared with the test that replays its
// inputs: a map made from the bytes becomes a unit, the unit a map, and that map a unit again;
// only Common::Error is thrown on the way, and the two units have the same byte form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/escalation_utils.h"
#include "enterprise/serialize/composite_string_map.h"

namespace HostStringMapFuzz {

// Entry flags: the entry's key is the reserved key (no key bytes follow); the value's units
// are one byte each (else little-endian pairs).
inline constexpr uint8_t kReservedKey = 1;
inline constexpr uint8_t kByteUnits = 2;

// Entries one after another: a flag byte; unless kReservedKey, a key length byte and the key's
// bytes; a 3-byte little-endian value length in units, then the units. Any byte or unit may
// stand in a key or a value; an entry cut short ends the map.
inline Vum::StringMap MapOf(const uint8_t* data, size_t size) {
  Vum::StringMap map;
  size_t at = 0;
  while (at < size) {
    const uint8_t flags = data[at++];
    std::string key = Vum::kStringMapUnitKey;
    if ((flags & kReservedKey) == 0) {
      if (at >= size) break;
      const size_t key_length = data[at++];
      if (size - at < key_length) break;
      key.assign(reinterpret_cast<const char*>(data + at), key_length);
      at += key_length;
    }
    if (size - at < 3) break;
    const size_t units = data[at] | (data[at + 1] << 8) | (static_cast<size_t>(data[at + 2]) << 16);
    at += 3;
    const size_t unit_size = (flags & kByteUnits) != 0 ? 1 : 2;
    if ((size - at) / unit_size < units) break;
    Common::String value(units, u'\0');
    for (size_t i = 0; i < units; ++i, at += unit_size) {
      value[i] = unit_size == 1 ? data[at] : static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    }
    map[std::move(key)] = std::move(value);
  }
  return map;
}

// True when the unit is marked "StringMap" and has a string property whose name, narrowed to
// its low bytes, is the reserved key: its plain entry then takes the reserved key's place.
inline bool ShadowsTheReservedKey(const Lyx::View::Unit& unit) {
  if (!Lyx::Util::HasTrait(unit, Vum::kStringMapTrait)) return false;
  Serialization::StringMap entries;
  Serialization::CompositeToStringMap(unit, entries);
  for (const auto& entry : entries) {
    std::string narrow;
    for (const char16_t c : entry.first) {
      if ((c & 0xFF) == 0) break;
      narrow.push_back(static_cast<char>(c & 0xFF));
    }
    if (narrow == Vum::kStringMapUnitKey) return true;
  }
  return false;
}

// False, with `why` saying what broke, when the second unit is missing or its byte form differs
// from the first's, or when the map written from the first unit cannot be read; a first unit
// that shadows the reserved key is not checked further. Errors other
// than Common::Error pass through to the fuzzer.
inline bool RoundTripAgrees(const uint8_t* data, size_t size, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  const Vum::StringMap input = MapOf(data, size);
  std::unique_ptr<Lyx::Construction::Unit> first;
  Vum::StringMap written;
  try {
    Vum::StringMapToUnit(input, first, factory);
    if (first == nullptr) return true;
    Vum::UnitToStringMap(*first, written);
    if (ShadowsTheReservedKey(*first)) return true;
  } catch (const Common::Error&) {
    return true;
  }
  std::unique_ptr<Lyx::Construction::Unit> second;
  try {
    Vum::StringMapToUnit(written, second, factory);
  } catch (const Common::Error& error) {
    why = "the written map cannot be read: " + Common::Error::GetDescriptionUtf8(error);
    return false;
  }
  if (second == nullptr) {
    why = "the written map gives no unit";
    return false;
  }
  Lyx::ByteArray first_form;
  Lyx::ByteArray second_form;
  Lyx::Util::UnitToBinary(*first, first_form);
  Lyx::Util::UnitToBinary(*second, second_form);
  if (first_form != second_form) {
    why = "the two units' byte forms differ";
    return false;
  }
  return true;
}

}  // namespace HostStringMapFuzz
