// The listener that relays a followed activity into the host's operational context: progress
// becomes the context's progress, an escalated issue becomes a query whose answer goes back to
// the activity, and a cancel of the context reaches every followed activity as a cancel message.
//
//   auto bridge = std::make_shared<Vum::OperationalContextBridge>(COMMON_LINE_TAG(), context, &factory,
//                                                                 &post_office, &processor);
//   // used as a replica's listener; while it lives its cancel logic is the context's handler
#pragma once
#include <memory>

#include "core/common/line_tag.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/replica/cancel_logic.h"
#include "platform/message_processor.h"
#include "platform/operational_context.h"
#include "platform/post_office.h"

namespace Vum {

// Notifications come on the replica's thread, one at a time; the context's cancel comes on any
// thread. The four pointers are borrowed and must outlive the bridge.
class OperationalContextBridge : public Runtime::NullActivityListener {
 public:
  // The context's handler while the bridge lives: its Cancel cancels the followed activities.
  class CancelLogic final : public Core::OperationalHandler,
                            public Vum::CancelLogic,
                            public std::enable_shared_from_this<CancelLogic> {
   public:
    // A new logic, installed as `context`'s handler.
    static std::shared_ptr<CancelLogic> Create(MessageProcessor* processor, Core::OperationalContext* context);
    // Removes the context's handler.
    ~CancelLogic() override;

    // Cancels the followed activities; always success.
    Common::Error Cancel(const Common::Error& reason) override;
    // Success, nothing else.
    Common::Error Wake() override;

   private:
    struct Token {};

   public:
    CancelLogic(Token, MessageProcessor* processor, Core::OperationalContext* context)
        : Vum::CancelLogic(processor), context_(context) {}

   private:
    Core::OperationalContext* context_;
  };

  OperationalContextBridge(const Common::LineTag& location, Core::OperationalContext* context,
                           const Lyx::Construction::UnitFactory* factory, Zud::PostOffice* post_office,
                           MessageProcessor* processor);
  // Drops the cancel logic, then withdraws a pending query.
  ~OperationalContextBridge() override;

  // Follows the record's ID; a record without one goes to its error handler.
  void OnActivity(const Vum::History::Plain::Activity& record) override;
  // Stops following the id (its first entry).
  void OnCompleted(const Common::Guid& activity_id) override;
  // A unit typed "Core::Progress" becomes the context's progress as it is; others are ignored.
  // Throws 0x01350001 (the conversion's error as reason) when it cannot be read.
  void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) override;
  // Puts the issue to the context as a query and sends its answer to the activity; blocks until
  // answered or the activity has left the escalated state. Throws a failed escalation.
  void OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) override;

 private:
  Core::OperationalContext* context_;
  const Lyx::Construction::UnitFactory* factory_;
  Zud::PostOffice* post_office_;
  MessageProcessor* processor_;
  std::shared_ptr<CancelLogic> cancel_logic_;
  Common::LineTag location_;
};

}  // namespace Vum
