#include "enterprise/common/async/sync_cancel_job.h"

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/event.h"

namespace Async {
namespace {

constexpr const char* kLogicBroken = "!\"Sync cancel logic broken.\"";

Common::Event* AsEvent(uintptr_t word) { return reinterpret_cast<Common::Event*>(word); }

bool IsEvent(uintptr_t word) {
  return word != SyncCancelJob::kRunning && word != SyncCancelJob::kCompleting && word != SyncCancelJob::kCompleted;
}

}  // namespace

WorkDescription SyncCancelJob::Describe() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncSyncCancelJob);
  return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
}

void SyncCancelJob::Completed(const Common::Error& result) {
  const std::shared_ptr<SyncCancelJob> self = shared_from_this();
  completing_thread_.store(std::this_thread::get_id());
  const uintptr_t old = sync_.exchange(kCompleting);
  outer_->Completed(result);
  const uintptr_t then = sync_.exchange(kCompleted);
  if (old == kRunning) {
    if (then == kCompleting) return;
    if (IsEvent(then)) {
      AsEvent(then)->Set();
      return;
    }
    Common::SafeAssert(kLogicBroken, "sync_cancel_job", __LINE__);
    return;
  }
  if (!IsEvent(old)) {
    Common::SafeAssert(kLogicBroken, "sync_cancel_job", __LINE__);
    return;
  }
  // `old` came before the completion and `then` during the outer handler: they head separate
  // chains of displaced cancellers, so each is woken.
  AsEvent(old)->Set();
  if (IsEvent(then)) AsEvent(then)->Set();
}

void SyncCancelJob::Cancel() {
  const std::shared_ptr<SyncCancelJob> self = shared_from_this();
  control_.Cancel();
  // Waiting here for the Completed this call comes from would never end.
  if (completing_thread_.load() == std::this_thread::get_id()) return;
  Common::Event event(/*manual=*/false, /*signalled=*/false);
  const uintptr_t mine = reinterpret_cast<uintptr_t>(&event);
  const uintptr_t old = sync_.exchange(mine);
  if (old == kCompleted) {
    const uintptr_t back = sync_.exchange(kCompleted);
    // `back` is this call's event, or that of a canceller that displaced it and now waits for
    // this one to wake it.
    if (back != kCompleted) AsEvent(back)->Set();
    event.Wait();
    return;
  }
  event.Wait();
  if (IsEvent(old)) AsEvent(old)->Set();
}

namespace Detail {

std::shared_ptr<Job> PerformSyncCancel(Action& action, ActionHandler& outer) {
  auto job = std::make_shared<SyncCancelJob>(outer);
  job->control_.Perform(action, *job, job.get());
  return job;
}

}  // namespace Detail
}  // namespace Async
