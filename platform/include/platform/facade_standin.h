// A stand-in for the host's facade (service 382), for tests and the host program: it records
// each start request and runs the command the request names, made by the host's factories, on
// a thread of its own in a child context. The child's client reports the child's result,
// cancels its context and passes its notices to listeners. Not part of what a real host gives
// the module. Built into the program that includes it (it copies units and error values); any
// thread.
//
//   PlatformStandin::FacadeStandin facade(factories, &services);
//   facade_component.Offer<Runtime::Facade>(&facade);
//   auto client = Vum::StartCommandActivity(command, step_id, argument, nullptr);
//   client->GetResult();  // waits for the child's end; throws its failure
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/work_description.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/feature_registry_standin.h"
#include "platform/service_provider.h"

namespace PlatformStandin {

// One started child: its context, what it reported, and its listeners.
class FacadeChild final : public Vum::ActivityContext,
                          private Vum::CancelInfo,
                          public std::enable_shared_from_this<FacadeChild> {
 public:
  // Who a client's Cancel names as the canceller.
  static constexpr const char16_t* kCancelUser = u"facade";
  // Tells the record of the activity to a listener (OnActivity), when a test can build one.
  using RecordMaker = std::function<void(Runtime::ActivityListener& listener, const Common::Guid& activity_id)>;

  FacadeChild(const Vum::CommandActivityRequest& request, Runtime::ServiceProvider* services, RecordMaker record_maker)
      : request_(request),
        services_(services),
        record_maker_(std::move(record_maker)),
        nil_(Lyx::GetDefaultUnitFactory().CreateNil()) {
    id_.Generate(Common::GuidKind::kRandom);
  }

  const Vum::CommandActivityRequest& Request() const { return request_; }
  // Client Cancel calls so far, repeated ones included.
  int CancelRequests() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return cancel_requests_;
  }
  bool IsDone() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return done_;
  }
  // Blocks until the child's run has ended; its result.
  Common::Error WaitDone() const {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    done_signal_.wait(hold, [this] { return done_; });
    return completion_;
  }
  // Copies of the details the child set, oldest first.
  std::vector<std::shared_ptr<const Lyx::View::Unit>> Details() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return details_;
  }

  // The first call cancels the pushed handlers, newest first, naming `user`; later calls only
  // count. A handler pushed after it is cancelled inside its push.
  void Cancel(const Common::String& user) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++cancel_requests_;
    if (cancelled_) return;
    cancelled_ = true;
    user_ = user;
    for (size_t i = handlers_.size(); i > 0; --i) {
      if (i > handlers_.size()) continue;
      (void)handlers_[i - 1]->Cancel(Common::Error());
    }
  }

  // Runs on the child's thread.
  void Run(std::unique_ptr<Vum::Command> command) {
    const Common::Error result = command ? command->Execute(*this) : Common::Error();
    command.reset();
    std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
    std::unique_ptr<Lyx::Construction::Unit> completion = Lyx::GetDefaultUnitFactory().CreateError(result);
    {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      completion_ = result;
      completion_unit_ = std::move(completion);
      done_ = true;
    }
    done_signal_.notify_all();
    Notify(Runtime::kListenState, [this](Runtime::ActivityListener& listener) {
      listener.OnCompletionResult(id_, *completion_unit_);
      listener.OnCompleted(id_);
    });
  }

  // The result the child set last (a nil unit when none), or its failure thrown; waits for the end.
  const Lyx::View::Unit& Result() {
    const Common::Error result = WaitDone();
    if (result.IsFailure()) throw result;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return result_ != nullptr ? *result_ : *nil_;
  }

  // Null once done, after the last notices; otherwise a handle that keeps the listening.
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener> listener, uint32_t flags);
  void Unlisten(uint64_t token) {
    std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
    listeners_.erase(token);
  }

  void SetResult(const Lyx::View::Unit& result) override {
    std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
    Keep(result_, result);
    Notify(Runtime::kListenState, [&](Runtime::ActivityListener& listener) { listener.OnResult(id_, result); });
  }
  Common::Guid GetProcessId() override { return request_.ParentProcess; }
  Common::Guid GetActivityId() override { return id_; }
  Common::Guid ReservedQueryId() override { return Common::Guid(); }
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override { return request_.Environment; }
  void ReservedNotification() override {}
  void SetProgress(const Lyx::View::Unit& progress) override {
    std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
    Keep(progress_, progress);
    Notify(Runtime::kListenProgress, [&](Runtime::ActivityListener& listener) { listener.OnProgress(id_, progress); });
  }
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override {
    std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
    Keep(bottleneck_, bottleneck);
    Notify(Runtime::kListenState,
           [&](Runtime::ActivityListener& listener) { listener.OnBottleneck(id_, bottleneck); });
  }
  Common::Error Escalate(const Lyx::View::Unit&, Vum::EscalationDecision&) override {
    return Common::Error(0xE0000003u, u"The stand-in facade's children cannot escalate.", COMMON_ERROR_LOCATION());
  }
  void CancelEscalation() override {}
  Common::DynamicCaster& ReservedQueryReference() override { throw std::logic_error("not offered by the stand-in"); }
  Runtime::ServiceProvider& GetServices() override {
    if (services_ == nullptr) throw std::logic_error("the test gave the facade no service provider");
    return *services_;
  }
  Vum::CancelInfo& GetCancelInfo() override { return *this; }
  Common::Error PushCancelHandler(Vum::CancelHandler& handler) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    handlers_.push_back(&handler);
    if (cancelled_) (void)handler.Cancel(Common::Error());
    return Common::Error();
  }
  Common::Error PopCancelHandler() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!handlers_.empty()) handlers_.pop_back();
    return Common::Error();
  }
  void SetDetails(std::shared_ptr<const Lyx::View::Unit> details) override {
    std::shared_ptr<const Lyx::View::Unit> copy;
    if (details != nullptr) copy = Lyx::Util::Copy(*details, Lyx::GetDefaultUnitFactory());
    std::lock_guard<std::recursive_mutex> hold(lock_);
    details_.push_back(std::move(copy));
  }
  std::shared_ptr<Common::DynamicCaster> ReservedQueryShared() override { return nullptr; }

 private:
  struct Listening {
    std::shared_ptr<Runtime::ActivityListener> listener;
    uint32_t flags;
  };

  Common::Error GetCancelledBy(Common::String& user) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    user = user_;
    return Common::Error();
  }

  void Keep(std::unique_ptr<Lyx::Construction::Unit>& slot, const Lyx::View::Unit& unit) {
    std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(unit, Lyx::GetDefaultUnitFactory());
    std::lock_guard<std::recursive_mutex> hold(lock_);
    slot = std::move(copy);
  }

  // Under notify_lock_: each listener whose flags have `flag`, while it is still listening.
  template <typename Call>
  void Notify(uint32_t flag, const Call& call) {
    const std::map<uint64_t, Listening> listening = listeners_;
    for (const auto& [token, entry] : listening) {
      if ((entry.flags & flag) == 0 || listeners_.count(token) == 0) continue;
      call(*entry.listener);
    }
  }

  const Vum::CommandActivityRequest request_;
  Runtime::ServiceProvider* const services_;
  const RecordMaker record_maker_;
  const std::unique_ptr<Lyx::Construction::Unit> nil_;
  Common::Guid id_;

  // Held while notices go out and listeners come and go; never taken under lock_.
  std::recursive_mutex notify_lock_;
  std::map<uint64_t, Listening> listeners_;
  uint64_t next_token_ = 1;

  mutable std::recursive_mutex lock_;
  mutable std::condition_variable_any done_signal_;
  std::vector<Vum::CancelHandler*> handlers_;
  bool cancelled_ = false;
  Common::String user_;
  int cancel_requests_ = 0;
  bool done_ = false;
  Common::Error completion_;
  std::unique_ptr<Lyx::Construction::Unit> completion_unit_;
  std::unique_ptr<Lyx::Construction::Unit> result_;
  std::unique_ptr<Lyx::Construction::Unit> progress_;
  std::unique_ptr<Lyx::Construction::Unit> bottleneck_;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> details_;
};

namespace Detail {

// The job of one listening; cancelling it ends the listening.
class FacadeListenJob final : public Async::Job {
 public:
  FacadeListenJob(std::weak_ptr<FacadeChild> child, uint64_t token) : child_(std::move(child)), token_(token) {}
  uint64_t GetId() const override { return token_; }
  void Cancel() override {
    if (std::shared_ptr<FacadeChild> child = child_.lock()) child->Unlisten(token_);
  }
  Async::WorkDescription Describe() const override {
    return Async::WorkDescription(u"stand-in facade listening", COMMON_ERROR_LOCATION());
  }

 private:
  std::weak_ptr<FacadeChild> child_;
  uint64_t token_;
};

class FacadeClient final : public Runtime::ActivityClient {
 public:
  explicit FacadeClient(std::shared_ptr<FacadeChild> child) : child_(std::move(child)) {}
  const Lyx::View::Unit& GetResult() override { return child_->Result(); }
  void Cancel() override { child_->Cancel(FacadeChild::kCancelUser); }
  Common::Guid GetActivityId() override { return child_->GetActivityId(); }
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener> listener,
                                               uint32_t flags) override {
    return child_->Listen(std::move(listener), flags);
  }

 private:
  std::shared_ptr<FacadeChild> child_;
};

}  // namespace Detail

inline std::shared_ptr<Runtime::AsyncHandle> FacadeChild::Listen(std::shared_ptr<Runtime::ActivityListener> listener,
                                                                 uint32_t flags) {
  std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
  if (record_maker_) record_maker_(*listener, id_);
  bool done = false;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    done = done_;
  }
  if (done) {
    // Nothing changes any more; the units are read without lock_.
    if ((flags & Runtime::kListenProgress) != 0 && progress_ != nullptr) listener->OnProgress(id_, *progress_);
    if ((flags & Runtime::kListenState) != 0) {
      if (bottleneck_ != nullptr) listener->OnBottleneck(id_, *bottleneck_);
      if (result_ != nullptr) listener->OnResult(id_, *result_);
      listener->OnCompletionResult(id_, *completion_unit_);
      listener->OnCompleted(id_);
    }
    return nullptr;
  }
  const uint64_t token = next_token_++;
  listeners_[token] = Listening{std::move(listener), flags};
  // The child owns no share of itself; the job reaches it while it lives.
  return std::make_shared<Runtime::AsyncHandle>(
      std::make_shared<Detail::FacadeListenJob>(weak_from_this(), token));
}

class FacadeStandin final : public Runtime::Facade {
 public:
  // Both borrowed; `services` is what the children's contexts give out (may be null).
  FacadeStandin(const CommandFactoriesStandin& factories, Runtime::ServiceProvider* services)
      : factories_(&factories), services_(services) {}
  // Waits for every child's run to end.
  ~FacadeStandin() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> hold(lock_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }

  void SetRecordMaker(FacadeChild::RecordMaker maker) {
    std::lock_guard<std::mutex> hold(lock_);
    record_maker_ = std::move(maker);
  }
  // The requests started so far, oldest first, refused ones included.
  std::vector<Vum::CommandActivityRequest> Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  // The children started so far, oldest first.
  std::vector<std::shared_ptr<FacadeChild>> Children() const {
    std::lock_guard<std::mutex> hold(lock_);
    return children_;
  }

  // Throws an error of our own for an unknown command, and the factory's failure.
  std::unique_ptr<Runtime::ActivityClient> StartActivity(const Vum::CommandActivityRequest& request) override {
    FacadeChild::RecordMaker maker;
    {
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(request);
      maker = record_maker_;
    }
    const std::shared_ptr<Vum::CommandFactory> factory = factories_->Find(request.CommandId);
    if (factory == nullptr) {
      throw Common::Error(0xE0000004u, u"The stand-in facade has no factory for the command.", COMMON_ERROR_LOCATION());
    }
    std::unique_ptr<Vum::Command> command;
    const Common::Error created =
        request.Argument ? factory->CreateCommand(*request.Argument, command)
                         : factory->CreateCommand(*Lyx::GetDefaultUnitFactory().CreateNil(), command);
    if (created.IsFailure()) throw created;
    auto child = std::make_shared<FacadeChild>(request, services_, std::move(maker));
    std::lock_guard<std::mutex> hold(lock_);
    children_.push_back(child);
    threads_.emplace_back([child, command = std::move(command)]() mutable { child->Run(std::move(command)); });
    return std::make_unique<Detail::FacadeClient>(child);
  }

 private:
  const CommandFactoriesStandin* factories_;
  Runtime::ServiceProvider* services_;
  mutable std::mutex lock_;
  FacadeChild::RecordMaker record_maker_;
  std::vector<Vum::CommandActivityRequest> requests_;
  std::vector<std::shared_ptr<FacadeChild>> children_;
  std::vector<std::thread> threads_;
};

}  // namespace PlatformStandin
