// Test pieces for the task execution window: presets, the current-preset object of a key as a
// publisher writes it, and a host whose store (272, 273) and message processor (304) are
// stand-ins, with an activity context over them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/primary_key.h"
#include "enterprise/common/lyx/trait_handle.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"
#include "platform/activity_context_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"

namespace WindowTest {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
using Preset = ConfigurationManagement::TaskExecutionWindowPreset;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid Id(const char* text) {
  Common::Guid id;
  Common::ParseGuidOrZero(id, text);
  return id;
}

inline Preset MakePreset(const char* id, uint32_t priority, uint32_t mode = 1, uint32_t value = 50) {
  Preset preset;
  preset.PresetId = id;
  preset.CpuPriority.Priority = priority;
  preset.Speed.Mode = mode;
  preset.Speed.Value = value;
  return preset;
}

// "id priority mode value".
inline std::string Describe(const Preset& preset) {
  return preset.PresetId + " " + std::to_string(preset.CpuPriority.Priority) + " " +
         std::to_string(preset.Speed.Mode) + " " + std::to_string(preset.Speed.Value);
}

// The key's object with `preset`: "Is", "ID" marked as the key, "Preset".
inline UnitPointer CurrentPresetObject(const Common::Guid& key, const Preset& preset) {
  Lyx::Unit object(Factory().CreateComposite());
  object.GetTrait("Is").Add("TaskExecutionWindowCurrentPreset");
  object["ID"].Set(Factory().CreateGuid(key));
  Lyx::MarkPrimaryKeyOfType(object["ID"], "TaskExecutionWindowCurrentPreset");
  object["Preset"].Set(Vesk::Backup::TaskExecutionWindow::WritePreset(preset, Factory()));
  return object.GetShared();
}

// A store matching by the object model's patterns and applying diffs, on its own thread.
inline void MakeMatchingStore(PlatformStandin::PostOfficeStandin& store) {
  store.SetMatcher(
      [](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) { return Lyx::MatchUnit(object, pattern); });
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return UnitPointer(Lyx::Util::Merge(object, change, Factory()));
  });
}

// The store as 272 and 273, the message processor as 304, and a context over them whose
// environment names the process root.
struct WindowHost {
  explicit WindowHost(const Common::Guid& process_root = Id("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")) {
    MakeMatchingStore(store);
    store_component.Offer<Zud::PostOffice>(&store);
    store_component.Offer<Zud::ObjectRegistry>(&store);
    messages_component.Offer<Vum::MessageProcessor>(&messages);
    services.Register(272, &store_component);
    services.Register(273, &store_component);
    services.Register(304, &messages_component);
    context.SetServices(&services);
    SetEnvironment(process_root, nullptr);
  }

  // "ProcessRoot" and, unless null, the start mode property holding `start_mode`.
  void SetEnvironment(const Common::Guid& process_root, std::unique_ptr<Lyx::Construction::Unit> start_mode) {
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "ProcessRoot", Factory().CreateGuid(process_root), Factory());
    if (start_mode) {
      Lyx::Util::AddProperty(*environment, "{80CB43C6-941D-48D8-B3D8-F464D3C069CD}", std::move(start_mode), Factory());
    }
    context.SetEnvironment(UnitPointer(std::move(environment)));
  }

  PlatformStandin::PostOfficeStandin store;
  PlatformStandin::MessageProcessorStandin messages;
  PlatformStandin::ComponentStandin store_component;
  PlatformStandin::ComponentStandin messages_component;
  PlatformStandin::ServiceProviderStandin services;
  PlatformStandin::ActivityContextStandin context;
};

}  // namespace WindowTest
