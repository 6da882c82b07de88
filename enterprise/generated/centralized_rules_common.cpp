// The centralized protection rules.
#include "enterprise/generated/centralized_rules_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kCompositeRuleRecord = Serialization::MakeTypeRecord("Vesk::Dto::CompositeRule");
const Serialization::MetaInfo kCentralizedProtectionRulesRecord =
    Serialization::MakeTypeRecord("Vesk::Dto::CentralizedProtectionRules");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CompositeRule>() {
  return kCompositeRuleRecord;
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CentralizedProtectionRules>() {
  return kCentralizedProtectionRulesRecord;
}

namespace Vesk::Dto {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const CompositeRule& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const CentralizedProtectionRules& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace Vesk::Dto
