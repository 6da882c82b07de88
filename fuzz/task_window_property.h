// The properties the task-window fuzz target checks, shared with the test that replays its
// inputs.
//
// The input is read in two ways, and both must hold:
// - as a timetable: byte 0 bit 0 the scheduled flag, bytes 1-4 the week time (day, hour,
//   minute, second, raw), then 5 bytes an item (day, hour, minute, second, and a byte picking
//   its id from six, "cancel" and near misses among them). Sorted, the timetable must select
//   the id a linear walk gives;
// - as a unit byte form: the object of a key's current preset, read by a preset observer from
//   a store, and a change to such an object: only Common::Error may leave; and a preset read
//   from the unit, written and read again is equal.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/current_preset.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_observer.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/preset_unit.h"
#include "platform/lyx_view_control.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"

namespace TaskWindowFuzz {

using Item = ConfigurationManagement::TaskExecutionWindowTimetableItem;
using Preset = ConfigurationManagement::TaskExecutionWindowPreset;
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

inline const char* const kIds[6] = {"a", "b", "cancel", "Cancel", "cancel ", ""};
inline constexpr size_t kItemSize = 5;

inline std::tuple<unsigned, unsigned, unsigned, unsigned> Start(const Item& item) {
  return {item.DayOfWeek, item.StartTime.Hour, item.StartTime.Minute, item.StartTime.Second};
}

// The id in force by a walk over every item, then back over "cancel" ones.
inline std::string WalkedPreset(const std::vector<Item>& timetable,
                                const std::tuple<unsigned, unsigned, unsigned, unsigned>& time, bool scheduled) {
  if (timetable.empty()) return std::string();
  size_t in_force = timetable.size() - 1;
  for (size_t i = 0; i < timetable.size(); ++i) {
    if (Start(timetable[i]) <= time) in_force = i;
  }
  if (timetable[in_force].PresetId != "cancel" || scheduled) return timetable[in_force].PresetId;
  size_t at = in_force;
  for (size_t step = 1; step < timetable.size(); ++step) {
    at = at == 0 ? timetable.size() - 1 : at - 1;
    if (timetable[at].PresetId != "cancel") return timetable[at].PresetId;
  }
  return "high";
}

inline bool SelectionAgrees(const uint8_t* data, size_t size, std::string& why) {
  if (size < 5) return true;
  const bool scheduled = (data[0] & 1) != 0;
  const Vesk::Backup::TaskExecutionWindow::WeekTime time{data[1], data[2], data[3], data[4]};
  std::vector<Item> timetable;
  for (size_t at = 5; at + kItemSize <= size; at += kItemSize) {
    Item item;
    item.DayOfWeek = data[at];
    item.StartTime.Hour = data[at + 1];
    item.StartTime.Minute = data[at + 2];
    item.StartTime.Second = data[at + 3];
    item.PresetId = kIds[data[at + 4] % 6];
    timetable.push_back(item);
  }
  std::sort(timetable.begin(), timetable.end(), Vesk::Backup::TaskExecutionWindow::TimetableItemLess);
  const bool sorted = std::is_sorted(timetable.begin(), timetable.end(),
                                     [](const Item& a, const Item& b) { return Start(a) < Start(b); });
  if (!sorted) {
    why = "the timetable is not in start order";
    return false;
  }
  const std::string selected = Vesk::Backup::TaskExecutionWindow::SelectCurrentPreset(time, timetable, scheduled);
  const std::string walked =
      WalkedPreset(timetable, std::make_tuple(time.day, time.hour, time.minute, time.second), scheduled);
  if (selected != walked) {
    why = "selected \"" + selected + "\" where the walk gives \"" + walked + "\"";
    return false;
  }
  return true;
}

inline bool SamePreset(const Preset& a, const Preset& b) {
  return a.PresetId == b.PresetId && a.CpuPriority.Priority == b.CpuPriority.Priority &&
         a.Speed.Mode == b.Speed.Mode && a.Speed.Value == b.Speed.Value;
}

// An inline store as service 272. The observer copies units with the view unit factory, so a
// program that gave that factory no backing gets in-memory units behind it.
struct Store {
  Store() {
    static const Lyx::Construction::UnitFactory* const backing = Lyx::Construction::MakeInMemoryUnitFactory().release();
    PlatformStandin::InstallViewUnitBacking(*backing);
    store.SetInline(true);
    component.Offer<Zud::PostOffice>(&store);
    services.Register(272, &component);
  }
  PlatformStandin::PostOfficeStandin store;
  PlatformStandin::ComponentStandin component;
  PlatformStandin::ServiceProviderStandin services;
};

inline const Common::Guid& Key() {
  static const Common::Guid key = [] {
    Common::Guid guid;
    guid.Parse("11111111-2222-3333-4444-555555555555");
    return guid;
  }();
  return key;
}

// The unit as an object an observer finds, then as the change of an object it knows.
inline void ObserverTakesNews(const UnitPointer& unit) {
  using Vesk::Backup::TaskExecutionWindow::CreatePresetObserver;
  int delivered = 0;
  auto count = [&delivered](const Preset&) { ++delivered; };
  {
    Store host;
    host.store.Put(unit);
    std::unique_ptr<Vesk::Backup::TaskExecutionWindow::PresetObserver> observer =
        CreatePresetObserver(Runtime::ServiceHolder(&host.services), Key());
    try {
      observer->SetCallback(count);
    } catch (const Common::Error&) {
    }
  }
  {
    Store host;
    const uint64_t id = host.store.Put(UnitPointer(Lyx::GetDefaultUnitFactory().CreateComposite()));
    std::unique_ptr<Vesk::Backup::TaskExecutionWindow::PresetObserver> observer =
        CreatePresetObserver(Runtime::ServiceHolder(&host.services), Key());
    try {
      observer->SetCallback(count);
    } catch (const Common::Error&) {
    }
    // A news that throws ends the read with its Common::Error.
    host.store.Change(id, unit);
    try {
      observer->SetCallback(count);
    } catch (const Common::Error&) {
    }
  }
}

inline bool UnitFormAgrees(const uint8_t* data, size_t size, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> read;
  try {
    read = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), factory);
  } catch (const Common::Error&) {
    return true;
  }
  if (read == nullptr) return true;
  const UnitPointer unit(std::move(read));
  try {
    ObserverTakesNews(unit);
  } catch (const Common::Error&) {
  }
  Preset first = Vesk::Backup::TaskExecutionWindow::DefaultPreset();
  try {
    Vesk::Backup::TaskExecutionWindow::ReadPreset(*unit, first, factory);
  } catch (const Common::Error&) {
    return true;
  }
  Preset again = Vesk::Backup::TaskExecutionWindow::DefaultPreset();
  try {
    const std::unique_ptr<Lyx::Construction::Unit> written = Vesk::Backup::TaskExecutionWindow::WritePreset(first, factory);
    Vesk::Backup::TaskExecutionWindow::ReadPreset(*written, again, factory);
  } catch (const Common::Error&) {
    why = "the written preset is refused";
    return false;
  }
  if (!SamePreset(first, again)) {
    why = "the preset read back differs";
    return false;
  }
  return true;
}

inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why) {
  return SelectionAgrees(data, size, why) && UnitFormAgrees(data, size, why);
}

}  // namespace TaskWindowFuzz
