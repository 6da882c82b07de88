// Step positions of protection runs folded into each other.
#include "enterprise/managers/vesk/protection/protection_environment.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace Vesk::Protection {

StepDescription::StepDescription(unsigned int index, unsigned int count, const Lyx::Construction::UnitFactory& factory)
    : Dto::StepDescription(factory, nullptr) {
  SetStepIndex(index);
  SetStepsCount(count);
}

StepDescription::StepDescription(const Dto::StepDescription& other)
    : Dto::StepDescription(Lyx::PlainObjectData(other)) {}

void StepDescription::Nest(const StepDescription& outer) {
  // Unsigned arithmetic wraps, as the positions of deep chains may.
  const unsigned int count = GetStepsCount();
  SetStepIndex(outer.GetStepIndex() * count + GetStepIndex());
  SetStepsCount(count * outer.GetStepsCount());
}

Lyx::PlainObjectData ConvertEnvironment(const std::shared_ptr<const Lyx::View::Unit>& environment,
                                        const Lyx::Construction::UnitFactory& factory) {
  if (environment == nullptr) return Lyx::MakeRecordData(&Dto::ProtectionEnvironment::BuildSchema, factory, nullptr);
  Lyx::PlainObjectData data(*environment, factory, nullptr);
  Lyx::Util::AddTrait(*data.GetRoot(), Lyx::StaticName("Is"),
                      factory.CreateString(Dto::ProtectionEnvironment::ClassId()), factory);
  return data;
}

ProtectionEnvironment::ProtectionEnvironment(const std::shared_ptr<const Lyx::View::Unit>& environment,
                                             const Lyx::Construction::UnitFactory& factory)
    : Dto::ProtectionEnvironment(ConvertEnvironment(environment, factory)) {}

void NestEnvironment(const Dto::ProtectionEnvironment& outer, Dto::ProtectionEnvironment& inner) {
  StepDescription nested(inner.GetStepDescription());
  const StepDescription position(outer.GetStepDescription());
  nested.Nest(position);
  inner.SetStepDescription(nested);
}

}  // namespace Vesk::Protection
