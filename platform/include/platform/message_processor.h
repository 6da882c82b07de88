// The host's message processor (service 304) as the module reaches it: control messages to
// running activities. Shared by the module and the host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"

namespace Vum {

struct CommandActivityRequest;

// Kinds of a control message.
inline constexpr uint32_t kControlSolution = 0;
inline constexpr uint32_t kControlCancel = 1;

// What the module sends to a running activity; 56 bytes.
struct ControlMessage {
  Common::Guid ActivityId;
  uint32_t Kind = kControlSolution;
  uint32_t reserved_ = 0;  // alignment; always zero
  // Kind 0: the solution unit; kind 1: the cancel reason as an error unit, or empty.
  std::shared_ptr<const Lyx::View::Unit> Payload;
  // The machine the activity runs on; the null GUID in every message the module sends.
  Common::Guid Target;
};
static_assert(sizeof(ControlMessage) == 56, "control message record size");
static_assert(offsetof(ControlMessage, Kind) == 16, "control message kind offset");
static_assert(offsetof(ControlMessage, Payload) == 24, "control message payload offset");
static_assert(offsetof(ControlMessage, Target) == 40, "control message target offset");

class MessageProcessor {
 public:
  MessageProcessor() = default;
  MessageProcessor(const MessageProcessor&) = delete;
  MessageProcessor& operator=(const MessageProcessor&) = delete;
  virtual ~MessageProcessor() = default;

  // Starts the command the request names as an activity and writes its ID into `activity_id`.
  // Any thread.
  virtual Common::Error StartActivity(const CommandActivityRequest& request, Common::Guid& activity_id) = 0;
  // Hands `message` to the addressed activity; the record is only read during the call. Any
  // thread.
  virtual Common::Error Send(const ControlMessage& message) = 0;
};

}  // namespace Vum
