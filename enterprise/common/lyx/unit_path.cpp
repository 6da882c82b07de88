// Resolution of unit paths and the walk of a property path.
#include "enterprise/common/lyx/unit_path.h"

#include <algorithm>
#include <string_view>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/path_component_name.h"
#include "enterprise/common/lyx/detail/pattern_error.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path_text.h"

namespace Lyx::Util {
namespace {

using ::Lyx::Detail::CompareNameText;
using ::Lyx::Detail::PathComponentName;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x4918b467237bec42ull;

Common::Error MakePathError(uint32_t code, uint32_t text_key, std::u16string_view path, const char* function,
                            uint32_t line) {
  return ::Lyx::Detail::MakePatternError(code, text_key, {Common::String(path)},
                                         COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

// The array or composite value of the unit visited, if it is one.
class ViewContainer final : public View::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(const View::ArrayValue& value) override { array = &value; }
  void Visit(const View::CompositeValue& value) override { composite = &value; }
  const View::ArrayValue* array = nullptr;
  const View::CompositeValue* composite = nullptr;
};

class ConstructionContainer final : public Construction::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(Construction::ArrayValue& value) override { array = &value; }
  void Visit(Construction::CompositeValue& value) override { composite = &value; }
  Construction::ArrayValue* array = nullptr;
  Construction::CompositeValue* composite = nullptr;
};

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

// The element at the index the name reads as, or null when it reads as none; past the end
// the array throws its index error.
template <typename U, typename A>
U* ElementAt(A& array, const PathComponentName& name) {
  uint64_t index = 0;
  if (!name.ToIndex(index)) return nullptr;
  KeepItem<U> keep;
  array.At(index, keep);
  return keep.item_;
}

// The property of that name. In-memory composites are searched in their sorted list without
// making a name; others through FindNamed.
template <typename P, typename C>
P* PropertyNamed(C& composite, const PathComponentName& name) {
  if (auto* holder = CompositeValueHolder::From(composite)) {
    const CompositeValueHolder::PropertyList& properties = holder->Properties();
    const std::string_view text = name.Text();
    const auto found = std::lower_bound(properties.begin(), properties.end(), text, [](const auto& property, std::string_view n) {
      return CompareNameText(property->GetName().GetText(), n) < 0;
    });
    if (found == properties.end() || CompareNameText((*found)->GetName().GetText(), text) != 0) return nullptr;
    return found->get();
  }
  KeepItem<P> keep;
  composite.FindNamed(name.ToStaticName(), keep);
  return keep.item_;
}

const View::Unit* ViewStep(const PathComponentName& name, const View::Unit& unit, bool is_trait) {
  if (is_trait) return &GetUniqueTraitByName(unit, name.ToStaticName());
  ViewContainer container;
  unit.Accept(container);
  if (container.array != nullptr) return ElementAt<const View::Unit>(*container.array, name);
  if (container.composite == nullptr) return nullptr;
  const View::Property* property = PropertyNamed<const View::Property>(*container.composite, name);
  return property != nullptr ? &property->GetValue() : nullptr;
}

Construction::Unit* ConstructionStep(const PathComponentName& name, Construction::Unit& unit, bool) {
  ConstructionContainer container;
  unit.Accept(container);
  if (container.array != nullptr) return ElementAt<Construction::Unit>(*container.array, name);
  if (container.composite == nullptr) return nullptr;
  Construction::Property* property = PropertyNamed<Construction::Property>(*container.composite, name);
  return property != nullptr ? &property->GetValue() : nullptr;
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
    const char16_t* const component_end = FindComponentEnd(p, end);
    if (component_end == p) return unit;
    const PathComponentName name(p, component_end);
    unit = step(name, *unit, is_trait);
    p = component_end;
  }
  return unit;
}

}  // namespace

const View::Unit* FindUnitByPath(std::u16string_view path, const View::Unit* unit) {
  return Resolve(path, unit, ViewStep);
}

Construction::Unit* FindUnitByPath(std::u16string_view path, Construction::Unit* unit) {
  return Resolve(path, unit, ConstructionStep);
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
