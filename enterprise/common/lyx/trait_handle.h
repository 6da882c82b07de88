// Mutable handle on the traits of one name of the unit a path addresses in a shared tree.
//
//   handle.GetTrait("Is").Add("Core::Progress");  // a string trait, once
#pragma once
#include <memory>

#include "enterprise/common/lyx/const_trait.h"
#include "enterprise/common/lyx/detail/root_box.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

class Unit;

// A read-only trait handle plus the mutable root box of the handle it comes from. Adding a
// trait equivalent to one already there (same name, equal value) leaves the traits unchanged.
// Not safe for concurrent use.
class Trait : public ConstTrait {
 public:
  Trait(ConstTrait trait, Detail::ConstructionRootBox construction_box);

  // The unit that carries the traits, for change. Throws Common::Error EmptyUnitTraitAccess
  // without a root and UnitMissingTraitAccess without a unit at the path.
  Construction::Unit& GetOwner() const;

  // Adds a trait of the handle's name holding `value` (taken over, deleted when the owner is
  // missing; null throws Lyx::ModuleError 0xfa000b).
  void Add(std::unique_ptr<Construction::Unit> value) const;
  // Adds a deep copy of `value` made with the handle's factory; the copy is made first.
  void Add(const View::Unit& value) const;
  // Adds a copy of the other handle's unit; nothing when it has none.
  void Add(const Unit& other) const;
  // Adds a string of the UTF-8 `text` (null gives the empty string), made with the factory.
  void Add(const char* text) const;

 private:
  Detail::ConstructionRootBox construction_box_;
};

}  // namespace Lyx
