// The promise facade, over which data-management procedures are recorded as journal steps,
// and its two requests: counting the objects that match a view, and registering a unit with
// the object registry.
//
//   auto facade = std::make_shared<Zud::PromiseFacade>(&post_office, &registry, &factory);
//   Async::Future<unsigned int> total = Async::ExecuteWithResult<unsigned int>(journal, facade->ReadCount(entry, view));
//
//   unsigned int count = 0;
//   auto job = Zud::PromiseFacadeImpl::ReadCountAction(CORE_ENTRY_POINT(), view, count, services, handler);
//   std::unique_ptr<Async::Action> register_unit = Zud::PromiseFacadeImpl::Register(services, unit);
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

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

namespace Zud {

// Holds the three services (borrowed, each may be null) and nothing else; the steps that call
// it share it.
class PromiseFacade {
 public:
  // One counting read per call, over fresh copies of the entry point and view it holds; each
  // call writes only the count it is given.
  class CountRead {
   public:
    CountRead(const Core::EntryPoint& entry, const ViewSpec& view, const ServiceHolder& services)
        : entry_(entry), view_(view), services_(services) {}
    std::shared_ptr<Async::Job> operator()(unsigned int& count, Async::ActionHandler& handler) const {
      return PromiseFacadeImpl::ReadCountAction(entry_, view_, count, services_, handler);
    }

   private:
    Core::EntryPoint entry_;
    ViewSpec view_;
    ServiceHolder services_;
  };

  PromiseFacade(PostOffice* post_office, ObjectRegistry* object_registry,
                const Lyx::Construction::UnitFactory* unit_factory)
      : services_(post_office, object_registry, unit_factory) {}

  CountRead ReadCount(const Core::EntryPoint& entry, const ViewSpec& view) const {
    return CountRead(entry, view, services_);
  }
  // The registration of `unit`; 0x00fc0031 at "Register" 242 without a registry.
  std::unique_ptr<Async::Action> Register(std::shared_ptr<const Lyx::View::Unit> unit) const {
    return PromiseFacadeImpl::Register(services_, std::move(unit));
  }

 private:
  ServiceHolder services_;
};

}  // namespace Zud
