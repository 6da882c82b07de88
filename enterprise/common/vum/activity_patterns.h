// Query patterns over stored activity objects, the unit form of progress records, and the
// process-priority argument of commands.
//
//   Zud::ViewSpec done = Vum::MakeCompletedStatePattern(view);   // "State" = 5
//   Lyx::Unit progress = Vum::MakeActivityProgressUnit(record);
//   auto argument = Vum::WithProcessPriority(given, 0, factory);  // "ProcessPriority" = 2
//
// Every function builds new units and never changes the given ones; the returned specs share
// the given options unit. Object-model failures pass through as Lyx::ModuleError. The patterns
// and progress units are made with the handles' factory (the view unit factory).
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/zud/view_spec.h"

namespace Core {
class Progress;
}  // namespace Core

namespace Vum {

// A copy of the view whose pattern is a deep copy of the given one (none gives an empty
// composite) with "State" = dword 5, replacing a "State" there.
Zud::ViewSpec MakeCompletedStatePattern(const Zud::ViewSpec& spec);
// The same with "State" = dword 0 carrying the trait "ValueIn" = [0, 1, 2, 3, 4] (dwords).
Zud::ViewSpec MakeUnfinishedStatePattern(const Zud::ViewSpec& spec);
// The same with "__source_machine" = the machine's GUID.
Zud::ViewSpec MakeSourceMachinePattern(const Zud::ViewSpec& spec, const Common::Guid& machine);
// A new composite with the trait "Is" = "Vum::History::Plain::Activity" and "ID" = the GUID.
std::shared_ptr<const Lyx::View::Unit> MakeActivityKeyPattern(const Common::Guid& activity_id);

// A composite with the traits "Is" = "Vum::History::Plain::ActivityProgress", "Is" =
// "Core::Progress" and "VolatileData" (nil), and the properties "Total" and "Current"
// (dwords), "Timestamp" (sqword), "Message" (string, only when not empty) and
// "ApplicationData" (blob, only when it holds a byte).
Lyx::Unit MakeActivityProgressUnit(const Core::Progress& progress);
// MakeActivityProgressUnit of an empty record (Total 0, Current 0, Timestamp now) with a
// third trait "Is" = "Vum::History::Plain::InfiniteProgress".
Lyx::Unit MakeInfiniteProgressUnit();

// A deep copy of the composite argument (none gives a new empty composite) made with the
// factory, with "ProcessPriority" = dword 2 for priority 0 and priority - 1 otherwise. An
// argument of another kind throws the type mismatch 0xfa000a (expected composite).
std::shared_ptr<Lyx::Construction::Unit> WithProcessPriority(const std::shared_ptr<const Lyx::View::Unit>& argument,
                                                            const uint32_t& priority,
                                                            const Lyx::Construction::UnitFactory& factory);

}  // namespace Vum
