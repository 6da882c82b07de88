// Notifications about followed activities, and the listener that ignores them all.
//
//   class Seen : public Runtime::NullActivityListener {
//     void OnCompleted(const Common::Guid& id) override { done.insert(id); }
//   };
//   auto handle = client.Listen(std::make_shared<Seen>(), Runtime::kListenState);
#pragma once
#include <cstdint>

#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Vum::History::Plain {
class Activity;
}  // namespace Vum::History::Plain

namespace Runtime {

// Listen flags: which notifications a listening delivers.
// State (OnStarted, OnCompleted), Result, CompletionResult and Bottleneck.
inline constexpr uint32_t kListenState = 1;
// OnEscalation and OnEscalationSolution.
inline constexpr uint32_t kListenEscalation = 2;
// OnProgress.
inline constexpr uint32_t kListenProgress = 4;

// Called on the host's threads; an implementation locks what it shares. Units passed in are
// valid only during the call.
class ActivityListener : private Common::NonCopyable {
 public:
  ActivityListener() = default;
  virtual ~ActivityListener() = default;

  // The whole record of a followed activity, when it is first reported.
  virtual void OnActivity(const Vum::History::Plain::Activity& record) = 0;
  // State became 1 and the previous State was not 2.
  virtual void OnStarted(const Common::Guid& activity_id) = 0;
  // State became 5.
  virtual void OnCompleted(const Common::Guid& activity_id) = 0;
  virtual void OnProgress(const Common::Guid& activity_id, const Lyx::View::Unit& progress) = 0;
  virtual void OnBottleneck(const Common::Guid& activity_id, const Lyx::View::Unit& bottleneck) = 0;
  virtual void OnResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) = 0;
  virtual void OnCompletionResult(const Common::Guid& activity_id, const Lyx::View::Unit& result) = 0;
  // State became 2: the newest element of "EscalatedIssue".
  virtual void OnEscalation(const Common::Guid& activity_id, const Lyx::View::Unit& issue) = 0;
  virtual void OnEscalationSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution) = 0;
  // The listening itself failed.
  virtual void OnError(const Common::Error& error) = 0;
  // The activity object was removed.
  virtual void OnDeleted(const Common::Guid& activity_id) = 0;
};

// Does nothing; the base of concrete listeners that answer only some notifications.
class NullActivityListener : public ActivityListener {
 public:
  void OnActivity(const Vum::History::Plain::Activity&) override {}
  void OnStarted(const Common::Guid&) override {}
  void OnCompleted(const Common::Guid&) override {}
  void OnProgress(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnBottleneck(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnResult(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnCompletionResult(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnEscalation(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnEscalationSolution(const Common::Guid&, const Lyx::View::Unit&) override {}
  void OnError(const Common::Error&) override {}
  void OnDeleted(const Common::Guid&) override {}
};

}  // namespace Runtime
