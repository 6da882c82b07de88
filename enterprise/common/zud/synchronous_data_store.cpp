/*
 * Turns asynchronous read and write actions into blocking calls. Each operation takes the services
 * it needs from the holder, builds an action on its own stack and gives it to PerformOrThrow,
 * which waits for the result and throws a failure. Since the wait ends only with the result,
 * readers and result slots can be locals borrowed by the request. ReadSingleOrNone is built on
 * Report and judges the outcome by the reader's count.
 */
#include "enterprise/common/zud/synchronous_data_store.h"

#include <cstddef>
#include <string>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_holder.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/zud/detail/zud_error.h"
#include "enterprise/common/zud/read_actions.h"
#include "enterprise/common/zud/single_object_reader.h"
#include "enterprise/common/zud/write_actions.h"

namespace Zud {
namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x8C1E6A4F2D7093B5ull;
// Fixed numbers, so an error site keeps its location id when the code around it moves.
constexpr uint32_t kReportLine = 113;
constexpr uint32_t kReadSingleOrNoneLine = 286;
constexpr uint32_t kGetObjectsFactoryLine = 295;
constexpr uint32_t kStoreOrUpdateLine = 141;
constexpr uint32_t kDeleteByPatternLine = 171;

// Takes the members in the order factory, registry, post office, copies `unit` with the
// factory and performs the action made over them.
template <typename WriteAction>
void Write(const ServiceHolder& holder, const Core::EntryPoint& entry, const Lyx::View::Unit& unit,
           const Common::ErrorLocation& location) {
  // All three members are fetched before the unit is copied, so a missing one costs neither a copy
  // nor a request. A holder made from a post office alone has no registry, for example, and cannot
  // get past the next line.
  const Lyx::Construction::UnitFactory& factory = holder.GetUnitFactory(location);
  ObjectRegistry& registry = holder.GetObjectRegistry(location);
  PostOffice& post_office = holder.GetPostOffice(location);
  // The action owns this copy through the holder, so it does not depend on the caller's unit.
  Lyx::View::SafeUnitHolder held(std::shared_ptr<const Lyx::View::Unit>(Lyx::Util::Copy(unit, factory)));
  WriteAction write(entry, std::move(held), post_office, registry, factory);
  PerformOrThrow(write);
}

// The most bytes of a pattern's or options' printout that an error text carries.
constexpr size_t kMaxPrintedUnitBytes = 4096;

// Secrets masked, as every unit printout in an error.
Common::String TextOf(const std::shared_ptr<const Lyx::View::Unit>& unit) {
  // An empty pointer gives empty text, so a view without options ends its error with a bare
  // "Options: ".
  return unit ? Lyx::Util::ToMaskedString(*unit, kMaxPrintedUnitBytes) : Common::String();
}

}  // namespace

const Lyx::Construction::UnitFactory& GetObjectsFactory(const ServiceHolder& holder) {
  return holder.GetUnitFactory(COMMON_ERROR_LOCATION_AT(kFileConstant, "GetObjectsFactory", kGetObjectsFactoryLine));
}

void Report(const ServiceHolder& holder, const Core::EntryPoint& entry, const ViewSpec& view, ReportReader& reader) {
  PostOffice& post_office = holder.GetPostOffice(COMMON_ERROR_LOCATION_AT(kFileConstant, "Report", kReportLine));
  Actions::Report report(entry, view, reader, post_office);
  PerformOrThrow(report);
}

std::unique_ptr<Lyx::Construction::Unit> ReadSingleOrNone(const ServiceHolder& holder, const Core::EntryPoint& entry,
                                                          const ViewSpec& view) {
  const Lyx::Construction::UnitFactory& factory = GetObjectsFactory(holder);
  std::unique_ptr<Lyx::Construction::Unit> result;
  // The reader writes through a pointer to `result`; both are locals, which holds because Report
  // returns only after the read has completed.
  SingleObjectReader reader(&factory, &result);
  Report(holder, entry, view, reader);
  // A count of 0 returns the still empty pointer and 1 returns the copy; from 2 on the selection
  // is ambiguous and the copy is dropped.
  if (reader.GetCount() < 2) return result;
  // Two errors with the same code and text are chained: the outer one is located at the caller's
  // entry point, its reason at this function.
  Common::Error error = MakeMoreThanOneObjectError(Common::ErrorLocation{entry.id, nullptr, nullptr, 0}, view);
  error.SetReason(MakeMoreThanOneObjectError(
      COMMON_ERROR_LOCATION_AT(kFileConstant, "ReadSingleOrNone", kReadSingleOrNoneLine), view));
  result.reset();
  throw error;
}

void StoreOrUpdate(const ServiceHolder& holder, const Core::EntryPoint& entry, const Lyx::View::Unit& object) {
  Write<Actions::Overwrite>(holder, entry, object,
                            COMMON_ERROR_LOCATION_AT(kFileConstant, "StoreOrUpdate", kStoreOrUpdateLine));
}

void DeleteByPattern(const ServiceHolder& holder, const Core::EntryPoint& entry, const Lyx::View::Unit& pattern) {
  Write<Actions::UnregisterByPattern>(holder, entry, pattern,
                                      COMMON_ERROR_LOCATION_AT(kFileConstant, "DeleteByPattern", kDeleteByPatternLine));
}

Common::Error PerformAndWait(Async::Action& action) {
  Async::JobControl control;
  Async::WaitingHandler waiter(true);
  // Perform may return before the work is done. Waiting here keeps `control` and `waiter`, both
  // locals, in place until the result has arrived, and a request that never completes blocks the
  // caller for good.
  control.Perform(action, waiter, nullptr);
  return waiter.Wait(nullptr);
}

void PerformOrThrow(Async::Action& action) {
  Common::Error result = PerformAndWait(action);
  if (result.GetCode() != 0) throw result;
}

Common::Error MakeMoreThanOneObjectError(const Common::ErrorLocation& location, const ViewSpec& view) {
  Common::String text;
  // A missing localized text only leaves out the first line; pattern and options are appended
  // either way.
  if (const char16_t* message = Common::LookupLocalizedText(Common::Texts::kZudMoreThanOneObject)) text = message;
  text += Common::SubstitutePlaceholders(Common::String(u"\nPattern: {0}\nOptions: {1}"),
                                         {TextOf(view.pattern), TextOf(view.options)});
  return Detail::MakeError(kMoreThanOneObjectCode, text.c_str(), location);
}

}  // namespace Zud
