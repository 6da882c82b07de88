// What the unload handler does.
#include "processor/ref/unload.h"

#include "core/common/trace.h"
#include "processor/ref/collector.h"
#include "processor/ref/detail/locks.h"
#include "processor/ref/meta_class.h"

namespace Processor::Detail {
namespace {

constexpr int32_t kUnloadTraceLevel = 6;

constinit bool g_unloaded = false;  // unload runs on one thread, after all others

}  // namespace

size_t Unload() {
  if (g_unloaded) return 0;
  g_unloaded = true;
  if (Collector::IsStarted()) {
    Common::SetTraceLevel(kUnloadTraceLevel);
    Collector::Collect();
  }
  const size_t deleted = DeleteMetaClasses();
  DestroyUnloadLocks();
  return deleted;
}

}  // namespace Processor::Detail
