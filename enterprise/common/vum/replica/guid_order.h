// The order of GUIDs used by the replica's containers.
#pragma once
#include <algorithm>
#include <tuple>

#include "core/common/guid.h"

namespace Vum {

// By the first 32-bit field, then the two 16-bit fields, then the last eight bytes as one
// big-endian number. Total, and equal exactly when the GUIDs are.
struct GuidLess {
  bool operator()(const Common::Guid& a, const Common::Guid& b) const {
    const auto fields_a = std::make_tuple(a.Data1(), a.Data2(), a.Data3());
    const auto fields_b = std::make_tuple(b.Data1(), b.Data2(), b.Data3());
    if (fields_a != fields_b) return fields_a < fields_b;
    const auto tail_a = a.Data4();
    const auto tail_b = b.Data4();
    return std::lexicographical_compare(tail_a.begin(), tail_a.end(), tail_b.begin(), tail_b.end());
  }
};

}  // namespace Vum
