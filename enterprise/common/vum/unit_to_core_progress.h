// Progress units as the operational context's progress records.
//
//   Core::Progress record;
//   if (Vum::IsCoreProgressUnit(unit)) Common::Error e = Vum::Unit2CoreProgress(unit, record, factory);
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "enterprise/common/lyx/forward.h"

namespace Core {
class Progress;
}  // namespace Core

namespace Vum {

// The unit is not typed "Core::Progress".
inline constexpr uint32_t kProgressUnitNotTypedCode = 0x01350018;
// Reading the progress fields failed; the reading's error is the reason.
inline constexpr uint32_t kProgressUnitUnreadableCode = 0x01350019;
// The message of the record made from an infinite-progress unit.
inline constexpr char16_t kInfiniteProgressMarker[] = u"__IPM";

// The unit carries the trait "Is" = string "Core::Progress".
bool IsCoreProgressUnit(const Lyx::View::Unit& unit);
// The unit carries the trait "Is" = string "Vum::History::Plain::InfiniteProgress".
bool IsInfiniteProgressUnit(const Lyx::View::Unit& unit);

// Replaces all of `progress` with the record the unit holds: for an infinite-progress unit an
// empty record with the message "__IPM" stamped now, otherwise "Total", "Current", "Message",
// "ApplicationData" and "Timestamp" read through the object-model deserializer made with
// `factory`. Returns 0x01350018 for a unit not typed "Core::Progress" and 0x01350019 (the
// reading's Common::Error as its reason) when reading fails; `progress` is then unchanged.
// Exceptions of other types pass through.
[[nodiscard]] Common::Error Unit2CoreProgress(const Lyx::View::Unit& unit, Core::Progress& progress,
                                              const Lyx::Construction::UnitFactory& factory);

}  // namespace Vum
