// Asking for the blocks of in-memory units before a walk reads them, so that a tree out of the
// caches costs one wait per level of a composite instead of one per block.
//
//   Lyx::Detail::PrefetchProperties(composite);  // then walk its properties
#pragma once
#include <cstddef>
#include <type_traits>
#include <typeinfo>

#include "core/common/string.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx::Detail {

// The value of an in-memory property, or null for a property of another class.
inline const View::Unit* HeldPropertyValue(const Construction::Property& property) {
  if (&typeid(property) != &typeid(PropertyHolder)) return nullptr;
  return &static_cast<const PropertyHolder&>(property).GetValue();
}

// Asks for what a walk reads of an in-memory unit whose block has come: its text's characters,
// the list of its properties or elements, and its trait blocks, up to `room` of which it puts
// at `traits`; returns how many it put there.
[[gnu::flatten]] inline size_t PrefetchUnitParts(const View::Unit& unit, const View::Trait** traits, size_t room) {
  if (unit.InMemoryTag() == 0) return 0;
  return WithObject(unit, [&](const auto& object) -> size_t {
    using H = std::remove_cvref_t<decltype(object.GetValue())>;
    if constexpr (std::is_same_v<H, ComplexValueHolder<Common::String>>) {
      __builtin_prefetch(object.GetValue().Text().data());
    } else if constexpr (std::is_same_v<H, CompositeValueHolder>) {
      const CompositeValueHolder::PropertyList& properties = object.GetValue().Properties();
      if (!properties.empty()) __builtin_prefetch(properties.data());
    } else if constexpr (std::is_same_v<H, ArrayValueHolder>) {
      const ArrayValueHolder::ElementList& elements = object.GetValue().Elements();
      if (!elements.empty()) __builtin_prefetch(elements.data());
    }
    const TraitsHolder& held = object.GetTraitsHolder();
    if (held.Count() == 0) return 0;
    size_t put = 0;
    for (TraitSequence::Cursor c = held.Begin(); c; c.Next()) {
      __builtin_prefetch(&*c);
      if (put < room) traits[put++] = &*c;
    }
    return put;
  });
}

// Asks for the values of traits whose blocks have come.
inline void PrefetchTraitValues(const View::Trait* const* traits, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (&typeid(*traits[i]) == &typeid(TraitHolder)) {
      __builtin_prefetch(&static_cast<const TraitHolder&>(*traits[i]).Value());
    }
  }
}

// Asks for the composite's property blocks, then their values, then what those values hold
// (texts, lists, trait blocks), then their trait values: each step reads what the step before
// asked for, so it waits once for all properties (the first kMost of them past the blocks).
inline void PrefetchProperties(const CompositeValueHolder& composite) {
  constexpr size_t kMost = 16;
  const CompositeValueHolder::PropertyList& properties = composite.Properties();
  for (const auto& property : properties) __builtin_prefetch(property.get());
  const View::Unit* values[kMost];
  size_t count = 0;
  for (const auto& property : properties) {
    if (count == kMost) break;
    if (const View::Unit* value = HeldPropertyValue(*property)) {
      __builtin_prefetch(value);
      values[count++] = value;
    }
  }
  const View::Trait* traits[2 * kMost];
  size_t trait_count = 0;
  for (size_t i = 0; i < count; ++i) {
    trait_count += PrefetchUnitParts(*values[i], traits + trait_count, 2 * kMost - trait_count);
  }
  PrefetchTraitValues(traits, trait_count);
}

}  // namespace Lyx::Detail
