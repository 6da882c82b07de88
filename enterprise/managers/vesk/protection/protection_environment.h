// Step positions of protection runs folded into each other: a step description built from an
// index and a count, nested into an outer one, and the protection environment of a sub-command
// made from any environment unit.
//
//   Vesk::Protection::ProtectionEnvironment inner(step_environment, factory);
//   inner.SetStepDescription(Vesk::Protection::StepDescription(1, 3, factory));
//   Vesk::Protection::NestEnvironment(own_environment, inner);   // inner is now step 7 of 15
//
// Neither class has a unit of its own or a registration: their units are their bases'. Used by
// one thread at a time.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/managers/vesk/protection/protection_records.h"

namespace Vesk::Protection {

class StepDescription : public Dto::StepDescription {
 public:
  // Both fields set, without "Nil"; the default handler.
  StepDescription(unsigned int index, unsigned int count, const Lyx::Construction::UnitFactory& factory);
  // An independent deep copy of `other`'s unit, with its factory and handler. Throws as its
  // Branch and Factory do.
  explicit StepDescription(const Dto::StepDescription& other);

  // Folds `outer` into this step, modulo 2^32: the index becomes outer index × this count +
  // this index, the count this count × outer count. Errors of the getters pass through.
  void Nest(const StepDescription& outer);
};

// The object data of a protection environment over `environment`: a deep copy of it made with
// `factory`, with the default handler and "Is" = "Vesk::Dto::ProtectionEnvironment" added to
// its traits; for an empty handle those of a new environment (its step description 0 of 0).
Lyx::PlainObjectData ConvertEnvironment(const std::shared_ptr<const Lyx::View::Unit>& environment,
                                        const Lyx::Construction::UnitFactory& factory);

class ProtectionEnvironment : public Dto::ProtectionEnvironment {
 public:
  // Over ConvertEnvironment(environment, factory).
  ProtectionEnvironment(const std::shared_ptr<const Lyx::View::Unit>& environment,
                        const Lyx::Construction::UnitFactory& factory);
};

// Nests `outer`'s step description into `inner`'s and sets the result on `inner`. A missing
// description goes to the environment's handler (the default one throws 0xfa000d); when only
// `outer` lacks it, `inner` keeps its description. `outer` only loses its description's "Nil".
void NestEnvironment(const Dto::ProtectionEnvironment& outer, Dto::ProtectionEnvironment& inner);

}  // namespace Vesk::Protection
