// The wrapper values of data types: a value that may be absent and a value that is either set
// or left alone.
//
//   Core::Optional<uint32_t> limit;          // empty
//   limit = Core::Optional<uint32_t>(5);
//   uint32_t value = limit.Get();            // throws 0xac0001 when empty
#pragma once
#include <cstdint>
#include <utility>

namespace Core {

inline constexpr uint32_t kErrorOptionalEmpty = 0xac0001;

namespace Detail {
// Throws the Common::Error 0xac0001 of Get on an empty optional.
[[noreturn]] void ThrowOptionalEmpty();
}  // namespace Detail

// An optional value: the flag is true while it is empty; the value is always constructed and
// holds its default while empty.
template <typename X>
struct Optional {
  Optional() = default;
  explicit Optional(X value) : IsNull(false), Value(std::move(value)) {}

  bool IsNull = true;
  X Value{};

  bool IsEmpty() const noexcept { return IsNull; }
  // The value; throws Common::Error 0xac0001 when empty.
  const X& Get() const {
    if (IsNull) Detail::ThrowOptionalEmpty();
    return Value;
  }
  // Empty again, with the value back at its default.
  void Reset() {
    IsNull = true;
    Value = X{};
  }
  void Set(X value) {
    Value = std::move(value);
    IsNull = false;
  }
  // Empty ones are equal whatever value they hold.
  bool operator==(const Optional& other) const {
    return IsNull ? other.IsNull : !other.IsNull && Value == other.Value;
  }
};

// A value that is either set (IsInit true) or left alone; the value is always constructed.
template <typename X>
struct Checked {
  Checked() = default;
  explicit Checked(X value) : IsInit(true), Value(std::move(value)) {}

  bool IsInit = false;
  X Value{};

  bool operator==(const Checked&) const = default;
};

}  // namespace Core
