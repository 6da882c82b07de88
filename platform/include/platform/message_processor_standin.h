// A stand-in for the host's message processor, for tests: it records every control message it
// gets, in order, hands cancels and solutions to hooks a test installs (the facade child's
// cancel and escalation answer), and can refuse messages. Not part of what a real host gives
// the module. Any thread.
//
//   PlatformStandin::MessageProcessorStandin messages;
//   messages.SetCancelHook([&](const Vum::ControlMessage& m) { child.Cancel(m.ActivityId); });
//   PlatformStandin::ComponentStandin component;
//   component.Offer<Vum::MessageProcessor>(&messages);
//   services.Register(304, &component);
#pragma once
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/message_processor.h"

namespace PlatformStandin {

class MessageProcessorStandin final : public Vum::MessageProcessor {
 public:
  using Hook = std::function<void(const Vum::ControlMessage&)>;
  // Starts a (scripted) activity for a request and writes its ID.
  using StartHook = std::function<Common::Error(const Vum::CommandActivityRequest&, Common::Guid&)>;
  // What StartActivity answers without a start hook.
  static constexpr uint32_t kNoStartHookCode = 0xE000000Cu;

  // Called, outside the stand-in's lock, for each StartActivity.
  void SetStartHook(StartHook hook) {
    std::lock_guard<std::mutex> hold(lock_);
    start_hook_ = std::move(hook);
  }
  // Copies of the requests StartActivity got, oldest first.
  std::vector<Vum::CommandActivityRequest> StartRequests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return start_requests_;
  }

  // Called, outside the stand-in's lock, for each accepted message of that kind.
  void SetCancelHook(Hook hook) {
    std::lock_guard<std::mutex> hold(lock_);
    cancel_hook_ = std::move(hook);
  }
  void SetSolutionHook(Hook hook) {
    std::lock_guard<std::mutex> hold(lock_);
    solution_hook_ = std::move(hook);
  }
  // From now on every message is recorded and answered with `error`, no hook called (a
  // success error: accepted again).
  void SetSendError(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    send_error_ = std::move(error);
  }

  // Every message got so far, refused ones too, oldest first; payloads are shared.
  std::vector<Vum::ControlMessage> Messages() const {
    std::lock_guard<std::mutex> hold(lock_);
    return messages_;
  }

  // The start hook's answer; without one a failure, `activity_id` untouched.
  Common::Error StartActivity(const Vum::CommandActivityRequest& request, Common::Guid& activity_id) override {
    StartHook hook;
    {
      std::lock_guard<std::mutex> hold(lock_);
      start_requests_.push_back(request);
      hook = start_hook_;
    }
    if (!hook) return Common::Error(kNoStartHookCode, u"No activity can be started.", COMMON_ERROR_LOCATION());
    return hook(request, activity_id);
  }

  Common::Error Send(const Vum::ControlMessage& message) override {
    Hook hook;
    {
      std::lock_guard<std::mutex> hold(lock_);
      messages_.push_back(message);
      if (send_error_.IsFailure()) return send_error_;
      if (message.Kind == Vum::kControlCancel) hook = cancel_hook_;
      if (message.Kind == Vum::kControlSolution) hook = solution_hook_;
    }
    if (hook) hook(message);
    return Common::Error();
  }

 private:
  mutable std::mutex lock_;
  Hook cancel_hook_;
  Hook solution_hook_;
  Common::Error send_error_;
  std::vector<Vum::ControlMessage> messages_;
  StartHook start_hook_;
  std::vector<Vum::CommandActivityRequest> start_requests_;
};

}  // namespace PlatformStandin
