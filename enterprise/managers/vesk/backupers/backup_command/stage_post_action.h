// The post action of a plan's stage and the slicing configuration: data classes without fields
// of their own.
//
//   class ConvertAction : public Lyx::DeclaredRecord<ConvertAction, Vesk::Dto::Action> { ... };
//   Vesk::Dto::Action action(factory);      // {} with "Is" = "Vesk::Dto::Action"
//   Vesk::Dto::Action none;                 // no unit: a stage without a post action
//
// A derived action's declaration is Action's "Is" trait, then its own trait and fields, so
// its unit tells which action it is. Objects are used by one thread at a time; DefaultValue
// from any thread.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/static_instance.h"

namespace Vesk::Dto {

// Copies share the source's unit tree, or have none when it has none.
class Action : public Lyx::DeclaredRecord<Action, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

class SlicingConfiguration : public Lyx::DeclaredRecord<SlicingConfiguration, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  static const Common::String& TypeName();
};

}  // namespace Vesk::Dto
