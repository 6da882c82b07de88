// Blocking reads and writes of the data-management store, for callers on their own thread:
// each function performs its request and waits on the calling thread; a failure is thrown as
// Common::Error.
//
//   Zud::ServiceHolder services(&post_office);
//   std::unique_ptr<Lyx::Construction::Unit> plan = Zud::ReadSingleOrNone(services, CORE_ENTRY_POINT(), view);
//   Zud::StoreOrUpdate(Zud::ServiceHolder(&post_office, &registry), CORE_ENTRY_POINT(), preset);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

inline constexpr uint32_t kMoreThanOneObjectCode = 0x00fc0026;

// The holder's unit factory; 0x00fc0031 when it has none.
const Lyx::Construction::UnitFactory& GetObjectsFactory(const ServiceHolder& holder);

// Every object the view selects reaches `reader`, on the threads the post office delivers
// them on; returns once the report has completed. Needs only the post office.
void Report(const ServiceHolder& holder, const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader);

// A deep copy of the one object the view selects, or empty when it selects none; 0x00fc0026
// when it selects more than one.
std::unique_ptr<Lyx::Construction::Unit> ReadSingleOrNone(const ServiceHolder& holder, const Core::EntryPoint& entry,
                                                          const ViewSpec& view);

// Stores a copy of `object`, or updates each stored object with its key. Needs all three
// members; a missing one throws 0x00fc0031, the first of unit factory, registry, post office,
// and nothing is sent. A failed write is thrown unchanged.
void StoreOrUpdate(const ServiceHolder& holder, const Core::EntryPoint& entry, const Lyx::View::Unit& object);
// Removes the stored objects that match `pattern`, in batches of at most 100 after one count;
// members and failures as for StoreOrUpdate.
void DeleteByPattern(const ServiceHolder& holder, const Core::EntryPoint& entry, const Lyx::View::Unit& pattern);

// Performs `action` and waits, without a time limit, for its result; the calling thread first
// runs its pending synchronization work.
Common::Error PerformAndWait(Async::Action& action);
// PerformAndWait; a failure is thrown.
void PerformOrThrow(Async::Action& action);

// 0x00fc0026 at `location`: the localized text, then the view's pattern and options as text,
// with secrets masked and each printout cut after 4096 bytes.
Common::Error MakeMoreThanOneObjectError(const Common::ErrorLocation& location, const ViewSpec& view);

}  // namespace Zud
