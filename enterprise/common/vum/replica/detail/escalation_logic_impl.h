// The state of one escalation: the reader of the followed activity's stored object and the
// question pending with the callback. Built on the stack by Vum::EscalationLogic::Escalate.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/line_tag.h"
#include "core/common/timeout.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/replica/control_messenger.h"
#include "enterprise/common/vum/replica/escalation_callback.h"
#include "enterprise/common/vum/replica/escalation_logic.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "platform/message_processor.h"
#include "platform/post_office.h"

namespace Vum {

// One escalation. Reports and news run on the data-management layer's thread; they share only
// the state word with the escalating thread until the reading has been cancelled and waited
// for. No mutex.
class EscalationLogic::Impl final : public Zud::WrappedReportReader,
                                    public Zud::SubscriptionReader,
                                    private ControlMessenger {
 public:
  // The state word's values.
  enum : uint64_t {
    kBuilt = 0,
    kStarting = 1,
    kPending = 2,
    kLeft = 3,
    kAnswered = 4,
  };

  // Borrows all four, which must outlive it.
  Impl(Zud::PostOffice* post_office, const Lyx::Construction::UnitFactory* factory, MessageProcessor* processor,
       EscalationCallback& callback)
      : ControlMessenger(processor, factory), post_office_(post_office), factory_(factory), callback_(&callback) {}

  // What Vum::EscalationLogic::Escalate returns; once per Impl.
  Common::Error Escalate(const Common::LineTag& line_tag, const Common::Guid& activity_id,
                         const Lyx::View::Unit& issue);

  // The reader side, on the data-management layer's thread, one notice at a time. A notice out
  // of order is reported as a safe assertion and ignored.
  void ReadObject(const Lyx::View::Unit& object) override;
  void ObjectCreated(const Lyx::View::Unit& object) override;
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) override;
  void ObjectDeleted(const Lyx::View::Unit& object) override;

 private:
  Common::Error StartMonitoring(const Common::LineTag& line_tag, const Common::Guid& activity_id,
                                std::unique_ptr<Zud::Subscription>& handle, Async::JobControl& control,
                                Async::WaitingHandler& waiter);
  // Cancels the news reading, waits for its end, ends the subscription and traces a failed end.
  static void StopMonitoring(std::unique_ptr<Zud::Subscription>& handle, Async::JobControl& control,
                             Async::WaitingHandler& waiter);
  void CheckState();
  static uint32_t OnTimeout(void* context);
  void WithdrawEscalation();

  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  EscalationCallback* callback_;
  std::atomic<uint64_t> state_{kBuilt};
  std::unique_ptr<Lyx::Construction::Unit> activity_unit_;
  // Destroyed first: that stops a withdrawal not yet due, or waits for a running one.
  std::unique_ptr<Common::Timeout> timeout_;
};

}  // namespace Vum
