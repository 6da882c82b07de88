// The property the workflow-steps fuzz target checks, shared with the test that replays its
// inputs.
//
// The input: byte 0 switches the host (bit 0 every stage's archive reads as verified, bit 1 no
// location manager, bit 2 no archive manager, bits 3 to 7 stages 0 to 4 on tape, the others on
// disk); bytes 1 and 2 the length of the plan's unit byte form (little-endian, held at what
// follows); then that byte form, read by the plan's reader under "Root", and the rest the byte
// form of the activity's environment (none when empty or unreadable). A plan unit that does not
// read gives no list.
//
// From that plan and environment the workflow builds its step list: only Common::Error may
// leave; every listed step is one of the seventeen entries of the step order, in that order,
// with the entry's type (at most 16), name and flags; the progress scale is 100 over the sum of
// the listed weights, or 0 without weight; a second build of a second command gives the same
// list and scale, or throws the same code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "platform/activity_context_standin.h"
#include "platform/archive_manager_standin.h"
#include "platform/location_manager_standin.h"
#include "platform/service_provider_standin.h"

namespace WorkflowStepsFuzz {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline constexpr int kM = 1;
inline constexpr int kF = 2;
inline constexpr int kS = 4;

// One entry of the step order: the type, the name (a plain text, or the key of a localized one
// when `text` is null), the flags and the weight of the type.
struct Entry {
  uint32_t type;
  const char* text;
  uint32_t key;
  int flags;
  uint32_t weight;
};

inline const Entry kOrder[] = {
    {0, nullptr, Common::Texts::kWorkflowStepBeforeBackupStaging, kM, 10},
    {1, nullptr, Common::Texts::kWorkflowStepPreCommand, kM, 0},
    {11, "Collect Forensic data", 0, kM, 0},
    {12, "Cleanup Forensic Data", 0, kF | kS, 0},
    {14, "Resuming Continuous Data Protection", 0, kF | kS, 0},
    {13, "Pausing Continuous Data Protection", 0, 0, 0},
    {2, nullptr, Common::Texts::kWorkflowStepBackup, kM, 45},
    {15, "Activate One Click Recovery", 0, kM, 0},
    {12, "Cleanup Forensic Data", 0, kF, 0},
    {14, "Resume Continuous Data Protection", 0, kF, 0},
    {9, nullptr, Common::Texts::kWorkflowStepVmReplication, kM, 100},
    {3, nullptr, Common::Texts::kWorkflowStepPostCommand, kM, 0},
    {6, nullptr, Common::Texts::kWorkflowStepAfterBackupStaging, kM, 0},
    {16, "Convert PDS archive to append-only mode", 0, kM, 0},
    {7, nullptr, Common::Texts::kWorkflowStepArchiveValidation, kM, 13},
    {8, nullptr, Common::Texts::kWorkflowStepMediaEjection, kM, 2},
    {10, nullptr, Common::Texts::kWorkflowStepSchedulerNotification, kM, 0},
};

inline std::string EntryName(const Entry& entry) {
  if (entry.text != nullptr) return entry.text;
  const char16_t* text = Common::LookupLocalizedText(entry.key);
  return text != nullptr ? ConvertToUtf8(Common::String(text)) : std::string();
}

// The host a list is built in.
struct Host {
  Host(uint8_t switches, const Vesk::Dto::BackupPlan& plan) {
    archive_component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    location_component.Offer<LocationManagement::LocationManager>(&locations);
    if ((switches & 4) == 0) command_services.Register(365, &archive_component);
    if ((switches & 2) == 0) context_services.Register(154, &location_component);
    context.SetServices(&context_services);
    ArchiveManagement::ArchiveInfo verified;
    verified.Attributes.emplace(u"initial-seeding-verified", Common::String(u"1"));
    uint32_t index = 0;
    for (const Vesk::Dto::Stage& stage : plan.Route.Stages) {
      if ((switches & 1) != 0) archives.SetArchiveInfo(stage.LocationUri, stage.ArchiveName, verified);
      const bool tape = index < 5 && (switches & (8u << index)) != 0;
      locations.DescribeLocation(stage.LocationUri,
                                 {Common::Guid(), u"host",
                                  tape ? LocationManagement::LocationKind::TAPE_LOCATION
                                       : LocationManagement::LocationKind::LOCAL_FOLDER_LOCATION,
                                  stage.LocationUri});
      ++index;
    }
  }

  PlatformStandin::ArchiveManagerStandin archives;
  PlatformStandin::ComponentStandin archive_component;
  PlatformStandin::ServiceProviderStandin command_services;
  Runtime::ServiceHolder holder{&command_services};
  PlatformStandin::LocationManagerStandin locations;
  PlatformStandin::ComponentStandin location_component;
  PlatformStandin::ServiceProviderStandin context_services;
  PlatformStandin::ActivityContextStandin context;
};

struct Listed {
  uint32_t type;
  std::string name;
  int flags;
  bool operator==(const Listed&) const = default;
};

// The list and scale of one build, or the code it threw.
struct Built {
  std::vector<Listed> steps;
  double scale = 0;
  std::optional<uint32_t> thrown;
};

inline Built Build(uint8_t switches, const Vesk::Dto::BackupPlan& plan, const UnitPointer& environment) {
  Host host(switches, plan);
  host.context.SetEnvironment(environment);
  Vesk::Backup::BackupWorkflowCommand command(plan, host.holder);
  Built built;
  try {
    command.BuildWorkflowSteps(host.context);
  } catch (const Common::Error& error) {
    built.thrown = error.GetCode();
    return built;
  }
  for (const Vesk::Backup::BackupWorkflowCommand::WorkflowStep& step : command.GetSteps()) {
    built.steps.push_back(Listed{step.type, ConvertToUtf8(step.name), step.flags});
  }
  built.scale = command.GetProgressScale();
  return built;
}

inline UnitPointer ReadUnit(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  try {
    return UnitPointer(Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), Lyx::GetDefaultUnitFactory()));
  } catch (const Common::Error&) {
    return nullptr;
  }
}

// The list follows the step order entry by entry, and the scale its weights.
inline bool ListAgrees(const Built& built, std::string& why) {
  size_t at = 0;
  uint64_t sum = 0;
  for (const Listed& step : built.steps) {
    while (at < std::size(kOrder) && !(kOrder[at].type == step.type && kOrder[at].flags == step.flags &&
                                       EntryName(kOrder[at]) == step.name)) {
      ++at;
    }
    if (at == std::size(kOrder)) {
      std::ostringstream text;
      text << "step '" << step.name << "' of type " << step.type << " and flags " << step.flags
           << " is out of the step order";
      why = text.str();
      return false;
    }
    sum += kOrder[at].weight;
    ++at;
  }
  const double scale = sum == 0 ? 0.0 : 100.0 / static_cast<double>(sum);
  if (built.scale != scale) {
    std::ostringstream text;
    text << "the scale " << built.scale << " is not 100 over " << sum;
    why = text.str();
    return false;
  }
  return true;
}

// `built`, when given, gets the first build; it is left alone when the input gives no plan.
inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why, Built* built = nullptr) {
  if (size < 3) return true;
  const uint8_t switches = data[0];
  const size_t plan_size = std::min<size_t>(data[1] | (static_cast<size_t>(data[2]) << 8), size - 3);
  const UnitPointer plan_unit = ReadUnit(data + 3, plan_size);
  if (plan_unit == nullptr) return true;
  Vesk::Dto::BackupPlan plan;
  try {
    Lyx::Serialization::DeserializeFromUnit(*plan_unit, plan, Lyx::GetDefaultUnitFactory());
  } catch (const Common::Error&) {
    return true;
  }
  const UnitPointer environment = ReadUnit(data + 3 + plan_size, size - 3 - plan_size);

  const Built first = Build(switches, plan, environment);
  const Built second = Build(switches, plan, environment);
  if (built != nullptr) *built = first;
  if (first.thrown != second.thrown) {
    why = "a second build ends otherwise";
    return false;
  }
  if (first.thrown) return true;
  if (first.steps != second.steps || first.scale != second.scale) {
    why = "a second build lists other steps";
    return false;
  }
  return ListAgrees(first, why);
}

}  // namespace WorkflowStepsFuzz
