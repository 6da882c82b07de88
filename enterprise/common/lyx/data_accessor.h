// Accessor values that look up the fields of a data object by key, and the entries of a map
// by map key, over read-only or construction units.
//
//   Lyx::ConstDataAccessor root(shared_tree);
//   const Lyx::View::Unit& level = root["Settings"]["TraceLevel"].Get();  // throws naming the first missing key
//
// A map is a composite whose property names are its keys, or an array of composites with the
// properties "first" (the key, a string) and "second" (the value). Lookups never throw; a
// missing key or a unit of another kind gives an invalid accessor.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {

// A plain value over a read-only unit, which it does not own; the owner, when there is one,
// keeps the whole tree alive and is printed in the error of a failed lookup.
class ConstDataAccessor {
 public:
  // No owner; `unit` may be null (an invalid accessor). `unit` must outlive the accessor.
  explicit ConstDataAccessor(const View::Unit* unit) noexcept : unit_(unit) {}
  explicit ConstDataAccessor(const View::Unit& unit) noexcept : unit_(&unit) {}
  // The unit is the owner's target.
  explicit ConstDataAccessor(std::shared_ptr<const View::Unit> owner) noexcept;
  // Invalid; remembers `missing_key` (copied with its text when it owns one).
  ConstDataAccessor(std::shared_ptr<const View::Unit> owner, const StaticName& missing_key);

  ConstDataAccessor(const ConstDataAccessor&) = default;
  ConstDataAccessor(ConstDataAccessor&&) noexcept = default;
  ConstDataAccessor& operator=(const ConstDataAccessor&) = default;
  ConstDataAccessor& operator=(ConstDataAccessor&& other) noexcept;
  ~ConstDataAccessor() = default;

  bool IsValid() const noexcept { return unit_ != nullptr; }
  // The map entry or field `key`, with the same owner; a failed lookup gives an invalid
  // accessor remembering `key`, and an invalid accessor keeps the key it remembers.
  ConstDataAccessor operator[](const StaticName& key) const;
  // Throws Lyx::ModuleError 0xfa0020 naming the remembered key, and with an owner the printed
  // tree, when the accessor is invalid.
  void EnsureUnitIsValid() const;
  // The unit; throws as EnsureUnitIsValid.
  const View::Unit& Get() const;

  // Both invalid, the same unit, or equal traits and values; one valid and one invalid: false.
  friend bool operator==(const ConstDataAccessor& a, const ConstDataAccessor& b);

 private:
  std::shared_ptr<const View::Unit> owner_;
  const View::Unit* unit_ = nullptr;
  StaticName missing_key_;
};

// A plain value over a construction unit, which it does not own.
class DataAccessor {
 public:
  // `unit` may be null (an invalid accessor); it must outlive the accessor.
  explicit DataAccessor(Construction::Unit* unit) noexcept : unit_(unit) {}

  bool IsValid() const noexcept { return unit_ != nullptr; }
  // The map entry or field `key`, or an invalid accessor; no key is remembered.
  DataAccessor operator[](const StaticName& key) const;
  // Throws Lyx::ModuleError 0xfa0016 when the accessor is invalid.
  void EnsureUnitIsValid() const;
  // The unit; throws as EnsureUnitIsValid.
  Construction::Unit& Get() const;

 private:
  Construction::Unit* unit_;
};

// False for an invalid accessor; otherwise true when its unit carries no "Nil" mark.
bool HasValue(const ConstDataAccessor& accessor);

}  // namespace Lyx
