// The property the string-map fuzz target checks, shared with the test that replays its inputs:
// a map made from the bytes, turned into a composite, a map, a composite and a map again, gives
// equal composites and the same two last maps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/composite_string_map.h"

namespace StringMapFuzz {

// Entries one after another: a byte whose low 4 bits give the key's length and high 4 bits the
// value's, in UTF-16 units, then those units as little-endian pairs. Any unit may stand in a key
// or a value (zero units, lone surrogates); an entry cut short ends the map.
inline Serialization::StringMap MapOf(const uint8_t* data, size_t size) {
  Serialization::StringMap map;
  size_t at = 0;
  const auto units = [&](size_t count) {
    Common::String text(count, u'\0');
    for (size_t i = 0; i < count; ++i, at += 2) text[i] = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    return text;
  };
  while (at < size) {
    const size_t key_length = data[at] & 15u;
    const size_t value_length = data[at] >> 4;
    ++at;
    if (size - at < 2 * (key_length + value_length)) break;
    Common::String key = units(key_length);
    map[std::move(key)] = units(value_length);
  }
  return map;
}

inline std::unique_ptr<Lyx::Construction::Unit> CompositeOf(const Serialization::StringMap& map) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> composite = factory.CreateComposite();
  Serialization::StringMapToComposite(map, composite, factory);
  return composite;
}

// True when map -> composite -> map -> composite -> map gives equal composites and equal last two
// maps, and every value of the first written map is a value of the input map. `why` says what
// broke.
inline bool RoundTripAgrees(const uint8_t* data, size_t size, std::string& why) {
  const Serialization::StringMap input = MapOf(data, size);
  const std::unique_ptr<Lyx::Construction::Unit> first = CompositeOf(input);
  Serialization::StringMap written;
  Serialization::CompositeToStringMap(*first, written);
  const std::unique_ptr<Lyx::Construction::Unit> second = CompositeOf(written);
  Serialization::StringMap again;
  Serialization::CompositeToStringMap(*second, again);
  if (!Lyx::Util::UnitsEqual(*first, *second)) {
    why = "the two composites differ";
    return false;
  }
  if (written != again) {
    why = "the two maps written from the composites differ";
    return false;
  }
  if (written.size() > input.size()) {
    why = "the written map has more entries than the input";
    return false;
  }
  std::set<Common::String> values;
  for (const auto& entry : input) values.insert(entry.second);
  for (const auto& entry : written) {
    if (values.count(entry.second) == 0) {
      why = "a written value is no value of the input";
      return false;
    }
  }
  return true;
}

}  // namespace StringMapFuzz
