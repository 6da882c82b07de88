// Task execution window presets as units.
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/generated/protection_configuration_common.h"

namespace Vesk::Backup::TaskExecutionWindow {

// The starting point for ReadPreset, which leaves missing fields alone: a unit that carries just
// priority 5 yields 5 with speed mode 0 and value 100.
ConfigurationManagement::TaskExecutionWindowPreset DefaultPreset() {
  ConfigurationManagement::TaskExecutionWindowPreset preset;
  preset.PresetId.clear();
  preset.CpuPriority.Priority = 3;
  preset.Speed.Mode = 0;
  preset.Speed.Value = 100;
  return preset;
}

std::unique_ptr<Lyx::Construction::Unit> WritePreset(const ConfigurationManagement::TaskExecutionWindowPreset& preset,
                                                     const Lyx::Construction::UnitFactory& factory) {
  return Lyx::Serialization::SerializeToUnit(preset, factory);
}

// Nothing is reset here, so a preset that was already in use would keep its old values for missing
// fields. Pass in a DefaultPreset() result, as NotifyPreset does.
void ReadPreset(const Lyx::View::Unit& unit, ConfigurationManagement::TaskExecutionWindowPreset& preset,
                const Lyx::Construction::UnitFactory& factory) {
  Lyx::Serialization::DeserializeFromUnit(unit, preset, factory);
}

}  // namespace Vesk::Backup::TaskExecutionWindow
