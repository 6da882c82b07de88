// The listener that relays a followed activity into the caller's activity context: progress,
// bottleneck and result are set there, an escalated issue is put to it and its answer sent
// back, and a cancel of the caller's context reaches every followed activity as a cancel
// message.
//
//   auto bridge = std::make_shared<Vum::ActivityContextBridge>(COMMON_LINE_TAG(), context, &processor);
//   // used as a replica's listener; while it lives its cancel logic sits in the context
#pragma once
#include <memory>

#include "core/common/line_tag.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/vum/replica/cancel_logic.h"
#include "platform/message_processor.h"

namespace Vum {

// Notifications come on the replica's thread, one at a time; the context's cancel comes on
// any thread, also during a notification. The context and the processor are borrowed and must
// outlive the bridge; nobody may push a cancel handler into the context after the bridge
// without popping it before the bridge goes (the destructor pops the last pushed one, and only
// when the bridge's own push was accepted).
class ActivityContextBridge : public Runtime::NullActivityListener, private Runtime::ServiceHolder {
 public:
  // The cancel logic that the bridge pushes into the context.
  class CancelLogic final : public CancelHandler, public Vum::CancelLogic {
   public:
    // Pushes itself into `context`; a refused push is ignored (no cancels then).
    CancelLogic(MessageProcessor* processor, ActivityContext& context);
    // Pops the context's last handler when the push was accepted; a failure is ignored.
    ~CancelLogic() override;
    // Cancels the followed activities; always success.
    Common::Error Cancel(const Common::Error& reason) override;

   private:
    ActivityContext* context_;
    bool pushed_;
  };

  // Throws the context's GetServices failure as Common::Error.
  ActivityContextBridge(const Common::LineTag& location, ActivityContext& context, MessageProcessor* processor);
  ~ActivityContextBridge() override;

  // Follows the record's ID.
  void OnActivity(const Vum::History::Plain::Activity& record) override;
  // Stops following the id.
  void OnCompleted(const Common::Guid& activity_id) override;
  void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) override;
  void OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) override;
  void OnResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) override;
  // Puts the issue to the context and sends its answer to the activity; blocks until the
  // context has answered or the activity has left the escalated state. Throws a failed
  // escalation (0x01350033) as Common::Error, and the service holder's error when the host
  // has no post office.
  void OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) override;

 private:
  ActivityContext* context_;
  MessageProcessor* processor_;
  std::unique_ptr<CancelLogic> cancel_logic_;
  Common::LineTag location_;
};

}  // namespace Vum
