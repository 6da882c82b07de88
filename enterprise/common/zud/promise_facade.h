// The two requests of the promise facade: counting the objects that match a view, and
// registering a unit with the object registry.
//
//   unsigned int count = 0;
//   auto job = Zud::PromiseFacadeImpl::ReadCountAction(CORE_ENTRY_POINT(), view, count, services, handler);
//   std::unique_ptr<Async::Action> register_unit = Zud::PromiseFacadeImpl::Register(services, unit);
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud::PromiseFacadeImpl {

// Stores the "CounterValue" of each reported object into the target (0 when it has none); the
// last object counts. The target is borrowed.
class CountReader final : public ReportReader {
 public:
  explicit CountReader(uint32_t& target) : target_(&target) {}
  void ReadObject(const Lyx::View::Unit& object) override;

 private:
  uint32_t* target_;
};

// Sets `count` to 0 and starts a report over a counting copy of `view` (SetIdCounter) whose
// counter objects set it; `handler` gets the report's result. The job keeps the reader. A
// missing unit factory or post office throws 0x00fc0031 at "ReadCountAction" 382 or 384.
std::shared_ptr<Async::Job> ReadCountAction(Core::EntryPoint entry, ViewSpec view, uint32_t& count,
                                            ServiceHolder services, Async::ActionHandler& handler);

// The action that registers `unit` with the holder's object registry; the job its Perform
// returns keeps the unit until released, also an empty one. A missing registry throws
// 0x00fc0031 at "Register" 242.
std::unique_ptr<Async::Action> Register(const ServiceHolder& services, std::shared_ptr<const Lyx::View::Unit> unit);

}  // namespace Zud::PromiseFacadeImpl
