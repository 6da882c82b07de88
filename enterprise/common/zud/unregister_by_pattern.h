// Removes every stored object that matches a pattern, in batches: one count of the matching
// objects, then one registered delete-by-pattern operation per batch until the batches cover
// the count. Recorded as journal steps over the promise facade and run as one job.
//
//   Zud::UnregisterByPatternRequest request(CORE_ENTRY_POINT(), pattern);
//   request.progress = callback;  // told 100, 200, ... after each batch
//   auto job = Zud::RunUnregisterByPattern(request, post_office, registry, factory, handler);
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

class PostOffice;
class ObjectRegistry;

inline constexpr uint32_t kNoLimit = 0xFFFFFFFF;
inline constexpr uint32_t kDefaultBatchSize = 100;

// Told the processed count after each batch, on the thread that completed the batch.
class ProgressCallback {
 public:
  virtual void ReportProgress(uint32_t processed) = 0;
  virtual ~ProgressCallback() = default;
};

// The parameters of one run.
struct UnregisterByPatternRequest {
  UnregisterByPatternRequest(const Core::EntryPoint& caller, std::shared_ptr<const Lyx::View::Unit> pattern)
      : entry(caller), view(std::move(pattern), nullptr) {}

  // Sent with the count read.
  Core::EntryPoint entry;
  // The objects to remove; no options.
  ViewSpec view;
  // Caps the count; any other value than kNoLimit also goes into the views as "LimitOptions".
  uint32_t limit = kNoLimit;
  // The views sorted by the time stamp.
  bool sort_by_time_stamp = false;
  // Kept for callers; the run does not read it.
  bool second_flag = true;
  // The most objects one operation may remove; 0 is refused.
  uint32_t batch_size = kDefaultBatchSize;
  // May be empty.
  std::shared_ptr<ProgressCallback> progress;
};

// The count arithmetic of a run, on unsigned 32-bit values.
// min(total - processed, batch_size), the difference wrapping around.
uint32_t RemainingBatch(uint32_t total, uint32_t processed, uint32_t batch_size);
// a + b, or 0xFFFFFFFF where that sum would wrap: a processed count that wrapped below the
// total would never reach it.
uint32_t AddCounts(uint32_t a, uint32_t b);
bool IsLess(uint32_t a, uint32_t b);
// The smaller one; `a` when they are equal.
uint32_t SmallerCount(uint32_t a, uint32_t b);

// The request's view, with "LimitOptions" when it has a limit, sorted by the time stamp when
// asked; new options each call.
ViewSpec BuildRequestView(const UnregisterByPatternRequest& request, const Lyx::Construction::UnitFactory& factory);

// Records the run's steps and starts it; nothing reaches the store before. The job is the
// run's: `handler` gets the count read's failure, the first failing registration's, or
// success once the registered batches cover the count. A batch size of 0 is refused: the
// handler gets 0xfa0001 inside the call, nothing is started and the job is empty. The services and `handler` are
// borrowed until the handler has been called; the request may go when this returns.
std::shared_ptr<Async::Job> RunUnregisterByPattern(const UnregisterByPatternRequest& request, PostOffice& post_office,
                                                   ObjectRegistry& registry,
                                                   const Lyx::Construction::UnitFactory& factory,
                                                   Async::ActionHandler& handler);

// RunUnregisterByPattern over a copy of `pattern` (made with `factory`) and the request's
// other values at their defaults.
std::shared_ptr<Async::Job> StartUnregisterByPattern(const Core::EntryPoint& entry, PostOffice& post_office,
                                                     ObjectRegistry& registry, const Lyx::View::Unit& pattern,
                                                     Async::ActionHandler& handler,
                                                     const Lyx::Construction::UnitFactory& factory);

}  // namespace Zud
