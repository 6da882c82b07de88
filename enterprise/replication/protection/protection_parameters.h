// The specific parameters of a plan that replicates a virtual machine: those of every plan,
// then the replica's target settings.
//
//   Replication::ProtectionParameters parameters(Lyx::PlainObjectData(*plan_unit, factory));
//   Replication::DestinationSettings target = parameters.GetTargetSettings();   // a view
//
// Registered at start-up. Objects and their unit trees are used by one thread at a time;
// DefaultValue from any thread.
#pragma once
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/managers/vesk/backupers/backup_command/specific_protection_parameters.h"
#include "enterprise/replication/requests/replication_requests.h"

namespace Replication {

// The specific protection parameters, then "TargetSettings" (a DestinationSettings).
class ProtectionParameters
    : public Lyx::DeclaredRecord<ProtectionParameters, Vesk::Dto::SpecificProtectionParameters> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // A view of "TargetSettings" in these parameters' tree; the "Nil" mark goes. A missing field
  // goes to the handler; when it returns, the result is a new standalone settings object made
  // with these parameters' factory and the default handler.
  DestinationSettings GetTargetSettings() const;
};

}  // namespace Replication
