// The 17 kinds of unit values, their fixed order and their names.
#pragma once
#include <cstdint>
#include <vector>

#include "core/common/string.h"

namespace Lyx {

// The value type of the blob kind: a growable array of bytes.
using ByteArray = std::vector<uint8_t>;

// Every per-kind table (visitor operations, factory operations, kind bytes) follows this order.
enum class ValueTypeIndex : uint32_t {
  kNil = 0,
  kBoolean = 1,
  kByte = 2,
  kSByte = 3,
  kWord = 4,
  kSWord = 5,
  kDWord = 6,
  kSDWord = 7,
  kQWord = 8,
  kSQWord = 9,
  kDouble = 10,
  kBlob = 11,
  kGuid = 12,
  kString = 13,
  kError = 14,
  kArray = 15,
  kComposite = 16,
};

// Number of kinds. As a kind index it means "no kind": no value was visited.
inline constexpr uint32_t kValueTypeCount = 17;
inline constexpr uint32_t kNoValueTypeIndex = kValueTypeCount;

// The number of `kind`, as kind indexes are passed around (0 to 16).
constexpr uint32_t IndexOf(ValueTypeIndex kind) { return static_cast<uint32_t>(kind); }

namespace Util {

// The kind's name ("nil" ... "composite") for 0 to 16; the decimal digits of any larger index.
Common::String GetValueTypeName(uint32_t index);

}  // namespace Util
}  // namespace Lyx
