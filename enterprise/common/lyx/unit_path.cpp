// Resolution of unit paths and the walk of a property path.
#include "enterprise/common/lyx/unit_path.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/container_probe.h"
#include "enterprise/common/lyx/detail/path_component_name.h"
#include "enterprise/common/lyx/detail/pattern_error.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path_text.h"

namespace Lyx::Util {
namespace {

using ::Lyx::Detail::PathComponentName;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x4918b467237bec42ull;

Common::Error MakePathError(uint32_t code, uint32_t text_key, std::u16string_view path, const char* function,
                            uint32_t line) {
  return ::Lyx::Detail::MakePatternError(code, text_key, {Common::String(path)},
                                         COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

using ViewContainer = Detail::ViewContainerProbe;
using ConstructionContainer = Detail::ConstructionContainerProbe;

// The containers of one layer: `U` is `const View::Unit` or `Construction::Unit`.
template <typename U>
struct Layer;

template <>
struct Layer<const View::Unit> {
  using Array = const View::ArrayValue;
  using Composite = const View::CompositeValue;
  using Property = const View::Property;
  using Visitor = ViewContainer;
};

template <>
struct Layer<Construction::Unit> {
  using Array = Construction::ArrayValue;
  using Composite = Construction::CompositeValue;
  using Property = Construction::Property;
  using Visitor = ConstructionContainer;
};

// Copies `U`'s constness onto `T`.
template <typename U, typename T>
using Like = std::conditional_t<std::is_const_v<U>, const T, T>;

// Keeps the one item it is handed.
template <typename T>
class KeepItem final : public ItemProcessor<T> {
 public:
  bool Process(T& item) override {
    item_ = &item;
    return true;
  }
  T* item_ = nullptr;
};

// True when `object` is exactly of the final class `T`. Compares the identity of the type
// information, which is unique within one program; where it is not, this answers false and the
// caller takes the general path, which gives the same result.
template <typename T, typename B>
bool IsExactly(const B& object) {
  return &typeid(object) == &typeid(T);
}

// The name and value of a property; in-memory properties are read without a virtual call.
const StaticName& NameOf(const Construction::Property& property) {
  if (IsExactly<PropertyHolder>(property)) return static_cast<const PropertyHolder&>(property).GetName();
  return property.GetName();
}
Construction::Unit& ValueOf(Construction::Property& property) {
  if (IsExactly<PropertyHolder>(property)) return static_cast<PropertyHolder&>(property).GetValue();
  return property.GetValue();
}

// The value of the property of that name in the sorted list of an in-memory composite, found
// without making a name.
Construction::Unit* PropertyValueIn(const CompositeValueHolder& holder, const PathComponentName& name) {
  const CompositeValueHolder::PropertyList& properties = holder.Properties();
  size_t first = 0;
  size_t last = properties.size();
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    const int order = name.CompareTo(NameOf(*properties[middle]).GetText());
    if (order == 0) return &ValueOf(*properties[middle]);
    if (order < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return nullptr;
}

// The value of the property of that name, or null.
template <typename U>
U* PropertyValue(typename Layer<U>::Composite& composite, const PathComponentName& name) {
  if (const CompositeValueHolder* holder = CompositeValueHolder::From(composite)) {
    return PropertyValueIn(*holder, name);
  }
  KeepItem<typename Layer<U>::Property> keep;
  composite.FindNamed(name.ToStaticName(), keep);
  return keep.item_ != nullptr ? &keep.item_->GetValue() : nullptr;
}

// The element at the index the name reads as, or null when it reads as none; past the end
// the array throws its index error.
template <typename U>
U* ElementAt(typename Layer<U>::Array& array, const PathComponentName& name) {
  uint64_t index = 0;
  if (!name.ToIndex(index)) return nullptr;
  if (const auto* holder = ArrayValueHolder::From(array); holder != nullptr && index < holder->Size()) {
    return holder->Elements()[static_cast<size_t>(index)].get();
  }
  KeepItem<U> keep;
  array.At(index, keep);
  return keep.item_;
}

// One property or element step below `unit`; null for other kinds. In-memory units are told
// apart by their type, others by a visit.
template <typename U>
U* ContainerStep(U& unit, const PathComponentName& name) {
  if (IsExactly<Object<CompositeValueHolder>>(unit)) {
    return PropertyValueIn(static_cast<const Object<CompositeValueHolder>&>(unit).GetValue(), name);
  }
  if (IsExactly<Object<ArrayValueHolder>>(unit)) {
    return ElementAt<U>(static_cast<Like<U, Object<ArrayValueHolder>>&>(unit).GetValue(), name);
  }
  typename Layer<U>::Visitor container;
  unit.Accept(container);
  if (container.array != nullptr) return ElementAt<U>(*container.array, name);
  if (container.composite != nullptr) return PropertyValue<U>(*container.composite, name);
  return nullptr;
}

// The value of the unit's only trait of that name. In-memory traits are searched without
// making a name; none or several leave the error to GetUniqueTraitByName.
const View::Unit& UniqueTraitValue(const View::Unit& unit, const PathComponentName& name) {
  if (const TraitsHolder* traits = TraitsHolder::From(unit.GetTraits())) {
    const View::Unit* found = nullptr;
    size_t count = 0;
    for (auto at = traits->Begin(); at; at.Next()) {
      const View::Trait& trait = *at;
      if (name.CompareTo(trait.GetName().GetText()) != 0) continue;
      found = &trait.GetValue();
      ++count;
    }
    if (count == 1) return *found;
  }
  return GetUniqueTraitByName(unit, name.ToStaticName());
}

const View::Unit* ViewStep(const PathComponentName& name, const View::Unit& unit, bool is_trait) {
  if (is_trait) return &UniqueTraitValue(unit, name);
  return ContainerStep<const View::Unit>(unit, name);
}

// The mutable step reads a trait component as a property.
Construction::Unit* ConstructionStep(const PathComponentName& name, Construction::Unit& unit, bool) {
  return ContainerStep<Construction::Unit>(unit, name);
}

// Steps from `unit` through each component of `path`.
template <typename U, typename Step>
U* Resolve(std::u16string_view path, U* unit, Step step) {
  const char16_t* p = path.data();
  const char16_t* const end = p + path.size();
  bool is_trait = false;
  while (unit != nullptr && p != end) {
    if (IsPathSeparator(*p)) {
      is_trait = *p == kTraitSeparator;
      ++p;
    }
    const char16_t* component_end = end;
    const PathComponentName name(p, end, component_end);
    if (component_end == p) return unit;
    unit = step(name, *unit, is_trait);
    p = component_end;
  }
  return unit;
}

}  // namespace

const View::Unit* FindUnitByPath(std::u16string_view path, const View::Unit* unit) {
  return Resolve(path, unit, [](const PathComponentName& name, const View::Unit& at, bool is_trait) {
    return ViewStep(name, at, is_trait);
  });
}

Construction::Unit* FindUnitByPath(std::u16string_view path, Construction::Unit* unit) {
  return Resolve(path, unit, [](const PathComponentName& name, Construction::Unit& at, bool is_trait) {
    return ConstructionStep(name, at, is_trait);
  });
}

bool HasUnitAtPath(std::u16string_view path, const View::Unit* unit) { return FindUnitByPath(path, unit) != nullptr; }

bool HasUnitAtPath(std::u16string_view path, const std::shared_ptr<const View::Unit>& root) {
  return HasUnitAtPath(path, root.get());
}

bool HasUnitAtPath(std::u16string_view path, const std::shared_ptr<Construction::Unit>& root) {
  return HasUnitAtPath(path, static_cast<const View::Unit*>(root.get()));
}

const View::Unit& CheckBranchValidity(const View::Unit* unit, std::u16string_view path) {
  if (unit != nullptr) return *unit;
  throw ModuleError(
      MakePathError(kErrorBranchNotFound, Common::Texts::kLyxPathBranchMissing, path, "CheckBranchValidity", __LINE__));
}

Construction::Unit& CheckBranchValidity(Construction::Unit* unit, std::u16string_view path) {
  if (unit != nullptr) return *unit;
  throw ModuleError(
      MakePathError(kErrorBranchNotFound, Common::Texts::kLyxPathBranchMissing, path, "CheckBranchValidity", __LINE__));
}

void WalkPath(std::u16string_view path, PathWalker& walker) {
  if (path.empty()) {
    walker.OnEmptyPath();
    return;
  }
  if (!IsPropertySeparator(path[0])) {
    throw ModuleError(
        MakePathError(kErrorMissingOrInvalid, Common::Texts::kLyxPathWithoutSeparator, path, "WalkPath", __LINE__));
  }
  if (path.size() == 1) {
    throw ModuleError(
        MakePathError(kErrorMissingOrInvalid, Common::Texts::kLyxPathWithoutComponent, path, "WalkPath", __LINE__));
  }
  size_t begin = 1;
  while (true) {
    const size_t dot = path.find(kPropertySeparator, begin);
    const size_t end = dot == std::u16string_view::npos ? path.size() : dot;
    {
      const PathComponentName name(path.data() + begin, path.data() + end);
      walker.OnProperty(name.ToStaticName());
    }
    if (dot == std::u16string_view::npos) return;
    if (dot + 1 == path.size()) {
      throw ModuleError(MakePathError(kErrorMissingOrInvalid, Common::Texts::kLyxPathEndsWithSeparator, path,
                                      "AdvanceAndUnescape", __LINE__));
    }
    begin = dot + 1;
  }
}

}  // namespace Lyx::Util
