// The activation of one-click recovery by the start-up recovery manager: its request and its
// answer.
//
//   HRL::ZELM::ZelmActivationRequest request(factory);
//   request.SetIsOcr(true);
//   request.SetConfig(config);          // the configuration's unit under "Root", module 6
//
// Both classes are registered at start-up, the request first. Objects are used by one thread at
// a time; DefaultValue from any thread.
#pragma once
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/generated/zelm_common.h"
#include "enterprise/hrl/zelm/one_click_recovery_printing.h"

namespace HRL::ZELM {

// {"IsOcr" (boolean), "Config" (the one-click recovery configuration)}.
class ZelmActivationRequest : public Lyx::DeclaredRecord<ZelmActivationRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // In place into the boolean unit (a unit of another kind throws Lyx::ModuleError 0xfa000a
  // and keeps its value), or a new property when the field is missing. The "Nil" mark goes.
  void SetIsOcr(const bool& value);
  // Replaces "Config" with the configuration's unit, which takes the old unit's traits it lacks
  // but "IsEmpty" and "ptr_mark". The "Nil" mark goes first; an error of the writer passes out
  // and the field keeps its old unit.
  void SetConfig(const ZelmManagement::OneClickRecoveryConfig& value);
};

// Only its "Is" trait. Made without data it holds no unit until its owner gives it one.
class ZelmActivationResponse : public Lyx::DeclaredRecord<ZelmActivationResponse, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace HRL::ZELM
