// What the backup workflow's step list is built from besides the plan: the part of a split run
// that the activity's environment names, the environment's texts, the online stage and the
// weights of the step types.
//
//   const std::string rest = ReadToBeContinued(context.GetEnvironment(), factory);
//   switch (ChooseWorkflowPart(forensic_data_set, rest)) { ... }
//
// Pure functions of their arguments; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

namespace Vesk::Backup {

// The environment entry that names the part of a split run, and the run mode's entry.
inline constexpr const char* kToBeContinuedProperty = "ToBeContinued";
inline constexpr const char* kRunModeProperty = "{80CB43C6-941D-48D8-B3D8-F464D3C069CD}";

// The progress weight of each step type 0 to 16, before scaling.
inline constexpr std::array<uint32_t, 17> kWorkflowStepWeights = {10, 0, 45, 0, 0, 15, 0, 13, 2,
                                                                   100, 0, 0, 0, 0, 0, 0, 0};

// The destination kind of an online stage.
inline constexpr uint32_t kOnlineDestinationKind = 10;

// Which part of a protection run one workflow command runs.
enum class WorkflowPart {
  kWhole,      // every entry, in one command
  kFirst,      // up to the forensic steps, before the machine restarts
  kBootMedia,  // the backup alone, in the boot medium
  kLiveOs,     // the backup and everything after it, back in the running system
  kNone,       // nothing: a part this module does not know
};

// The part for a plan with or without forensic data options and the environment's
// "ToBeContinued" text (empty when absent). The texts compare byte by byte.
WorkflowPart ChooseWorkflowPart(bool forensic_data_set, const std::string& to_be_continued);

// "ToBeContinued" of `environment` (may be null) as narrow text, read through the unit
// deserializer with `factory`; empty when absent. A value that is no text throws the
// deserializer's Common::Error.
std::string ReadToBeContinued(const std::shared_ptr<const Lyx::View::Unit>& environment,
                              const Lyx::Construction::UnitFactory& factory);

// The run mode of `environment` (may be null); none when absent. A value that is no text throws
// the object model's Common::Error 0xfa0018.
std::optional<Common::String> ReadRunMode(const std::shared_ptr<const Lyx::View::Unit>& environment);

// A stage whose destination kind is 10 and whose location URI names the maker's cloud without a
// storage.
bool IsOnlineStage(const Vesk::Dto::Stage& stage);

}  // namespace Vesk::Backup
