// The host's context of a running activity, in which a command runs.
#pragma once
#include <memory>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace AccessManagement::Facade {
class UserProfile;
}  // namespace AccessManagement::Facade
namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace Vum {

class CancelHandler;
struct EscalationDecision;

// Who cancelled an activity.
class CancelInfo {
 public:
  CancelInfo() = default;
  CancelInfo(const CancelInfo&) = delete;
  CancelInfo& operator=(const CancelInfo&) = delete;
  virtual ~CancelInfo() = default;

  // Fills `user` with the name of the user who cancelled the activity.
  virtual Common::Error GetCancelledBy(Common::String& user) = 0;
};

// Implemented by the host (and by the module's stub and delegates). The operations without a
// role here are the host's; the command framework does not call them.
class ActivityContext : private Common::NonCopyable {
 public:
  virtual ~ActivityContext() = default;

  // The context keeps its own copy.
  virtual void SetResult(const Lyx::View::Unit& result) = 0;
  virtual Common::Guid GetProcessId() = 0;
  virtual Common::Guid GetActivityId() = 0;
  virtual Common::Guid ReservedQueryId() = 0;
  // The activity's environment, or null.
  virtual std::shared_ptr<const Lyx::View::Unit> GetEnvironment() = 0;
  virtual void ReservedNotification() = 0;
  virtual void SetProgress(const Lyx::View::Unit& progress) = 0;
  virtual void SetBottleneck(const Lyx::View::Unit& bottleneck) = 0;
  // Blocks until the issue is answered; the answer goes into `decision`.
  virtual Common::Error Escalate(const Lyx::View::Unit& issue, EscalationDecision& decision) = 0;
  virtual void CancelEscalation() = 0;
  virtual Common::DynamicCaster& ReservedQueryReference() = 0;
  // The host's service provider; may throw Common::Error.
  virtual Runtime::ServiceProvider& GetServices() = 0;
  // May throw Common::Error.
  virtual CancelInfo& GetCancelInfo() = 0;
  // `handler` is borrowed until popped; a cancellation of the activity calls it, on any thread.
  virtual Common::Error PushCancelHandler(CancelHandler& handler) = 0;
  // Removes the handler pushed last.
  virtual Common::Error PopCancelHandler() = 0;
  virtual void SetDetails(std::shared_ptr<const Lyx::View::Unit> details) = 0;
  // The user profile the activity runs under, or null when it is not known.
  virtual std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() = 0;

 protected:
  ActivityContext() = default;
};

}  // namespace Vum
