/*
 * Records a run as journal steps and performs them as one job: a count read capped by the limit,
 * then a cycle that registers one delete operation per pass. The steps pass values through futures
 * whose copies share one slot, so a lambda reads what an earlier step has stored. Each value must
 * therefore be produced by a step recorded before the ones that use it.
 */
#include "enterprise/common/zud/unregister_by_pattern.h"

#include <utility>

#include "enterprise/common/async/branching_action.h"
#include "enterprise/common/async/future.h"
#include "enterprise/common/async/journal.h"
#include "enterprise/common/async/journal_steps.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/zud/promise_facade.h"
#include "enterprise/common/zud/view_options.h"
#include "enterprise/common/zud/write_operations.h"

namespace Zud {

uint32_t RemainingBatch(uint32_t total, uint32_t processed, uint32_t batch_size) {
  // With 250 in total, 200 processed and a batch size of 100, this is min(50, 100) = 50.
  return SmallerCount(total - processed, batch_size);
}

// Compares `b` with the room left above `a` instead of adding first, as the sum itself could wrap.
// For 4294967290 and 100 the room is 5, so the result is 4294967295, which no total exceeds.
uint32_t AddCounts(uint32_t a, uint32_t b) { return b > kNoLimit - a ? kNoLimit : a + b; }

bool IsLess(uint32_t a, uint32_t b) { return a < b; }

uint32_t SmallerCount(uint32_t a, uint32_t b) { return b < a ? b : a; }

ViewSpec BuildRequestView(const UnregisterByPatternRequest& request, const Lyx::Construction::UnitFactory& factory) {
  // Works on a copy, so the request's own view stays as it was and can be used for the count and
  // again for the batches.
  ViewSpec view = request.view;
  if (request.limit != kNoLimit) view = SetLimit(view, request.limit, factory);
  if (request.sort_by_time_stamp) view = SortByTimeStamp(view, factory);
  return view;
}

std::shared_ptr<Async::Job> RunUnregisterByPattern(const UnregisterByPatternRequest& request, PostOffice& post_office,
                                                   ObjectRegistry& registry,
                                                   const Lyx::Construction::UnitFactory& factory,
                                                   Async::ActionHandler& handler) {
  // A batch of 0 would never reach the count.
  if (request.batch_size == 0) {
    handler.Completed(Lyx::Detail::MakeObjectModelError(Lyx::kErrorMissingOrInvalid, u"The batch size is 0",
                                                        COMMON_ERROR_LOCATION()));
    return nullptr;
  }
  using SharedUnit = std::shared_ptr<const Lyx::View::Unit>;
  // Shared, because the steps still use both after this function has returned.
  auto operations = std::make_shared<Operation::OperationFactory>(factory);
  auto facade = std::make_shared<PromiseFacade>(&post_office, &registry, &factory);
  Async::Journal run;

  // The count, capped by the limit.
  const Async::Future<unsigned int> total =
      Async::ExecuteWithResult<unsigned int>(run, facade->ReadCount(request.entry, BuildRequestView(request, factory)));
  // The total is both input and output here: a count of 250 with a limit of 120 becomes 120, while
  // kNoLimit leaves any count as it is.
  Async::ExecuteAndAssign(run, total, &SmallerCount, total, request.limit);

  // Each pass ends the cycle once the processed count has reached the total.
  auto cycle = std::make_shared<Async::CyclicJournal>();
  const Async::Future<unsigned int> processed;
  // Recorded as the cycle's first step, so the test precedes the registration and a total of 0
  // registers nothing.
  cycle->BeginBranch(Async::Not([processed, total] { return IsLess(*processed.GetSlot(), *total.GetSlot()); }));

  // The batch and its limited view are fixed once, before the cycle.
  const Async::Future<unsigned int> batch;
  Async::ExecuteSynchronous(
      run,
      [batch, total, processed, size = request.batch_size] {
        *batch.GetSlot() = RemainingBatch(*total.GetSlot(), *processed.GetSlot(), size);
      },
      batch.GetSlot());
  const Async::Future<ViewSpec> limited;
  // The lambda holds the factory by reference and runs as part of the job, so the factory has to
  // outlive this call.
  Async::ExecuteAndAssign(
      run, limited, [&factory](const ViewSpec& view, unsigned int count) { return SetLimit(view, count, factory); },
      BuildRequestView(request, factory), batch);

  // A pass: a new operation over the limited view, its registration, the count, the progress.
  const Async::Future<SharedUnit> operation;
  Async::ExecuteAndAssign(
      *cycle, operation, [operations](const ViewSpec& view) { return operations->MakeDeleteByPattern(view); }, limited);
  cycle->Execute(Async::Detail::CreateActionFactoryExecutorAction<PromiseFacade, SharedUnit>(
      facade, &PromiseFacade::Register, operation));
  // Adds the batch size, not the number of objects really removed. With a total of 250 and batches
  // of 100 the count goes 100, 200, 300, and the cycle ends after three passes.
  Async::ExecuteSynchronous(
      *cycle, [processed, batch] { *processed.GetSlot() = AddCounts(*processed.GetSlot(), *batch.GetSlot()); },
      processed.GetSlot());
  auto report = [progress = request.progress, processed] { progress->ReportProgress(*processed.GetSlot()); };
  // The condition is chosen now, while recording. Without a callback the step is still recorded
  // but never runs, which keeps the lambda from using its empty pointer.
  cycle->ExecuteIf(request.progress ? Async::TrueCondition() : Async::FalseCondition(),
                   std::make_shared<Async::Detail::SilentSynchronousActionAdapter<decltype(report), Async::EmptyData>>(
                       std::move(report), Async::EmptyData()));

  // The cycle goes in last, since its passes read the total and the limited view that the steps
  // before it fill in.
  run.Execute(cycle);
  return run.Perform(handler);
}

std::shared_ptr<Async::Job> StartUnregisterByPattern(const Core::EntryPoint& entry, PostOffice& post_office,
                                                     ObjectRegistry& registry, const Lyx::View::Unit& pattern,
                                                     Async::ActionHandler& handler,
                                                     const Lyx::Construction::UnitFactory& factory) {
  // The run can outlast this call, so it gets its own copy of the caller's pattern.
  std::shared_ptr<const Lyx::View::Unit> copy(Lyx::Util::Copy(pattern, factory));
  const UnregisterByPatternRequest request(entry, std::move(copy));
  return RunUnregisterByPattern(request, post_office, registry, factory, handler);
}

}  // namespace Zud
