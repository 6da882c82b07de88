// The pointer forms of data types as values: a value behind a marked raw pointer and an
// object behind a shared pointer that names its class.
//
//   Serialization::RawPointer<Inner> pointer{5, {u"p", 3}};          // "raw_ptr"
//   Serialization::PolymorphicPointer<Inner> shape{u"Circle", {}};   // "shared_ptr"
#pragma once
#include <cstdint>
#include <string>

namespace Serialization {

// A value written behind a raw pointer, with the pointer's mark.
template <typename X>
struct RawPointer {
  uint32_t Mark = 0;
  X Value{};
  bool operator==(const RawPointer&) const = default;
};

// An object written behind a shared pointer together with the identity of its class.
template <typename X>
struct PolymorphicPointer {
  std::u16string ClassId;
  X Object{};
  bool operator==(const PolymorphicPointer&) const = default;
};

}  // namespace Serialization
