// The centralized protection rules: their writers and type record. Nothing of them is read in
// this module.
#pragma once
#include <cstdint>
#include <tuple>
#include <vector>

#include "core/common/string.h"
#include "enterprise/serialize/field_table.h"

namespace Vesk::Dto {

// A rule on one named property.
struct CompositeRule {
  Common::String PropertyName;
  Common::String PropertyValue;
};

struct CentralizedProtectionRules {
  uint32_t RulesType = 0;
  std::vector<Common::String> Rules;
  std::vector<CompositeRule> NamedRules;
};

// Writes "PropertyName" and "PropertyValue" into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const CompositeRule& value);
// Writes "RulesType", "Rules" { "vector" { "item" text ... } } and "NamedRules" { "vector" {
// "item" { rule } ... } }, each named-rule item with module number 1 and the composite rule's
// type record; a container-aware serializer gets both vectors whole. Serializer errors pass
// through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const CentralizedProtectionRules& value);

}  // namespace Vesk::Dto

// "Is" = the qualified type name; read-only, any thread. The composite rule's record is what
// the named rules' items carry.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CentralizedProtectionRules>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CompositeRule>();

template <>
struct Serialization::Table<Vesk::Dto::CompositeRule> {
  using T = Vesk::Dto::CompositeRule;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("PropertyName", &T::PropertyName), Field("PropertyValue", &T::PropertyValue));
};

template <>
struct Serialization::Table<Vesk::Dto::CentralizedProtectionRules> {
  using T = Vesk::Dto::CentralizedProtectionRules;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("RulesType", &T::RulesType), Field("Rules", &T::Rules),
                                                  Field("NamedRules", &T::NamedRules));
};
