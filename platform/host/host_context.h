// The host's activity context and service provider for the commands it runs.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "platform/connectivity_provider.h"
#include "platform/lock_manager.h"
#include "platform/service_provider.h"

namespace Host {

// Offers the connectivity provider (185) and the lock manager (527), for commands that define
// no links and take no locks: they make no connections and no locks.
class Services final : public Runtime::ServiceProvider {
 public:
  Services();
  ~Services() override;
  Runtime::ServiceComponent* GetService(uint32_t id) override;

 private:
  class Connectivity;
  class Locks;
  std::unique_ptr<Connectivity> connectivity_;
  std::unique_ptr<Locks> locks_;
};

// Records each call a command makes, as a line ("SetDetails {...}"), keeps copies of the
// units it gets, and holds pushed cancel handlers as a stack. Any thread.
class ActivityContext final : public Vum::ActivityContext, private Vum::CancelInfo {
 public:
  explicit ActivityContext(Runtime::ServiceProvider& services) : services_(services) {}

  // Each recorded line is also handed to `printer`, when set.
  void SetPrinter(std::function<void(const std::string&)> printer);
  // GetActivityId and GetEnvironment answer these from now on (the empty GUID and null before).
  void SetActivity(const Common::Guid& activity_id, std::shared_ptr<const Lyx::View::Unit> environment);
  // Marks the activity cancelled by `user` and cancels the pushed handlers, newest first; a
  // handler pushed later is cancelled inside its push.
  void Cancel(const Common::String& user);

  std::vector<std::string> Calls() const;
  // Copies of the details and results, in order.
  std::vector<std::shared_ptr<const Lyx::View::Unit>> Details() const;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> Results() const;

  void SetResult(const Lyx::View::Unit& result) override;
  Common::Guid GetProcessId() override;
  Common::Guid GetActivityId() override;
  Common::Guid ReservedQueryId() override;
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override;
  void ReservedNotification() override;
  void SetProgress(const Lyx::View::Unit& progress) override;
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override;
  Common::Error Escalate(const Lyx::View::Unit& issue, Vum::EscalationDecision& decision) override;
  void CancelEscalation() override;
  // Throws std::logic_error: the host offers no such object.
  Common::DynamicCaster& ReservedQueryReference() override;
  Runtime::ServiceProvider& GetServices() override;
  Vum::CancelInfo& GetCancelInfo() override;
  Common::Error PushCancelHandler(Vum::CancelHandler& handler) override;
  Common::Error PopCancelHandler() override;
  void SetDetails(std::shared_ptr<const Lyx::View::Unit> details) override;
  std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() override;

 private:
  Common::Error GetCancelledBy(Common::String& user) override;
  void Record(const std::string& line);

  mutable std::recursive_mutex lock_;
  Runtime::ServiceProvider& services_;
  std::function<void(const std::string&)> printer_;
  std::vector<std::string> calls_;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> details_;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> results_;
  std::vector<Vum::CancelHandler*> handlers_;
  bool cancelled_ = false;
  Common::String user_;
  Common::Guid activity_id_;
  std::shared_ptr<const Lyx::View::Unit> environment_;
};

}  // namespace Host
