// The client of an activity that another component started through the host's message
// processor: it follows the activity through the data-management store by its ID.
//
//   Runtime::BusActivityClient client(activity_id, Runtime::BusServices(&processor, &post_office), &factory);
//   const Lyx::View::Unit& result = client.GetResult();   // blocks until the activity completes
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/activity_client.h"
#include "platform/message_processor.h"
#include "platform/post_office.h"

namespace Runtime {

// The sender and the post office, neither owned.
class BusServices {
 public:
  BusServices(Vum::MessageProcessor* sender, Zud::PostOffice* post_office) : sender_(sender), post_office_(post_office) {}
  Vum::MessageProcessor* GetSender() const { return sender_; }
  Zud::PostOffice* GetPostOffice() const { return post_office_; }

 private:
  Vum::MessageProcessor* sender_;
  Zud::PostOffice* post_office_;
};

// One caller makes, uses and destroys a client. The services and the factory are borrowed and
// must outlive it.
class BusActivityClient final : public ActivityClient {
 public:
  // How long GetResult waits for a notice before it reads the activity back.
  static constexpr uint32_t kDefaultWaitSliceMs = 600000;

  BusActivityClient(const Common::Guid& activity_id, const BusServices& services,
                    const Lyx::Construction::UnitFactory* factory);
  ~BusActivityClient() override;

  // Blocks until the activity completes; its "Result" (a deep copy, or a new nil unit when
  // none came), valid until the next GetResult or the client's end. Throws the failure of its
  // "CompletionResult", 0x01350027 when that cannot be read as an error, and the failures of a
  // read-back. Every wait slice without a notice the stored object is read back: a completion
  // no notice reported ends the wait; a missing or repeated ID is logged and waited on.
  const Lyx::View::Unit& GetResult() override;
  // Sends the activity a cancel (kind 1, no payload); a refusal is thrown.
  void Cancel() override;
  Common::Guid GetActivityId() override { return activity_id_; }
  // Starts a listen job over the activity's stored object; dropping the handle cancels it.
  std::shared_ptr<AsyncHandle> Listen(std::shared_ptr<ActivityListener> listener, uint32_t flags) override;

  // For tests: a shorter wait slice.
  void SetWaitSlice(uint32_t milliseconds) { wait_slice_ms_ = milliseconds; }

 private:
  Common::Guid activity_id_;
  Common::Guid target_machine_id_;
  BusServices services_;
  const Lyx::Construction::UnitFactory* factory_;
  std::shared_ptr<const Lyx::View::Unit> result_;
  uint32_t wait_slice_ms_ = kDefaultWaitSliceMs;
};

}  // namespace Runtime
