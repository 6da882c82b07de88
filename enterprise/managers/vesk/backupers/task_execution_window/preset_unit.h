// A task execution window preset as a unit: the form the current-preset object's "Preset"
// property holds, and the values a preset has before it is read.
//
//   std::unique_ptr<Lyx::Construction::Unit> unit = WritePreset(preset, factory);
//   ConfigurationManagement::TaskExecutionWindowPreset again = DefaultPreset();
//   ReadPreset(*unit, again, factory);
#pragma once
#include <memory>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/forward.h"

namespace Vesk::Backup::TaskExecutionWindow {

// "PresetId" empty, "CpuPriority" {"Priority" 3}, "Speed" {"Mode" 0, "Value" 100}.
ConfigurationManagement::TaskExecutionWindowPreset DefaultPreset();

// A new unit holding `preset` under "Root" as its generated writer writes it; an error of
// closing "Root" is traced at level 4 and dropped, other errors are thrown.
std::unique_ptr<Lyx::Construction::Unit> WritePreset(const ConfigurationManagement::TaskExecutionWindowPreset& preset,
                                                     const Lyx::Construction::UnitFactory& factory);

// Reads `preset` from "Root" of `unit` with its generated reader; fields that are missing keep
// their values. An error of leaving "Root" is traced at level 4 and dropped; others, such as a
// unit without "Root", are thrown as Common::Error.
void ReadPreset(const Lyx::View::Unit& unit, ConfigurationManagement::TaskExecutionWindowPreset& preset,
                const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Backup::TaskExecutionWindow
