// The host's activity objects as the module reaches them: an activity, the fork a command
// publishes over one, the host's activity storage (service 308), and the activity that
// forwards every operation to another.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Async {
class ActionHandler;
class Job;
}  // namespace Async

namespace Vum {

inline constexpr uint32_t kActivityStorageServiceId = 308;

// What an activity reports of itself.
struct ActivityRecord {
  Common::Guid Id;
  Common::String Name;
  Common::String Description;
  std::shared_ptr<const Lyx::View::Unit> Unit;
};

// Implemented by the host. Any thread the host allows.
class Activity : private Common::NonCopyable {
 public:
  virtual ~Activity() = default;

  virtual Common::Guid GetActivityId() = 0;
  // `progress` is borrowed for the call.
  virtual void SetProgress(const Lyx::View::Unit& progress) = 0;
  // An item of the activity ended with `value`.
  virtual void SetItemEnd(int64_t value) = 0;
  virtual void SetBottleneck(const Lyx::View::Unit& bottleneck) = 0;
  virtual void SetResult(const Lyx::View::Unit& result) = 0;
  virtual void SetState(uint32_t state) = 0;
  // The activity's work begins; once, before its progress.
  virtual void Begin() = 0;
  // The activity's work ended with `result` (empty for success).
  virtual void Finish(const Common::Error& result) = 0;
  virtual ActivityRecord GetRecord() = 0;
  virtual std::shared_ptr<const Lyx::View::Unit> GetUnit() = 0;
  // An owned copy; throws Common::Error when none can be made.
  virtual std::unique_ptr<Activity> Clone() = 0;
  // `record` with `unit` as the activity would store it.
  virtual ActivityRecord Compose(const ActivityRecord& record, std::shared_ptr<const Lyx::View::Unit> unit) = 0;
  // Records `error` on the activity as an issue of `kind`; what a kind means is the host's.
  virtual void ReportIssue(uint32_t kind, const Common::Error& error) = 0;

 protected:
  Activity() = default;
};

// A child activity a command drives itself; each operation reaches its activity.
class ActivityFork : private Common::NonCopyable {
 public:
  virtual ~ActivityFork() = default;

  virtual Common::Guid GetActivityId() = 0;
  virtual void SetProgress(const Lyx::View::Unit& progress) = 0;
  virtual void SetItemEnd(int64_t value) = 0;
  virtual void SetBottleneck(const Lyx::View::Unit& bottleneck) = 0;
  virtual void SetResult(const Lyx::View::Unit& result) = 0;
  virtual void SetState(uint32_t state) = 0;
  virtual ActivityRecord GetRecord() = 0;
  virtual std::shared_ptr<const Lyx::View::Unit> GetUnit() = 0;
  // Called once, right after the fork is made.
  virtual void Begin() = 0;
  // `progress` (a Core::Progress unit) is borrowed for the call.
  virtual void ReportProgress(const Lyx::View::Unit& progress) = 0;
  // `result` is the child's final error, empty for success.
  virtual void Finish(const Common::Error& result) = 0;

 protected:
  ActivityFork() = default;
};

// The host's store of running activities.
class ActivityStorage : private Common::NonCopyable {
 public:
  virtual ~ActivityStorage() = default;

  // Adds `activity` asynchronously; `handler` gets the outcome once, on any thread. The job
  // may be empty.
  virtual std::shared_ptr<Async::Job> AddActivity(std::shared_ptr<Activity> activity, Async::ActionHandler& handler) = 0;
  // The activity with `id` in `out`.
  virtual Common::Error GetActivity(const Common::Guid& id, std::shared_ptr<Activity>& out) = 0;
  virtual Common::Error RemoveActivity(const Common::Guid& id) = 0;

 protected:
  ActivityStorage() = default;
};

// Forwards every operation to the target. The owned activity, when there is one, is the target
// and is deleted with the delegate.
class ActivityDelegate : public virtual Activity {
 public:
  explicit ActivityDelegate(std::unique_ptr<Activity> owned) : owned_(std::move(owned)), target_(owned_.get()) {}
  // `target` is borrowed and must outlive the delegate.
  explicit ActivityDelegate(Activity& target) : target_(&target) {}

  Common::Guid GetActivityId() override { return target_->GetActivityId(); }
  void SetProgress(const Lyx::View::Unit& progress) override { target_->SetProgress(progress); }
  void SetItemEnd(int64_t value) override { target_->SetItemEnd(value); }
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override { target_->SetBottleneck(bottleneck); }
  void SetResult(const Lyx::View::Unit& result) override { target_->SetResult(result); }
  void SetState(uint32_t state) override { target_->SetState(state); }
  void Begin() override { target_->Begin(); }
  void Finish(const Common::Error& result) override { target_->Finish(result); }
  ActivityRecord GetRecord() override { return target_->GetRecord(); }
  std::shared_ptr<const Lyx::View::Unit> GetUnit() override { return target_->GetUnit(); }
  std::unique_ptr<Activity> Clone() override { return target_->Clone(); }
  ActivityRecord Compose(const ActivityRecord& record, std::shared_ptr<const Lyx::View::Unit> unit) override {
    return target_->Compose(record, std::move(unit));
  }
  void ReportIssue(uint32_t kind, const Common::Error& error) override { target_->ReportIssue(kind, error); }

 protected:
  Activity& Target() const { return *target_; }

 private:
  std::unique_ptr<Activity> owned_;
  Activity* target_;
};

// An activity whose record and unit carry two patches over what `activity` reports (see
// CreateFork); with both patches empty it behaves like `activity`. `factory` is borrowed.
std::unique_ptr<Activity> MakePatchedActivity(std::unique_ptr<Activity> activity,
                                              std::shared_ptr<const Lyx::View::Unit> first_patch,
                                              std::shared_ptr<const Lyx::View::Unit> second_patch,
                                              const Lyx::Construction::UnitFactory& factory);

}  // namespace Vum
