// Helpers of the command tests: a command whose hooks a test scripts, the host stand-ins wired
// into one context, a child activity client that counts its cancels, and a trace recorder.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/lock_batch.h"
#include "enterprise/common/vum/command/machine_links.h"
#include "platform/activity_context_standin.h"
#include "platform/connectivity_provider_standin.h"
#include "platform/lock_manager_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/support/trace_recorder.h"

namespace CommandTest {

inline Common::Guid CommandId() {
  Common::Guid id;
  id.Parse("8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  return id;
}

// Every hook is optional; without a body the command succeeds.
class ScriptedCommand : public Vum::CommandBase {
 public:
  Common::String GetDescription() const override { return u"scripted description"; }
  Common::Guid GetID() const override { return CommandId(); }
  Common::String GetName() const override { return u"Scripted"; }
  std::shared_ptr<const Lyx::View::Unit> GetActivityDetails() override { return details ? details() : nullptr; }
  std::shared_ptr<const Lyx::View::Unit> GetInfoDetails() override { return info_details ? info_details() : nullptr; }
  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    body_runs.fetch_add(1);
    return body ? body(context) : Common::Error();
  }
  void DefineLinks(Runtime::LinkDefinition& links) override {
    if (define_links) define_links(links);
  }
  bool IsBusiness() const override { return business; }
  void CollectLocks(Vum::LockList& list) override {
    for (const Vum::LockRequest& request : locks) list.AddLock(request);
  }
  void OnCancel() override {
    on_cancel_calls.fetch_add(1);
    if (on_cancel) on_cancel();
  }

  std::function<Common::Error(Vum::ActivityContext&)> body;
  std::function<std::shared_ptr<const Lyx::View::Unit>()> details;
  std::function<std::shared_ptr<const Lyx::View::Unit>()> info_details;
  std::function<void(Runtime::LinkDefinition&)> define_links;
  std::function<void()> on_cancel;
  std::vector<Vum::LockRequest> locks;
  bool business = true;
  std::atomic<int> body_runs{0};
  std::atomic<int> on_cancel_calls{0};
};

// A context with a service provider that offers the lock manager (527) and the connectivity
// provider (185) unless a test removes them.
struct Host {
  Host() {
    lock_component.Offer<Locking::LockManager>(&locks);
    connectivity_component.Offer<Runtime::ConnectivityProvider>(&connectivity);
    services.Register(527, &lock_component);
    services.Register(185, &connectivity_component);
    context.SetServices(&services);
  }

  PlatformStandin::LockManagerStandin locks;
  PlatformStandin::ConnectivityProviderStandin connectivity;
  PlatformStandin::ComponentStandin lock_component;
  PlatformStandin::ComponentStandin connectivity_component;
  PlatformStandin::ServiceProviderStandin services;
  PlatformStandin::ActivityContextStandin context;
};

// A child activity: counts its cancels and throws `cancel_error` from them when it is a failure.
class ChildClient final : public Runtime::ActivityClient {
 public:
  const Lyx::View::Unit& GetResult() override { throw Common::Error(); }
  void Cancel() override {
    cancels.fetch_add(1);
    if (cancel_error.IsFailure()) throw cancel_error;
  }
  Common::Guid GetActivityId() override { return Common::Guid(); }
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener>, uint32_t) override {
    return nullptr;
  }
  std::atomic<int> cancels{0};
  Common::Error cancel_error;
};

using TestSupport::TracedError;
using TestSupport::TraceRecorder;

inline Common::Error Failure(uint32_t code, const char16_t* text = u"failure") {
  return Common::Error(code, text, COMMON_ERROR_LOCATION());
}

}  // namespace CommandTest
