// Trait sieves: a trait collection that shows only some traits of another collection, and the
// read-only units that present another unit's value with sieved traits.
//
//   Lyx::View::ExcludeTraitUnit without_mark(unit, "IsEmpty");  // unit's value, no "IsEmpty"
//   Lyx::Util::Copy(without_mark, factory);
#pragma once
#include "enterprise/common/lyx/delegating_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/traits.h"

namespace Lyx::View {

// Shows the traits of a wrapped collection whose name text differs from the sieve name
// (exclude mode) or equals it (the other mode), in the wrapped collection's order. Names are
// compared byte by byte; hashes play no part.
class SieveTraits final : public Traits {
 public:
  // `wrapped` is borrowed: it must outlive the sieve. `name` is copied.
  SieveTraits(const Traits& wrapped, const StaticName& name, bool exclude)
      : wrapped_(&wrapped), name_(name), exclude_(exclude) {}

  // The wrapped collection's operation of the same name, with the traits that do not pass
  // skipped; a passing trait's processor result stops the enumeration as usual.
  void ForEach(ItemProcessor<const Trait>& processor) const override;
  void ForEachNamed(const StaticName& name, ItemProcessor<const Trait>& processor) const override;

 private:
  const Traits* wrapped_;
  StaticName name_;
  bool exclude_;
};

// The wrapped unit's value with its traits seen through a sieve. The wrapped unit's trait
// collection is taken once, at construction; it and the unit must outlive this one. Units
// below the value are shown as they are.
class SieveTraitsUnit : public DelegatingUnit {
 public:
  SieveTraitsUnit(const Unit& wrapped, const StaticName& name, bool exclude)
      : DelegatingUnit(wrapped), sieve_(wrapped.GetTraits(), name, exclude) {}
  ~SieveTraitsUnit() override = default;

  const Traits& GetTraits() const override { return sieve_; }

 private:
  SieveTraits sieve_;
};

// The wrapped unit without its own traits of one name.
class ExcludeTraitUnit : public SieveTraitsUnit {
 public:
  ExcludeTraitUnit(const Unit& wrapped, const StaticName& name) : SieveTraitsUnit(wrapped, name, true) {}
};

}  // namespace Lyx::View
