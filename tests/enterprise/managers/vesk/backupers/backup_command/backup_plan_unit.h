// The plan's unit writer, instantiated once (beside the tests' MakeCommand) for every test that
// writes a plan into a unit.
#pragma once
#include <memory>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/generated/backup_plan_common.h"

extern template std::unique_ptr<Lyx::Construction::Unit> Lyx::Serialization::SerializeToUnit<Vesk::Dto::BackupPlan>(
    const Vesk::Dto::BackupPlan& record, const Lyx::Construction::UnitFactory& factory);
