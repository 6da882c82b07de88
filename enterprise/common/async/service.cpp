#include "enterprise/common/async/service.h"

#include "enterprise/common/async/error.h"

namespace Async {
namespace {

// The service hands results on through this, since only module code handles error values.
class ModuleErrorBridge final : public ErrorBridge {
 public:
  void RunWork(Work& work, ActionHandler& handler) override {
    Common::Error result;
    try {
      result = work.Run();
    } catch (const Common::Error& thrown) {
      result = thrown;
    }
    handler.Completed(result);
  }
  void ReportSuccess(ActionHandler& handler) override { handler.Completed(Common::Success); }
  void ReportCancelled(ActionHandler& handler) override {
    handler.Completed(MakeCancelledError(COMMON_ERROR_LOCATION()));
  }
};

constinit ModuleErrorBridge g_bridge;

}  // namespace

Service* GetServiceInstance() {
  Service* service = nullptr;
  GetAsyncService(&service);
  if (service != nullptr) service->AttachErrorBridge(&g_bridge);
  return service;
}

}  // namespace Async
