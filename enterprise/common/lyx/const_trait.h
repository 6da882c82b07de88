// Read-only handle on the traits of one name of the unit a path addresses in a shared tree.
//
//   if (handle.GetTrait("Nil").Exists()) ...
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/detail/root_box.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {

// Finds its owner on every call. Not safe for concurrent use, as the handles it comes from.
class ConstTrait {
 public:
  // `factory` is not owned; the name is copied (its text only when the name owns it).
  ConstTrait(Detail::ViewRootBox box, const Construction::UnitFactory* factory, Common::String owner_path,
             StaticName name);

  // True when the box holds a root and a unit is at the owner path.
  bool HasOwner() const;
  // The unit that carries the traits. Throws Common::Error EmptyUnitTraitAccess without a root
  // and UnitMissingTraitAccess without a unit at the path.
  const View::Unit& GetOwner() const;
  // False without a root; otherwise whether the owner carries a trait of the name (a missing
  // owner throws as GetOwner does).
  bool Exists() const;

  const Construction::UnitFactory* GetUnitFactory() const { return factory_; }
  const StaticName& GetName() const { return name_; }
  const Common::String& GetOwnerPath() const { return owner_path_; }

  // Gathers converted trait values into a list; defined in traits_value_collector.h.
  template <typename T, typename Converter = T (*)(const View::Unit&, const Construction::UnitFactory&)>
  class TraitsValueCollector;
  // The value of a qword unit; another kind throws Lyx::ModuleError 0xfa000a.
  static unsigned long long ReadQWord(const View::Unit& unit, const Construction::UnitFactory& factory);

 private:
  Detail::ViewRootBox box_;
  const Construction::UnitFactory* factory_;
  Common::String owner_path_;
  StaticName name_;
};

}  // namespace Lyx
