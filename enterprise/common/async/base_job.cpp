#include "enterprise/common/async/base_job.h"

#include <atomic>

#include "core/common/localized_text.h"

namespace Async {
namespace {

constinit std::atomic<uint64_t> g_last_job_id{0};

}  // namespace

BaseJob::BaseJob() : id_(g_last_job_id.fetch_add(1, std::memory_order_relaxed) + 1) {}

WorkDescription BaseJob::Describe() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncGenericJob);
  return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
}

}  // namespace Async
