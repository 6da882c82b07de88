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
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/command/machine_links.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "platform/activity_context_standin.h"
#include "platform/archive_manager_standin.h"
#include "platform/connectivity_provider.h"
#include "platform/lock_manager.h"
#include "platform/location_manager.h"
#include "platform/lyx_view_control.h"
#include "platform/service_provider_standin.h"

namespace WorkflowStepsFuzz {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline constexpr uint32_t kLockManagerServiceId = 527;

inline constexpr int kM = 1;
inline constexpr int kF = 2;
inline constexpr int kS = 4;

// One entry of the step order: the type, the name (a plain text, or the key of a localized one
// when `text` is null), the flags and the weight of the type; an entry that repeats matches any
// number of steps in a row.
struct Entry {
  uint32_t type;
  const char* text;
  uint32_t key;
  int flags;
  uint32_t weight;
  bool repeats = false;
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
    {5, nullptr, Common::Texts::kWorkflowStepConvertToVm, kM, 15},
    {6, nullptr, Common::Texts::kWorkflowStepAfterBackupStaging, kM, 0},
    {5, nullptr, Common::Texts::kWorkflowStepConvertToVm, kM, 15, true},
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

// A location manager that describes the URIs it was given, each with its kind; any other URI
// fails.
class Locations final : public LocationManagement::LocationManager {
 public:
  void SetKind(const Common::String& uri, LocationManagement::LocationKind kind) { kinds_[uri] = kind; }

  Common::Error FindLocationsByUri(const std::vector<Common::String>&, const LocationManagement::LocationLookupOptions&,
                                   std::vector<LocationManagement::LocationDescription>&) override {
    return Common::Error(0x00A5000E, u"No lookups here.", COMMON_ERROR_LOCATION());
  }
  Common::Error GetLocationByUri(const Common::String&, const Common::Credentials&, bool,
                                 LocationManagement::LocationDescription&) override {
    return Common::Error(0x00A5000E, u"No lookups here.", COMMON_ERROR_LOCATION());
  }
  Common::Error Describe(const Common::String& uri, const Common::Credentials&,
                         LocationManagement::LocationDescription& location) override {
    const auto found = kinds_.find(uri);
    if (found == kinds_.end()) return Common::Error(0x00A5000E, u"The location is not known.", COMMON_ERROR_LOCATION());
    location.Kind = found->second;
    location.StorageUri = uri;
    return Common::Error();
  }

 private:
  std::map<Common::String, LocationManagement::LocationKind> kinds_;
};

// The run defines no machine links, so the connectivity service is only looked up.
class NoConnectivity final : public Runtime::ConnectivityProvider {
 public:
  std::unique_ptr<Runtime::Connection> Connect(uint32_t, const Common::String&) override {
    throw Common::Error(0x00A5000F, u"No connections here.", COMMON_ERROR_LOCATION());
  }
};

// The run takes no locks, so the lock manager is only looked up.
class NoLocks final : public Locking::LockManager {
 public:
  std::shared_ptr<Locking::Lock> GetLock(const Common::String&) override {
    throw Common::Error(0x00A50010, u"No locks here.", COMMON_ERROR_LOCATION());
  }
};

// The host a list is built in.
struct Host {
  Host(uint8_t switches, const Vesk::Dto::BackupPlan& plan) {
    // The command makes its results with the view unit factory, so a program that gave that
    // factory no backing gets in-memory units behind it.
    static const Lyx::Construction::UnitFactory* const backing = Lyx::Construction::MakeInMemoryUnitFactory().release();
    PlatformStandin::InstallViewUnitBacking(*backing);
    archive_component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    location_component.Offer<LocationManagement::LocationManager>(&locations);
    if ((switches & 4) == 0) command_services.Register(365, &archive_component);
    if ((switches & 2) == 0) context_services.Register(154, &location_component);
    connectivity_component.Offer<Runtime::ConnectivityProvider>(&connectivity);
    lock_component.Offer<Locking::LockManager>(&locks);
    context_services.Register(kLockManagerServiceId, &lock_component);
    context_services.Register(Runtime::kConnectivityServiceId, &connectivity_component);
    context.SetServices(&context_services);
    ArchiveManagement::ArchiveInfo verified;
    verified.Attributes.emplace(u"initial-seeding-verified", Common::String(u"1"));
    uint32_t index = 0;
    for (const Vesk::Dto::Stage& stage : plan.Route.Stages) {
      if ((switches & 1) != 0) archives.SetArchiveInfo(stage.LocationUri, stage.ArchiveName, verified);
      const bool tape = index < 5 && (switches & (8u << index)) != 0;
      locations.SetKind(stage.LocationUri, tape ? LocationManagement::LocationKind::TAPE_LOCATION
                                                 : LocationManagement::LocationKind::LOCAL_FOLDER_LOCATION);
      ++index;
    }
  }

  PlatformStandin::ArchiveManagerStandin archives;
  PlatformStandin::ComponentStandin archive_component;
  PlatformStandin::ServiceProviderStandin command_services;
  Runtime::ServiceHolder holder{&command_services};
  Locations locations;
  PlatformStandin::ComponentStandin location_component;
  PlatformStandin::ServiceProviderStandin context_services;
  NoConnectivity connectivity;
  PlatformStandin::ComponentStandin connectivity_component;
  NoLocks locks;
  PlatformStandin::ComponentStandin lock_component;
  PlatformStandin::ActivityContextStandin context;
};

struct Listed {
  uint32_t type;
  std::string name;
  int flags;
  bool operator==(const Listed&) const = default;
};

// One step's environment as the workflow composes it: the step description's two fields.
struct Composed {
  uint32_t index;
  uint32_t count;
  bool operator==(const Composed&) const = default;
};

// The list and scale of one build, or the code it threw, and the step description of each
// listed step's environment (none when making one threw).
struct Built {
  std::vector<Listed> steps;
  double scale = 0;
  std::optional<uint32_t> thrown;
  std::vector<std::optional<Composed>> environments;
};

inline std::optional<uint32_t> DWordAt(const Lyx::ConstUnit& unit) {
  if (!unit.Exists()) return 0u;
  if (Lyx::Util::GetValueTypeIndex(unit.GetUnit()) != 6) return std::nullopt;
  return Lyx::Util::GetValue<uint32_t>(unit.GetUnit());
}

// The step description of `environment` read plainly: a missing description or field reads
// as 0; none when the reading cannot tell (another kind, a "Nil" mark, a path that fails).
inline std::optional<Composed> PlainDescription(const UnitPointer& environment) {
  if (environment == nullptr) return Composed{0, 0};
  try {
    if (Lyx::Util::GetValueTypeIndex(*environment) != 16) return std::nullopt;
    const Lyx::ConstUnit description = Lyx::ConstUnit(environment)["StepDescription"];
    if (!description.Exists()) return Composed{0, 0};
    if (!description.IsComposite()) return std::nullopt;
    const Lyx::ConstUnit index = description["StepIndex"];
    const Lyx::ConstUnit count = description["StepsCount"];
    const Lyx::StaticName nil("Nil");
    if (description.GetTrait(nil).Exists() || index.GetTrait(nil).Exists() || count.GetTrait(nil).Exists()) {
      return std::nullopt;
    }
    const std::optional<uint32_t> index_value = DWordAt(index);
    const std::optional<uint32_t> count_value = DWordAt(count);
    if (!index_value || !count_value) return std::nullopt;
    return Composed{*index_value, *count_value};
  } catch (const Common::Error&) {
    return std::nullopt;
  }
}

// A workflow whose run builds the list and the environment of every listed step, in the
// command's own context.
class ListingWorkflow final : public Vesk::Backup::BackupWorkflowCommand {
 public:
  ListingWorkflow(const Vesk::Dto::BackupPlan& plan, const Runtime::ServiceHolder& services, Built& built)
      : BackupWorkflowCommand(plan, services), built_(&built) {}

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    try {
      BuildWorkflowSteps(context);
    } catch (const Common::Error& error) {
      built_->thrown = error.GetCode();
      return Common::Error();
    }
    for (const WorkflowStep& step : GetSteps()) {
      built_->steps.push_back(Listed{step.type, ConvertToUtf8(step.name), step.flags});
    }
    built_->scale = GetProgressScale();
    const std::shared_ptr<const Lyx::View::Unit> environment = context.GetEnvironment();
    for (uint32_t index = 0; index < GetSteps().size(); ++index) {
      SetStepIndex(index);
      try {
        built_->environments.push_back(Description(MakeStepEnvironment(environment)));
      } catch (const Common::Error&) {
        built_->environments.push_back(std::nullopt);
      }
    }
    return Common::Error();
  }

 private:
  // The composed description must be there, with both fields as dwords.
  static std::optional<Composed> Description(const UnitPointer& environment) {
    if (environment == nullptr) return Composed{0xFFFFFFFFu, 0xFFFFFFFFu};
    const Lyx::ConstUnit description = Lyx::ConstUnit(environment)["StepDescription"];
    const Lyx::ConstUnit index = description["StepIndex"];
    const Lyx::ConstUnit count = description["StepsCount"];
    if (!index.Exists() || !count.Exists()) return Composed{0xFFFFFFFFu, 0xFFFFFFFFu};
    return Composed{Lyx::Util::GetValue<uint32_t>(index.GetUnit()), Lyx::Util::GetValue<uint32_t>(count.GetUnit())};
  }

  Built* built_;
};

inline Built Build(uint8_t switches, const Vesk::Dto::BackupPlan& plan, const UnitPointer& environment) {
  Host host(switches, plan);
  host.context.SetEnvironment(environment);
  Built built;
  ListingWorkflow command(plan, host.holder, built);
  const Common::Error result = command.Execute(host.context);
  if (result.IsFailure()) built.thrown = result.GetCode();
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
    if (!kOrder[at].repeats) ++at;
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

// Each listed step's environment carries the parent's description nested with the step's:
// index parent index * count + step index, count count * parent count, in u32 arithmetic.
inline bool CompositionAgrees(const Built& built, const UnitPointer& environment, std::string& why) {
  if (built.environments.size() != built.steps.size()) {
    why = "not every listed step has its environment";
    return false;
  }
  const std::optional<Composed> parent = PlainDescription(environment);
  if (!parent) return true;
  const uint32_t count = static_cast<uint32_t>(built.steps.size());
  for (uint32_t index = 0; index < count; ++index) {
    const Composed expected{parent->index * count + index, count * parent->count};
    if (built.environments[index] != std::optional<Composed>(expected)) {
      std::ostringstream text;
      text << "step " << index << " of " << count << " under {" << parent->index << ", " << parent->count
           << "} is not {" << expected.index << ", " << expected.count << "}";
      why = text.str();
      return false;
    }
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
  if (first.steps != second.steps || first.scale != second.scale || first.environments != second.environments) {
    why = "a second build lists other steps";
    return false;
  }
  return ListAgrees(first, why) && CompositionAgrees(first, environment, why);
}

}  // namespace WorkflowStepsFuzz
