// The trait collection of a unit, in the three layers.
//
// Traits are held in order of name (byte order of the texts), then of value; one name may
// occur several times with different values, never twice with equal ones.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/trait.h"

namespace Lyx {
namespace View {

class Traits : private ::Lyx::Detail::NonCopyable {
 public:
  Traits() = default;
  virtual ~Traits() = default;

  // Every trait in order until the processor returns true.
  virtual void ForEach(ItemProcessor<const Trait>& processor) const = 0;
  // The traits whose name text equals `name`'s, in order, until the processor returns true.
  virtual void ForEachNamed(const StaticName& name, ItemProcessor<const Trait>& processor) const = 0;
};

}  // namespace View

namespace Modification {

class Traits : public View::Traits {};

}  // namespace Modification

namespace Construction {

class Traits : public Modification::Traits {
 public:
  // Takes `trait` over and inserts it in order; an equivalent trait already there (same name,
  // equal value) is kept and `trait` is deleted. Throws Lyx::ModuleError 0xfa000b for null.
  virtual void Add(std::unique_ptr<View::Trait> trait) = 0;
  // Deletes every trait of that name; returns how many there were.
  virtual uint32_t Remove(const StaticName& name) = 0;
};

}  // namespace Construction
}  // namespace Lyx
