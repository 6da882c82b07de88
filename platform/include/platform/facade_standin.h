// A stand-in for the host's facade (service 382), for tests and the host program: it records
// each start request and runs the command the request names, made by the host's factories, on
// a thread of its own in a child context. The child's client reports the child's result,
// cancels its context and passes its notices to listeners. A child's Escalate blocks until it
// is answered (a solution message or a test's call) or the child is cancelled; given a post
// office stand-in, the facade stores each child's activity object there and changes its "State"
// and "EscalatedIssue" as the child escalates and is answered. Not part of what a real host gives
// the module. Built into the program that includes it (it copies units and error values); any
// thread.
//
//   PlatformStandin::FacadeStandin facade(factories, &services);
//   facade_component.Offer<Runtime::Facade>(&facade);
//   auto client = Vum::StartCommandActivity(command, step_id, argument, nullptr);
//   client->GetResult();  // waits for the child's end; throws its failure
//
//   facade.SetPostOffice(&post_office, [](const auto& before, const auto& after) { return Diff(before, after); });
//   facade.Connect(messages);  // solution and cancel messages reach the addressed child
#pragma once
#include <chrono>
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
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/vum/command/command.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/feature_registry_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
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
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  // The change that turns the stored object `before` into `after`, as the post office's merger
  // takes it.
  using DiffMaker = std::function<UnitPointer(const Lyx::View::Unit& before, const Lyx::View::Unit& after)>;
  // What Escalate returns once the facade closes.
  static constexpr uint32_t kClosingCode = 0xE000000Bu;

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

  // The first call cancels the pushed handlers, newest first, naming `user`, and ends a pending
  // Escalate; later calls only count. A handler pushed after it is cancelled inside its push.
  void Cancel(const Common::String& user) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++cancel_requests_;
    if (cancelled_) return;
    cancelled_ = true;
    user_ = user;
    escalation_signal_.notify_all();
    for (size_t i = handlers_.size(); i > 0; --i) {
      if (i > handlers_.size()) continue;
      (void)handlers_[i - 1]->Cancel(Common::Error());
    }
  }

  // Before the run: stores the activity object (trait "Is" = "Vum::History::Plain::Activity";
  // "ID", "State" 1, "EscalatedIssue" []) in `post_office` (borrowed; it must outlive the
  // child's run). Its later changes are made by `diff_maker`, or are the whole new object when
  // it is empty.
  void StoreObject(PostOfficeStandin* post_office, DiffMaker diff_maker) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    post_office_ = post_office;
    diff_maker_ = std::move(diff_maker);
    object_ = MakeObject();
    object_key_ = post_office_->Put(object_);
  }
  // The post office key of the stored object; 0 when none is stored.
  uint64_t ObjectKey() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return object_key_;
  }
  // The "State" the child's object has (1 running, 2 escalated), stored or not.
  uint32_t State() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return state_;
  }
  // Changes the stored "State" alone, as another party would; a pending Escalate goes on.
  void SetState(uint32_t state) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    state_ = state;
    ChangeObject();
  }
  // Copies of the issues escalated so far, oldest first.
  std::vector<UnitPointer> EscalatedIssues() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return issues_;
  }
  // True once `count` escalations have begun, false after `timeout`.
  bool WaitForEscalation(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    return escalation_signal_.wait_for(hold, timeout, [&] { return issues_.size() >= count; });
  }
  bool IsEscalationPending() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return escalation_pending_;
  }
  // Ends the pending Escalate with {Kind 0, `solution`} and sets "State" 1 before it returns;
  // false, and nothing done, when no Escalate is pending or it has an answer already.
  bool AnswerEscalation(UnitPointer solution) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!escalation_pending_ || answered_) return false;
    answered_ = true;
    solution_ = std::move(solution);
    state_ = 1;
    ChangeObject();
    escalation_signal_.notify_all();
    return true;
  }
  // From now on Escalate returns kClosingCode at once, a pending one too.
  void Close() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    closing_ = true;
    escalation_signal_.notify_all();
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
  // One at a time (the child's thread). Keeps a copy of the issue, sets "State" 2 with the issue
  // added to "EscalatedIssue", tells escalation listeners, then blocks: an answer returns success
  // with {Kind 0, its solution}; a cancel of the child (also one before the call) returns success
  // with {Kind 1, no solution} and sets "State" 1; closing returns kClosingCode.
  Common::Error Escalate(const Lyx::View::Unit& issue, Vum::EscalationDecision& decision) override {
    const UnitPointer copy = Lyx::Util::Copy(issue, Lyx::GetDefaultUnitFactory());
    {
      std::lock_guard<std::recursive_mutex> notifying(notify_lock_);
      {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (closing_) return ClosingError();
        if (cancelled_) {
          decision = Vum::EscalationDecision{};
          return Common::Error();
        }
        issues_.push_back(copy);
        escalation_pending_ = true;
        answered_ = false;
        solution_ = nullptr;
        state_ = 2;
        ChangeObject();
        escalation_signal_.notify_all();
      }
      Notify(Runtime::kListenEscalation,
             [&](Runtime::ActivityListener& listener) { listener.OnEscalation(id_, *copy); });
    }
    std::unique_lock<std::recursive_mutex> hold(lock_);
    escalation_signal_.wait(hold, [this] { return answered_ || cancelled_ || closing_; });
    escalation_pending_ = false;
    if (answered_) {
      decision = Vum::EscalationDecision{Vum::kDecisionSolve, std::move(solution_)};
      solution_ = nullptr;
      return Common::Error();
    }
    if (closing_) return ClosingError();
    state_ = 1;
    ChangeObject();
    decision = Vum::EscalationDecision{};
    return Common::Error();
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
  std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() override { return nullptr; }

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

  static Common::Error ClosingError() {
    return Common::Error(kClosingCode, u"The stand-in facade is closing.", COMMON_ERROR_LOCATION());
  }

  // Under lock_.
  UnitPointer MakeObject() const {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    std::unique_ptr<Lyx::Construction::Unit> object = factory.CreateComposite();
    Lyx::Util::AddTrait(*object, "Is", factory.CreateString(u"Vum::History::Plain::Activity"), factory);
    Lyx::Util::AddProperty(*object, "ID", factory.CreateGuid(id_), factory);
    Lyx::Util::AddProperty(*object, "State", factory.CreateDWord(state_), factory);
    std::unique_ptr<Lyx::Construction::Unit> issues = factory.CreateArray();
    for (const UnitPointer& issue : issues_) Lyx::AppendArrayElement(*issues, Lyx::Util::Copy(*issue, factory));
    Lyx::Util::AddProperty(*object, "EscalatedIssue", std::move(issues), factory);
    return object;
  }
  // Under lock_: sends the change from the stored object to the current one.
  void ChangeObject() {
    if (post_office_ == nullptr) return;
    UnitPointer after = MakeObject();
    UnitPointer change = diff_maker_ ? diff_maker_(*object_, *after) : after;
    object_ = std::move(after);
    post_office_->Change(object_key_, std::move(change));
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

  mutable std::condition_variable_any escalation_signal_;
  std::vector<UnitPointer> issues_;
  bool escalation_pending_ = false;
  bool answered_ = false;
  bool closing_ = false;
  UnitPointer solution_;
  uint32_t state_ = 1;
  PostOfficeStandin* post_office_ = nullptr;
  DiffMaker diff_maker_;
  UnitPointer object_;
  uint64_t object_key_ = 0;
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
  if ((flags & Runtime::kListenEscalation) != 0) {
    FacadeChild::UnitPointer pending;
    {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      if (escalation_pending_ && !answered_) pending = issues_.back();
    }
    if (pending != nullptr) listener->OnEscalation(id_, *pending);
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
  // Closes every child (ending its pending Escalate), then waits for every child's run to end.
  ~FacadeStandin() override {
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<FacadeChild>> children;
    {
      std::lock_guard<std::mutex> hold(lock_);
      threads.swap(threads_);
      children = children_;
    }
    for (const std::shared_ptr<FacadeChild>& child : children) child->Close();
    for (std::thread& thread : threads) thread.join();
  }

  // Children started from now on store their activity objects in `post_office` (borrowed; it
  // must outlive the facade); null stores none.
  void SetPostOffice(PostOfficeStandin* post_office, FacadeChild::DiffMaker diff_maker) {
    std::lock_guard<std::mutex> hold(lock_);
    post_office_ = post_office;
    diff_maker_ = std::move(diff_maker);
  }
  // Hands `message` to the child it addresses: kind 0 answers its Escalate with the payload,
  // kind 1 cancels it as a client Cancel does. False when no child has that id.
  bool Deliver(const Vum::ControlMessage& message) {
    std::shared_ptr<FacadeChild> child;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (const std::shared_ptr<FacadeChild>& candidate : children_) {
        if (candidate->GetActivityId() == message.ActivityId) child = candidate;
      }
    }
    if (child == nullptr) return false;
    if (message.Kind == Vum::kControlSolution) (void)child->AnswerEscalation(message.Payload);
    if (message.Kind == Vum::kControlCancel) child->Cancel(FacadeChild::kCancelUser);
    return true;
  }
  // Routes the processor's solution and cancel messages through Deliver; the facade must
  // outlive the processor's use.
  void Connect(MessageProcessorStandin& messages) {
    messages.SetSolutionHook([this](const Vum::ControlMessage& message) { (void)Deliver(message); });
    messages.SetCancelHook([this](const Vum::ControlMessage& message) { (void)Deliver(message); });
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
    PostOfficeStandin* post_office = nullptr;
    FacadeChild::DiffMaker diff_maker;
    {
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(request);
      maker = record_maker_;
      post_office = post_office_;
      diff_maker = diff_maker_;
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
    if (post_office != nullptr) child->StoreObject(post_office, std::move(diff_maker));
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
  PostOfficeStandin* post_office_ = nullptr;
  FacadeChild::DiffMaker diff_maker_;
  std::vector<Vum::CommandActivityRequest> requests_;
  std::vector<std::shared_ptr<FacadeChild>> children_;
  std::vector<std::thread> threads_;
};

}  // namespace PlatformStandin
