#include "enterprise/common/async/service.h"

#include <atomic>

#include "enterprise/common/async/error.h"

namespace Async {
namespace {

// The work's result, or the error it threw.
Common::Error RunCaught(Work& work) {
  try {
    return work.Run();
  } catch (const Common::Error& thrown) {
    return thrown;
  }
}

// The service hands results on through this, since only module code handles error values.
class ModuleErrorBridge final : public ErrorBridge {
 public:
  void RunWork(Work& work, ActionHandler& handler) override { handler.Completed(RunCaught(work)); }
  void ReportSuccess(ActionHandler& handler) override { handler.Completed(Common::Success); }
  void ReportCancelled(ActionHandler& handler) override {
    handler.Completed(MakeCancelledError(COMMON_ERROR_LOCATION()));
  }
};

constinit ModuleErrorBridge g_bridge;
// The service the bridge was attached to: attaching once is enough, and the word stays shared
// among the threads instead of being written by every lookup.
constinit std::atomic<Service*> g_attached{nullptr};

}  // namespace

Service* GetServiceInstance() {
  Service* service = nullptr;
  GetAsyncService(&service);
  if (service != nullptr && g_attached.load(std::memory_order_acquire) != service) {
    service->AttachErrorBridge(&g_bridge);
    g_attached.store(service, std::memory_order_release);
  }
  return service;
}

}  // namespace Async
