// A stand-in for the host's object store, for tests: one store behind the post office (272)
// and the object registry (273). Tests put, change and remove objects from any thread, and
// the module registers, updates and deletes by pattern through the registry; reports and
// subscriptions select objects with a matcher the test installs, or by key; subscriptions
// queue their news and hand them to one read at a time. Work runs on the stand-in's own
// thread, or inside each call in the inline mode. Requests can be made to fail or held; each
// operation is counted. Not part of what a real host gives the module. Built into the program
// that includes it; any thread.
//
//   PlatformStandin::PostOfficeStandin store;
//   store.SetMatcher([](const auto& object, const auto& pattern) { return Lyx::MatchUnit(object, pattern); });
//   uint64_t id = store.Put(std::move(activity));
//   store.Change(id, std::move(diff));  // news "changed" with the diff, or "created"/"deleted"
//
// Objects are indexed by their key: the first unit, level by level from the object, with a
// trait "PrimaryKey" (a nil value makes that unit the key, another value is the key). Keys are
// equal when their values are, traits of the key unit itself aside. Views and options:
// - a key pattern (the traits "ObjectID" and "PrimaryKey" on the pattern) selects the objects
//   whose key equals it, without the matcher; any other pattern goes to the matcher (none, or
//   no matcher: every object);
// - "SortingOptions": each key's path of first properties leads to a leaf; its value orders
//   the objects, ascending when the leaf carries "Ascending ", descending otherwise; ties keep
//   store order, an object without the field comes first;
// - "LimitOptions": at most that many objects;
// - "Counter": the report is one object, a copy of "CounterObjectTemplate" with "CounterValue"
//   = the number of objects selected before the limit, or the objects SetCounterAnswer scripts;
// - "FullObjectNotifications" = true: a changed object's news carry the whole new object as
//   the change.
// News of a changed or deleted object carry its key unit as the object (the whole object when
// it has no key); news of a created one the whole object.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/work_description.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/level_walk.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "platform/post_office.h"

namespace PlatformStandin {

// Codes of the store's own refusals.
inline constexpr uint32_t kStoredKeyCode = 0x0fff0101;       // Register of an object whose key is stored
inline constexpr uint32_t kNoKeyCode = 0x0fff0102;           // Register of an object without a key
inline constexpr uint32_t kUnknownKeyCode = 0x0fff0103;      // Update of a key no object has
inline constexpr uint32_t kRefusedOperationCode = 0x0fff0104;  // a write operation other than a delete by pattern

class PostOfficeStandin final : public Zud::PostOffice, public Zud::ObjectRegistry {
 public:
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  // True when `object` is one the pattern selects; may throw Common::Error.
  using Matcher = std::function<bool(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern)>;
  // The object after `change` (in the diff form) is applied; may throw Common::Error.
  using Merger = std::function<UnitPointer(const Lyx::View::Unit& object, const Lyx::View::Unit& change)>;

  enum class RequestKind { kSubscribe, kReport, kReadNews, kRegister, kUpdate };

  PostOfficeStandin() : state_(std::make_shared<State>()) {
    state_->worker = std::thread([state = state_] { state->Work(); });
  }
  // Runs what is queued (held work included), then stops the thread. Reads still waiting are
  // never told.
  ~PostOfficeStandin() override {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->stopping = true;
      state_->WakeWorker();
    }
    state_->worker.join();
  }
  PostOfficeStandin(const PostOfficeStandin&) = delete;
  PostOfficeStandin& operator=(const PostOfficeStandin&) = delete;

  // Without a matcher a view selects every object; a view without a pattern always does. A
  // matcher that throws fails the report, or hands its error to the subscription's read in
  // place of news of that object.
  void SetMatcher(Matcher matcher) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->matcher = std::move(matcher);
  }
  // Without a merger a change leaves the stored object as it was (its news still carry it).
  // A merger that throws leaves the object as it was, sends no news and fails the update (or
  // is kept for FailedChanges).
  void SetMerger(Merger merger) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->merger = std::move(merger);
  }
  // Inline: every request and store change is done inside the call that makes it (a request
  // then returns an empty job unless it waits for news, or is made from inside a callback).
  // Off: on the stand-in's thread.
  void SetInline(bool on) {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->inline_mode = on;
      state_->WakeWorker();
    }
    state_->DrainInline();
  }
  // While held, queued work (requests, store changes, completions) waits for ReleaseRequests.
  void HoldRequests() {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->held = true;
  }
  void ReleaseRequests() {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->held = false;
      state_->WakeWorker();
    }
    state_->DrainInline();
  }

  // Stores `object` under a new id (returned) and queues "created" for every subscription
  // whose view selects it. The unit must not change afterwards. Two objects may share a key.
  uint64_t Put(UnitPointer object) {
    uint64_t id = 0;
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      id = ++state_->last_id;
      state_->Post([state = state_, id, object = std::move(object)] {
        std::lock_guard<std::mutex> hold(state->mutex);
        state->Store(id, object);
      });
    }
    state_->DrainInline();
    return id;
  }
  // Applies `change` to the object `id` with the merger. Each subscription gets news by
  // whether its view selected the object before and selects it after: "changed" (both),
  // "created" (after only) or "deleted" (before only). Nothing for an unknown id. A failed
  // merge goes to FailedChanges.
  void Change(uint64_t id, UnitPointer change) {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->Post([state = state_, id, change = std::move(change)] {
        std::lock_guard<std::mutex> hold(state->mutex);
        Common::Error failure = state->Modify(id, change);
        if (failure.IsFailure()) state->failed_changes.push_back({std::move(failure)});
      });
    }
    state_->DrainInline();
  }
  // Removes the object; "deleted" for every subscription whose view held it.
  void Remove(uint64_t id) {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->Post([state = state_, id] {
        std::lock_guard<std::mutex> hold(state->mutex);
        state->Erase(id);
      });
    }
    state_->DrainInline();
  }

  // The next request of that kind completes with `error` and does nothing else.
  void FailNextSubscribe(Common::Error error) { FailNext(RequestKind::kSubscribe, std::move(error)); }
  void FailNextReport(Common::Error error) { FailNext(RequestKind::kReport, std::move(error)); }
  void FailNextReadNews(Common::Error error) { FailNext(RequestKind::kReadNews, std::move(error)); }
  void FailNextRegister(Common::Error error) { FailNext(RequestKind::kRegister, std::move(error)); }
  void FailNextUpdate(Common::Error error) { FailNext(RequestKind::kUpdate, std::move(error)); }
  void FailNext(RequestKind kind, Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->next_failures[Index(kind)].push_back(State::Failure{std::move(error)});
  }
  // The `n`-th request of that kind over the stand-in's life (1 is the first) completes with
  // `error` and does nothing else.
  void FailNth(RequestKind kind, size_t n, Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->nth_failures[{Index(kind), n}] = std::move(error);
  }
  // What a counting report delivers from now on: one copy of the counter template for each
  // entry, with that "CounterValue", or without one for an empty entry. Null goes back to the
  // one counted object.
  void SetCounterAnswer(std::optional<std::vector<std::optional<unsigned int>>> values) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->counter_answer = std::move(values);
  }

  // What a request cancelled before it was served reports (by default 0xF90002), and a read
  // on a subscription that has ended.
  void SetCancelError(Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->cancel_error = std::move(error);
  }

  // Calls so far of each operation, failed and cancelled ones included.
  size_t SubscribeCount() const { return Count(RequestKind::kSubscribe); }
  size_t ReportCount() const { return Count(RequestKind::kReport); }
  size_t ReadNewsCount() const { return Count(RequestKind::kReadNews); }
  size_t RegisterCount() const { return Count(RequestKind::kRegister); }
  size_t UpdateCount() const { return Count(RequestKind::kUpdate); }
  size_t Count(RequestKind kind) const { return Read([&] { return state_->counts[Index(kind)]; }); }
  // Subscriptions whose handle is alive, and reads waiting for news.
  size_t LiveSubscriptions() const { return Read([this] { return state_->subscriptions.size(); }); }
  size_t WaitingReads() const {
    return Read([this] {
      size_t waiting = 0;
      for (const auto& [id, subscription] : state_->subscriptions) waiting += subscription.reads.size();
      return waiting;
    });
  }
  // The stored objects in store order.
  std::vector<UnitPointer> Objects() const {
    return Read([this] {
      std::vector<UnitPointer> objects;
      for (const auto& [id, stored] : state_->objects) objects.push_back(stored.object);
      return objects;
    });
  }
  // The entry points and views of the subscribes and of the reports, oldest first.
  std::vector<Core::EntryPoint> SubscribeEntries() const { return Read([this] { return state_->entries; }); }
  std::vector<Zud::ViewSpec> SubscribeViews() const { return Read([this] { return state_->views; }); }
  std::vector<Core::EntryPoint> ReportEntries() const { return Read([this] { return state_->report_entries; }); }
  std::vector<Zud::ViewSpec> ReportViews() const { return Read([this] { return state_->report_views; }); }
  // The key and the change of every update, oldest first, as copies.
  std::vector<std::pair<UnitPointer, UnitPointer>> Updates() const { return Read([this] { return state_->updates; }); }
  // Every registered object or operation, oldest first, as copies; failed ones included.
  std::vector<UnitPointer> Registered() const { return Read([this] { return state_->registered; }); }
  // A merger's failure of Change. (Held in a record: Common::Error is polymorphic without a
  // virtual destructor, so containers do not destroy it directly.)
  struct FailedChange {
    Common::Error error;
  };
  // The merger's failures of Change, oldest first.
  std::vector<FailedChange> FailedChanges() const { return Read([this] { return state_->failed_changes; }); }

  // True once `count` reads wait for news, false if that has not happened within `timeout`.
  bool WaitForWaitingReads(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (WaitingReads() < count) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Wake-ups sent to the stand-in's thread so far: for work queued for it, a change of mode, a
  // release and the stop.
  size_t WorkerWakeups() const { return Read([this] { return state_->worker_wakeups; }); }
  // Returns once nothing is queued and nothing runs; not while requests are held.
  void WaitIdle() const {
    std::unique_lock<std::mutex> hold(state_->mutex);
    state_->idle.wait(hold, [this] { return state_->tasks.empty() && !state_->busy; });
  }

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& entry, const Zud::ViewSpec& view,
                                        std::shared_ptr<Zud::ReportReader> reader,
                                        std::unique_ptr<Zud::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->entries.push_back(entry);
      state_->views.push_back(view);
      request = state_->Begin(RequestKind::kSubscribe, &handler);
      if (!request->finished) {
        state_->Post([state = state_, request, view, reader = std::move(reader), &slot] {
          state->Deliver(request, view, *reader, &slot);
        });
      }
    }
    return state_->Answer(request);
  }

  std::shared_ptr<Async::Job> Report(const Core::EntryPoint& entry, const Zud::ViewSpec& view,
                                     std::shared_ptr<Zud::ReportReader> reader,
                                     Async::ActionHandler& handler) override {
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->report_entries.push_back(entry);
      state_->report_views.push_back(view);
      request = state_->Begin(RequestKind::kReport, &handler);
      if (!request->finished) {
        state_->Post([state = state_, request, view, reader = std::move(reader)] {
          state->Deliver(request, view, *reader, nullptr);
        });
      }
    }
    return state_->Answer(request);
  }

  // A copy of a new object is stored ("created" news); an object whose key is stored gives
  // kStoredKeyCode, one without a key kNoKeyCode. A delete-by-pattern operation removes what
  // its "Pattern" selects, at most its "Options"' "LimitOptions", at once; other write
  // operations give kRefusedOperationCode.
  std::shared_ptr<Async::Job> Register(const Lyx::View::Unit& object, Async::ActionHandler& handler) override {
    UnitPointer copy(Lyx::Util::Copy(object, Lyx::GetDefaultUnitFactory()));
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->registered.push_back(copy);
      request = state_->Begin(RequestKind::kRegister, &handler);
      if (!request->finished) {
        state_->Post([state = state_, request, copy] { state->Complete(request, [&] { return state->Enter(copy); }); });
      }
    }
    return state_->Answer(request);
  }
  void Reserved() override {}
  // Merges the change into each object with that key, in store order; none gives
  // kUnknownKeyCode. A merge that fails changes none of them and is the update's result.
  std::shared_ptr<Async::Job> Update(const Lyx::View::Unit& key, const Lyx::View::Unit& change,
                                     Async::ActionHandler& handler) override {
    std::shared_ptr<Lyx::ByteArray> key_bytes = std::make_shared<Lyx::ByteArray>(KeyBytes(key));
    UnitPointer change_copy(Lyx::Util::Copy(change, Lyx::GetDefaultUnitFactory()));
    UnitPointer key_copy(Lyx::Util::Copy(key, Lyx::GetDefaultUnitFactory()));
    std::shared_ptr<Request> request;
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->updates.emplace_back(key_copy, change_copy);
      request = state_->Begin(RequestKind::kUpdate, &handler);
      if (!request->finished) {
        state_->Post([state = state_, request, key_bytes, change_copy] {
          state->Complete(request, [&] { return state->UpdateByKey(*key_bytes, change_copy); });
        });
      }
    }
    return state_->Answer(request);
  }

 private:
  struct State;
  static constexpr size_t kKinds = 5;
  static size_t Index(RequestKind kind) {
    switch (kind) {
      case RequestKind::kSubscribe: return 0;
      case RequestKind::kReport: return 1;
      case RequestKind::kReadNews: return 2;
      case RequestKind::kRegister: return 3;
      case RequestKind::kUpdate: return 4;
    }
    return 0;
  }

  // kFailed: the matcher failed on an object; the read that meets it ends with `error`.
  enum class NewsKind { kCreated, kChanged, kDeleted, kFailed };
  struct News {
    NewsKind kind;
    UnitPointer object;
    UnitPointer change;
    Common::Error error{};
  };

  // One request and its job; `finished` (under the state's mutex) is set once, by whoever
  // takes the request to complete it.
  class Request final : public Async::Job, public std::enable_shared_from_this<Request> {
   public:
    Request(std::shared_ptr<State> state, Async::ActionHandler* handler)
        : state_(std::move(state)), handler_(handler), id_(++NextId()) {}
    uint64_t GetId() const override { return id_; }
    Async::WorkDescription Describe() const override {
      return Async::WorkDescription(u"Post office request", COMMON_ERROR_LOCATION());
    }
    void Cancel() override {
      state_->Cancel(this);
      state_->DrainInline();
    }

    Async::ActionHandler* GetHandler() const { return handler_; }
    bool finished = false;
    // For reads.
    uint64_t subscription = 0;
    Zud::SubscriptionReader* reader = nullptr;

   private:
    static std::atomic<uint64_t>& NextId() {
      static std::atomic<uint64_t> next{0};
      return next;
    }
    std::shared_ptr<State> state_;
    Async::ActionHandler* handler_;
    const uint64_t id_;
  };

  struct SubscriptionState {
    Zud::ViewSpec view;
    bool full_objects = false;
    std::set<uint64_t> in_view;
    std::deque<News> news;
    std::deque<std::shared_ptr<Request>> reads;
  };

  struct Stored {
    UnitPointer object;
    UnitPointer key;  // into `object`; null without a key
    Lyx::ByteArray key_bytes;  // what the index has; empty when not indexed
  };

  class Handle final : public Zud::Subscription {
   public:
    Handle(std::shared_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    ~Handle() override {
      state_->End(id_);
      state_->DrainInline();
    }
    std::shared_ptr<Async::Job> ReadNews(Zud::SubscriptionReader& reader, Async::ActionHandler& handler) override {
      std::shared_ptr<Request> request = state_->ReadNews(id_, reader, handler);
      return state_->Answer(request);
    }

   private:
    std::shared_ptr<State> state_;
    uint64_t id_;
  };

  static Common::Error MakeCancelError() {
    return Common::Error(Async::kCancelledCode, u"The request was cancelled", COMMON_ERROR_LOCATION());
  }

  // Unit helpers over the view interfaces.
  struct CompositeOf {
    void Visit(const Lyx::View::CompositeValue& value) { composite = &value; }
    template <typename V>
    void Visit(const V&) {}
    const Lyx::View::CompositeValue* composite = nullptr;
  };
  struct ArrayOf {
    void Visit(const Lyx::View::ArrayValue& value) { array = &value; }
    template <typename V>
    void Visit(const V&) {}
    const Lyx::View::ArrayValue* array = nullptr;
  };
  template <typename T>
  struct ScalarOf {
    void Visit(const Lyx::View::ScalarValue<T>& value) { found = value.Get(); }
    template <typename V>
    void Visit(const V&) {}
    std::optional<T> found;
  };
  template <typename Reader>
  static Reader Look(const Lyx::View::Unit& unit) {
    Reader reader;
    Lyx::View::Detail::UnitVisitorAdaptor<Reader> adaptor(reader);
    unit.Accept(adaptor);
    return reader;
  }
  // The value of the property `name`, or null (also for a unit that is not a composite).
  static const Lyx::View::Unit* Member(const Lyx::View::Unit* unit, const Lyx::StaticName& name) {
    if (unit == nullptr || Look<CompositeOf>(*unit).composite == nullptr) return nullptr;
    const Lyx::View::Property* property = Lyx::Util::FindProperty(*unit, name);
    return property == nullptr ? nullptr : &property->GetValue();
  }
  static const Lyx::View::Property* FirstProperty(const Lyx::View::Unit& unit) {
    const Lyx::View::CompositeValue* composite = Look<CompositeOf>(unit).composite;
    if (composite == nullptr) return nullptr;
    struct First final : Lyx::ItemProcessor<const Lyx::View::Property> {
      bool Process(const Lyx::View::Property& property) override {
        found = &property;
        return true;
      }
      const Lyx::View::Property* found = nullptr;
    } first;
    composite->ForEach(first);
    return first.found;
  }
  // The first unit, level by level, with a "PrimaryKey" trait: its value when not nil, else the
  // unit itself; null when there is none.
  static const Lyx::View::Unit* FindKey(const Lyx::View::Unit& object) {
    struct Walk final : Lyx::ItemProcessor<const Lyx::View::Unit>, Lyx::ItemProcessor<const Lyx::View::Trait> {
      bool Process(const Lyx::View::Unit& unit) override {
        unit.GetTraits().ForEachNamed("PrimaryKey", *this);
        if (key != nullptr && Lyx::Util::GetValueTypeIndex(*key) == 0) key = &unit;
        return key != nullptr;
      }
      bool Process(const Lyx::View::Trait& trait) override {
        key = &trait.GetValue();
        return true;
      }
      const Lyx::View::Unit* key = nullptr;
    } walk;
    Lyx::EnumerateUnitsByLevel(walk, object);
    return walk.key;
  }
  // A key pattern as a write makes it: "ObjectID" and "PrimaryKey" on the pattern itself.
  static bool IsKeyPattern(const Lyx::View::Unit& pattern) {
    return Lyx::Util::HasTrait(pattern, "ObjectID") && Lyx::Util::HasTrait(pattern, "PrimaryKey");
  }
  // The byte form of the key's value, traits of the key unit itself aside.
  static Lyx::ByteArray KeyBytes(const Lyx::View::Unit& key) {
    Lyx::ByteArray bytes;
    const std::unique_ptr<Lyx::Construction::Unit> value = Lyx::Util::CopyValue(key, Lyx::GetDefaultUnitFactory());
    if (value) Lyx::Util::UnitToBinary(*value, bytes);
    return bytes;
  }

  struct State : std::enable_shared_from_this<State> {
    // Under `mutex`.
    void Post(std::function<void()> task) {
      tasks.push_back(std::move(task));
      // Inline, the calling thread runs the queue: the thread sleeps on.
      if (!inline_mode) WakeWorker();
    }
    // Under `mutex`.
    void WakeWorker() {
      ++worker_wakeups;
      wake.notify_all();
    }
    // Under `mutex`: a new request of `kind`, counted; finished at once with a failure switched
    // on for it.
    std::shared_ptr<Request> Begin(RequestKind kind, Async::ActionHandler* handler) {
      const size_t index = Index(kind);
      const size_t count = ++counts[index];
      auto request = std::make_shared<Request>(shared_from_this(), handler);
      const auto nth = nth_failures.find({index, count});
      if (nth != nth_failures.end()) {
        Common::Error error = nth->second;
        nth_failures.erase(nth);
        Finish(request, std::move(error));
      } else if (!next_failures[index].empty()) {
        Common::Error error = std::move(next_failures[index].front().error);
        next_failures[index].pop_front();
        Finish(request, std::move(error));
      }
      return request;
    }
    // Under `mutex`: marks the request finished and posts its completion.
    void Finish(const std::shared_ptr<Request>& request, Common::Error result) {
      request->finished = true;
      Post([request, result = std::move(result)] { request->GetHandler()->Completed(result); });
    }
    // Not under `mutex`: runs the work in the inline mode, then answers the caller: an empty
    // job for a request that is done.
    std::shared_ptr<Async::Job> Answer(const std::shared_ptr<Request>& request) {
      if (!DrainInline()) return request;
      std::lock_guard<std::mutex> hold(mutex);
      if (request->finished) return nullptr;
      return request;
    }
    // Runs the first queued task with `mutex` released meanwhile; `hold` holds it before and after.
    void RunFront(std::unique_lock<std::mutex>& hold) {
      std::function<void()> task = std::move(tasks.front());
      tasks.pop_front();
      busy = true;
      hold.unlock();
      task();
      task = nullptr;
      hold.lock();
      busy = false;
    }

    // Not under `mutex`: in the inline mode, runs queued work on the calling thread unless
    // another call up this or another thread's stack does so. True when it ran the queue empty.
    bool DrainInline() {
      std::unique_lock<std::mutex> hold(mutex);
      if (!inline_mode || draining) return false;
      draining = true;
      while (!tasks.empty() && !held && inline_mode) RunFront(hold);
      draining = false;
      idle.notify_all();
      return tasks.empty();
    }

    // Under `mutex`: whether the view selects the object; a matcher's failure goes to `failure`.
    bool Selects(const Zud::ViewSpec& view, const Stored& stored, Common::Error& failure) const {
      if (!view.pattern) return true;
      if (IsKeyPattern(*view.pattern)) return !stored.key_bytes.empty() && stored.key_bytes == KeyBytes(*view.pattern);
      if (!matcher) return true;
      try {
        return matcher(*stored.object, *view.pattern);
      } catch (const Common::Error& error) {
        failure = error;
        return false;
      }
    }
    // Under `mutex`: the ids the view selects, sorted and limited by its options; `matched`
    // gets the number before the limit. A throwing matcher throws.
    std::vector<uint64_t> Select(const Zud::ViewSpec& view, size_t* matched) const {
      std::vector<uint64_t> ids;
      if (view.pattern && IsKeyPattern(*view.pattern)) {
        const auto found = index.find(KeyBytes(*view.pattern));
        if (found != index.end()) ids.assign(found->second.begin(), found->second.end());
      } else {
        for (const auto& [id, stored] : objects) {
          if (!view.pattern || !matcher || matcher(*stored.object, *view.pattern)) ids.push_back(id);
        }
      }
      Sort(view.options.get(), ids);
      if (matched != nullptr) *matched = ids.size();
      if (const Lyx::View::Unit* limit = Member(view.options.get(), "LimitOptions")) {
        if (const auto value = Look<ScalarOf<unsigned int>>(*limit).found; value && ids.size() > *value) {
          ids.resize(*value);
        }
      }
      return ids;
    }
    // Under `mutex`.
    void Sort(const Lyx::View::Unit* options, std::vector<uint64_t>& ids) const {
      const Lyx::View::Unit* sorting = Member(options, "SortingOptions");
      const Lyx::View::ArrayValue* keys = sorting == nullptr ? nullptr : Look<ArrayOf>(*sorting).array;
      if (keys == nullptr) return;
      struct Collect final : Lyx::ItemProcessor<const Lyx::View::Unit> {
        bool Process(const Lyx::View::Unit& unit) override {
          units.push_back(&unit);
          return false;
        }
        std::vector<const Lyx::View::Unit*> units;
      } collect;
      keys->ForEach(collect);
      // Each key: its path of property names and whether it ascends.
      struct SortKey {
        std::vector<Lyx::StaticName> path;
        bool ascending = false;
      };
      std::vector<SortKey> sort_keys;
      for (const Lyx::View::Unit* key : collect.units) {
        SortKey sort_key;
        const Lyx::View::Unit* leaf = key;
        while (const Lyx::View::Property* first = FirstProperty(*leaf)) {
          sort_key.path.push_back(Lyx::StaticName::Owning(first->GetName().GetText()));
          leaf = &first->GetValue();
        }
        sort_key.ascending = Lyx::Util::HasTrait(*leaf, "Ascending ");
        sort_keys.push_back(std::move(sort_key));
      }
      auto field = [this](uint64_t id, const SortKey& key) {
        const Lyx::View::Unit* unit = objects.at(id).object.get();
        for (const Lyx::StaticName& name : key.path) unit = Member(unit, name);
        return unit;
      };
      std::stable_sort(ids.begin(), ids.end(), [&](uint64_t a, uint64_t b) {
        for (const SortKey& key : sort_keys) {
          const Lyx::View::Unit* left = field(a, key);
          const Lyx::View::Unit* right = field(b, key);
          int order = 0;
          if (left == nullptr || right == nullptr) {
            order = (left != nullptr) - (right != nullptr);
          } else {
            order = Lyx::Util::CompareValues(*left, *right);
          }
          if (!key.ascending) order = -order;
          if (order != 0) return order < 0;
        }
        return false;
      });
    }

    // On the working thread: reports what the view selects to `reader`; for a subscribe,
    // opens the subscription first and fills the slot after the report.
    void Deliver(const std::shared_ptr<Request>& request, const Zud::ViewSpec& view, Zud::ReportReader& reader,
                 std::unique_ptr<Zud::Subscription>* slot) {
      std::vector<UnitPointer> selected;
      uint64_t id = 0;
      {
        std::lock_guard<std::mutex> hold(mutex);
        if (request->finished) return;
        request->finished = true;
        std::vector<uint64_t> ids;
        size_t matched = 0;
        try {
          ids = Select(view, &matched);
        } catch (const Common::Error& error) {
          Post([request, error] { request->GetHandler()->Completed(error); });
          return;
        }
        SubscriptionState opened;
        opened.view = view;
        const Lyx::View::Unit* full = Member(view.options.get(), "FullObjectNotifications");
        opened.full_objects = full != nullptr && Look<ScalarOf<bool>>(*full).found.value_or(false);
        for (uint64_t selected_id : ids) {
          selected.push_back(objects.at(selected_id).object);
          opened.in_view.insert(selected_id);
        }
        if (const Lyx::View::Unit* counter = Member(view.options.get(), "Counter")) {
          selected.clear();
          const Lyx::View::Unit* counter_template = Member(counter, "CounterObjectTemplate");
          const auto& factory = Lyx::GetDefaultUnitFactory();
          const std::vector<std::optional<unsigned int>> values =
              counter_answer ? *counter_answer
                             : std::vector<std::optional<unsigned int>>{static_cast<unsigned int>(matched)};
          for (const std::optional<unsigned int>& value : values) {
            std::unique_ptr<Lyx::Construction::Unit> made =
                counter_template == nullptr ? factory.CreateComposite() : Lyx::Util::Copy(*counter_template, factory);
            if (value) Lyx::Util::AddProperty(*made, "CounterValue", factory.CreateDWord(*value), factory);
            selected.push_back(UnitPointer(std::move(made)));
          }
        }
        if (slot != nullptr) {
          id = ++last_subscription;
          subscriptions.emplace(id, std::move(opened));
        }
      }
      try {
        for (const UnitPointer& object : selected) reader.ReadObject(*object);
      } catch (const Common::Error& error) {
        if (slot != nullptr) End(id);
        request->GetHandler()->Completed(error);
        return;
      }
      if (slot != nullptr) *slot = std::make_unique<Handle>(shared_from_this(), id);
      request->GetHandler()->Completed(Common::Success);
    }

    // On the working thread: the result of `work` (run under `mutex`) completes the request.
    template <typename Work>
    void Complete(const std::shared_ptr<Request>& request, Work work) {
      Common::Error result;
      {
        std::lock_guard<std::mutex> hold(mutex);
        if (request->finished) return;
        request->finished = true;
        result = work();
      }
      request->GetHandler()->Completed(result);
    }

    // Under `mutex`: a registered object or operation.
    Common::Error Enter(const UnitPointer& object) {
      if (Lyx::Util::HasTraitWithValue(*object, "Is", u"Zud::Operation::DeleteByPattern")) {
        return DeleteByPattern(*object);
      }
      if (Lyx::Util::HasTraitWithValue(*object, "Is", u"Zud::Operation::Definition")) {
        return Common::Error(kRefusedOperationCode, u"The stand-in carries out deletes by pattern only",
                             COMMON_ERROR_LOCATION());
      }
      const Lyx::View::Unit* key = FindKey(*object);
      if (key == nullptr) return Common::Error(kNoKeyCode, u"The object has no key", COMMON_ERROR_LOCATION());
      if (index.count(KeyBytes(*key)) != 0) {
        return Common::Error(kStoredKeyCode, u"An object with this key is stored", COMMON_ERROR_LOCATION());
      }
      Store(++last_id, object);
      return Common::Success;
    }
    // Under `mutex`.
    Common::Error DeleteByPattern(const Lyx::View::Unit& operation) {
      const Lyx::View::Unit* pattern = Member(&operation, "Pattern");
      const Lyx::View::Unit* options = Member(&operation, "Options");
      const auto& factory = Lyx::GetDefaultUnitFactory();
      Zud::ViewSpec view;
      if (pattern != nullptr && !Lyx::Util::HasTrait(*pattern, "Nil")) {
        view.pattern = UnitPointer(Lyx::Util::Copy(*pattern, factory));
      }
      if (options != nullptr && Look<CompositeOf>(*options).composite != nullptr) {
        view.options = UnitPointer(Lyx::Util::Copy(*options, factory));
      }
      std::vector<uint64_t> ids;
      try {
        ids = Select(view, nullptr);
      } catch (const Common::Error& error) {
        return error;
      }
      for (uint64_t id : ids) Erase(id);
      return Common::Success;
    }
    // Under `mutex`: every object of the key merged first, then each put in place.
    Common::Error UpdateByKey(const Lyx::ByteArray& key_bytes, const UnitPointer& change) {
      const auto found = index.find(key_bytes);
      if (found == index.end() || found->second.empty()) {
        return Common::Error(kUnknownKeyCode, u"No object has this key", COMMON_ERROR_LOCATION());
      }
      std::vector<std::pair<uint64_t, UnitPointer>> merged;
      for (uint64_t id : found->second) {
        UnitPointer object;
        Common::Error failure = Merged(objects.at(id), change, object);
        if (failure.IsFailure()) return failure;
        merged.emplace_back(id, std::move(object));
      }
      for (auto& [id, object] : merged) Replace(id, std::move(object), change);
      return Common::Success;
    }

    std::shared_ptr<Request> ReadNews(uint64_t id, Zud::SubscriptionReader& reader, Async::ActionHandler& handler) {
      std::lock_guard<std::mutex> hold(mutex);
      std::shared_ptr<Request> request = Begin(RequestKind::kReadNews, &handler);
      request->subscription = id;
      request->reader = &reader;
      if (request->finished) return request;
      const auto found = subscriptions.find(id);
      if (found == subscriptions.end()) {
        Finish(request, cancel_error);
        return request;
      }
      found->second.reads.push_back(request);
      Serve(found->second);
      return request;
    }

    // Under `mutex`: hands the queued news to the oldest waiting read, up to and with the first
    // failure, which ends the read.
    void Serve(SubscriptionState& subscription) {
      if (subscription.news.empty() || subscription.reads.empty()) return;
      std::shared_ptr<Request> read = std::move(subscription.reads.front());
      subscription.reads.pop_front();
      read->finished = true;
      const auto failed = std::find_if(subscription.news.begin(), subscription.news.end(),
                                       [](const News& item) { return item.kind == NewsKind::kFailed; });
      const auto end = failed == subscription.news.end() ? failed : std::next(failed);
      std::deque<News> news(std::make_move_iterator(subscription.news.begin()), std::make_move_iterator(end));
      subscription.news.erase(subscription.news.begin(), end);
      Post([read, news = std::move(news)] {
        Common::Error result;
        try {
          for (const News& item : news) {
            switch (item.kind) {
              case NewsKind::kCreated:
                read->reader->ObjectCreated(*item.object);
                break;
              case NewsKind::kChanged:
                read->reader->ObjectChanged(*item.object, *item.change);
                break;
              case NewsKind::kDeleted:
                read->reader->ObjectDeleted(*item.object);
                break;
              case NewsKind::kFailed:
                result = item.error;
                break;
            }
          }
        } catch (const Common::Error& error) {
          result = error;
        }
        read->GetHandler()->Completed(result);
      });
    }

    // Any thread: a waiting read or a request not yet served ends with the cancel error.
    void Cancel(Request* target) {
      std::lock_guard<std::mutex> hold(mutex);
      if (target->finished) return;
      const auto found = subscriptions.find(target->subscription);
      if (target->reader != nullptr && found != subscriptions.end()) {
        auto& reads = found->second.reads;
        const auto read = std::find_if(reads.begin(), reads.end(), [target](const auto& r) { return r.get() == target; });
        if (read != reads.end()) {
          std::shared_ptr<Request> request = *read;
          reads.erase(read);
          Finish(request, cancel_error);
          return;
        }
      }
      target->finished = true;
      Post([keep = target->shared_from_this(), error = cancel_error] { keep->GetHandler()->Completed(error); });
    }

    // Any thread: the subscription ends; reads still waiting end with the cancel error.
    void End(uint64_t id) {
      std::lock_guard<std::mutex> hold(mutex);
      const auto found = subscriptions.find(id);
      if (found == subscriptions.end()) return;
      for (const auto& read : found->second.reads) Finish(read, cancel_error);
      subscriptions.erase(found);
    }

    // The store's changes, under `mutex`.
    static UnitPointer KeyOrObject(const Stored& stored) { return stored.key ? stored.key : stored.object; }
    void Store(uint64_t id, const UnitPointer& object) {
      Stored stored;
      stored.object = object;
      if (const Lyx::View::Unit* key = FindKey(*object)) {
        stored.key = UnitPointer(object, key);
        stored.key_bytes = KeyBytes(*key);
        index[stored.key_bytes].insert(id);
      }
      const Stored& placed = objects[id] = std::move(stored);
      for (auto& [subscription_id, subscription] : subscriptions) {
        Common::Error failure;
        const bool selected = Selects(subscription.view, placed, failure);
        if (failure.IsFailure()) {
          subscription.news.push_back({NewsKind::kFailed, nullptr, nullptr, std::move(failure)});
        } else if (selected) {
          subscription.in_view.insert(id);
          subscription.news.push_back({NewsKind::kCreated, object, nullptr});
        }
        Serve(subscription);
      }
    }
    // The object after `change` in `merged` (the object itself without a merger), or the
    // merger's failure.
    Common::Error Merged(const Stored& stored, const UnitPointer& change, UnitPointer& merged) const {
      merged = stored.object;
      if (!merger) return Common::Success;
      try {
        merged = merger(*stored.object, *change);
      } catch (const Common::Error& error) {
        return error;
      }
      return Common::Success;
    }
    // The object `id` merged with `change`, or the merger's failure with nothing changed.
    Common::Error Modify(uint64_t id, const UnitPointer& change) {
      const auto found = objects.find(id);
      if (found == objects.end()) return Common::Success;
      UnitPointer merged;
      Common::Error failure = Merged(found->second, change, merged);
      if (failure.IsFailure()) return failure;
      Replace(id, std::move(merged), change);
      return Common::Success;
    }
    // Puts `merged` in place of the object `id` and sends the news of `change`.
    void Replace(uint64_t id, UnitPointer merged, const UnitPointer& change) {
      Stored& stored = objects.at(id);
      if (merged != stored.object) {
        stored.object = std::move(merged);
        // The key stays where the index has it; its unit is the new object's.
        const Lyx::View::Unit* key = FindKey(*stored.object);
        stored.key = key == nullptr ? nullptr : UnitPointer(stored.object, key);
      }
      for (auto& [subscription_id, subscription] : subscriptions) {
        const bool before = subscription.in_view.count(id) != 0;
        Common::Error failure;
        const bool after = Selects(subscription.view, stored, failure);
        if (failure.IsFailure()) {
          subscription.news.push_back({NewsKind::kFailed, nullptr, nullptr, std::move(failure)});
          Serve(subscription);
          continue;
        }
        if (before && after) {
          subscription.news.push_back(
              {NewsKind::kChanged, KeyOrObject(stored), subscription.full_objects ? stored.object : change});
        }
        if (!before && after) {
          subscription.in_view.insert(id);
          subscription.news.push_back({NewsKind::kCreated, stored.object, nullptr});
        }
        if (before && !after) {
          subscription.in_view.erase(id);
          subscription.news.push_back({NewsKind::kDeleted, KeyOrObject(stored), nullptr});
        }
        Serve(subscription);
      }
    }
    void Erase(uint64_t id) {
      const auto found = objects.find(id);
      if (found == objects.end()) return;
      const Stored stored = found->second;
      objects.erase(found);
      if (!stored.key_bytes.empty()) {
        const auto keyed = index.find(stored.key_bytes);
        keyed->second.erase(id);
        if (keyed->second.empty()) index.erase(keyed);
      }
      for (auto& [subscription_id, subscription] : subscriptions) {
        if (subscription.in_view.erase(id) == 0) continue;
        subscription.news.push_back({NewsKind::kDeleted, KeyOrObject(stored), nullptr});
        Serve(subscription);
      }
    }

    void Work() {
      std::unique_lock<std::mutex> hold(mutex);
      for (;;) {
        wake.wait(hold, [this] { return stopping || (!tasks.empty() && !held && !inline_mode); });
        if (tasks.empty()) return;
        RunFront(hold);
        idle.notify_all();
      }
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    bool busy = false;
    bool inline_mode = false;
    bool draining = false;
    bool held = false;
    size_t worker_wakeups = 0;
    Matcher matcher;
    Merger merger;
    uint64_t last_id = 0;
    uint64_t last_subscription = 0;
    std::map<uint64_t, Stored> objects;
    std::map<Lyx::ByteArray, std::set<uint64_t>> index;
    std::map<uint64_t, SubscriptionState> subscriptions;
    // Held in a record: the error itself has no virtual destructor to be destroyed through.
    struct Failure {
      Common::Error error;
    };
    std::array<std::deque<Failure>, kKinds> next_failures;
    std::map<std::pair<size_t, size_t>, Common::Error> nth_failures;
    Common::Error cancel_error = MakeCancelError();
    std::array<size_t, kKinds> counts{};
    std::vector<Core::EntryPoint> entries;
    std::vector<Zud::ViewSpec> views;
    std::vector<Core::EntryPoint> report_entries;
    std::vector<Zud::ViewSpec> report_views;
    std::vector<std::pair<UnitPointer, UnitPointer>> updates;
    std::vector<UnitPointer> registered;
    std::vector<FailedChange> failed_changes;
    std::optional<std::vector<std::optional<unsigned int>>> counter_answer;
    std::thread worker;
  };

  template <typename F>
  std::invoke_result_t<F> Read(F read) const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return read();
  }

  std::shared_ptr<State> state_;
};

}  // namespace PlatformStandin
