// The asynchronous per-object callback of a report: each object becomes a job.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"

namespace Zud {

class AsyncReportReader {
 public:
  AsyncReportReader() = default;
  AsyncReportReader(const AsyncReportReader&) = delete;
  AsyncReportReader& operator=(const AsyncReportReader&) = delete;
  virtual ~AsyncReportReader() = default;

  // Starts the work on `object` (shared, never changed); `handler` gets its result once. The
  // job is empty when the work completed at once.
  virtual std::shared_ptr<Async::Job> ReadObject(std::shared_ptr<const Lyx::View::Unit> object,
                                                 Async::ActionHandler& handler) = 0;
};

}  // namespace Zud
