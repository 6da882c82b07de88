// The typed content of a registry value: six alternatives in a fixed order.
#pragma once
#include <boost/variant.hpp>
#include <cstdint>
#include <vector>

#include "core/common/string.h"

namespace Common {

// Binary data with a type tag the registry keeps but does not interpret.
struct TypedBinary {
  uint32_t Type = 0;
  std::vector<uint8_t> Data;
  bool operator==(const TypedBinary& other) const { return Type == other.Type && Data == other.Data; }
};

// The alternative's index is part of the interface: 0 "TString", 1 "TMultiString", 2 "Tdword",
// 3 "Tqword", 4 "TBinaryValue", 5 "TTypedBinaryValue".
using RegValueData = boost::variant<String, std::vector<String>, uint32_t, uint64_t, std::vector<uint8_t>, TypedBinary>;

}  // namespace Common
