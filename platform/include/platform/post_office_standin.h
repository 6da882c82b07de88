// A stand-in for the host's post office, for tests: a store of objects that tests put, change
// and remove from any thread; reports and subscriptions select them with a matcher the test
// installs; subscriptions queue their news and hand them to one read at a time. Readers and
// handlers are called on the stand-in's own thread, which also does all work on the stored
// units. Requests can be made to fail; each operation is counted. Not part of what a real host
// gives the module. Built into the program that includes it; any thread.
//
//   PlatformStandin::PostOfficeStandin post_office;
//   post_office.SetMatcher([](const auto& object, const auto& pattern) { return Lyx::MatchUnit(object, pattern); });
//   uint64_t key = post_office.Put(std::move(activity));
//   post_office.Change(key, std::move(diff));  // news "changed" with the diff, or "created"/"deleted"
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/work_description.h"
#include "platform/post_office.h"

namespace PlatformStandin {

class PostOfficeStandin final : public Zud::PostOffice {
 public:
  using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
  // True when `object` is one the pattern selects; may throw Common::Error.
  using Matcher = std::function<bool(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern)>;
  // The object after `change` (in the diff form) is applied; may throw Common::Error.
  using Merger = std::function<UnitPointer(const Lyx::View::Unit& object, const Lyx::View::Unit& change)>;

  PostOfficeStandin() : state_(std::make_shared<State>()) {
    state_->worker = std::thread([state = state_] { state->Work(); });
  }
  // Runs what is queued for the thread, then stops it. Reads still waiting are never told.
  ~PostOfficeStandin() override {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->worker.join();
  }
  PostOfficeStandin(const PostOfficeStandin&) = delete;
  PostOfficeStandin& operator=(const PostOfficeStandin&) = delete;

  // Without a matcher a view selects every object; a view without a pattern always does.
  void SetMatcher(Matcher matcher) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->matcher = std::move(matcher);
  }
  // Without a merger a change leaves the stored object as it was (its news still carry it).
  void SetMerger(Merger merger) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->merger = std::move(merger);
  }

  // Stores `object` under a new key (returned) and queues "created" for every subscription
  // whose view selects it. The unit must not change afterwards.
  uint64_t Put(UnitPointer object) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    const uint64_t key = ++state_->last_key;
    state_->Post([state = state_, key, object = std::move(object)] { state->Store(key, object); });
    return key;
  }
  // Applies `change` to the object under `key` with the merger. Each subscription gets news by
  // whether its view selected the object before and selects it after: "changed" with `change`
  // (both), "created" (after only) or "deleted" (before only). Nothing for an unknown key.
  void Change(uint64_t key, UnitPointer change) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->Post([state = state_, key, change = std::move(change)] { state->Modify(key, change); });
  }
  // Removes the object; "deleted" for every subscription whose view held it.
  void Remove(uint64_t key) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->Post([state = state_, key] { state->Erase(key); });
  }

  // The next request of that kind completes with `error` and does nothing else.
  void FailNextSubscribe(Common::Error error) { Push(state_->subscribe_failures, std::move(error)); }
  void FailNextReport(Common::Error error) { Push(state_->report_failures, std::move(error)); }
  void FailNextReadNews(Common::Error error) { Push(state_->read_failures, std::move(error)); }
  // What a request cancelled before it was served reports (by default 0xF90002), and a read
  // on a subscription that has ended.
  void SetCancelError(Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->cancel_error = std::move(error);
  }

  // Calls so far of each operation, failed and cancelled ones included.
  size_t SubscribeCount() const { return Read([this] { return state_->subscribe_count; }); }
  size_t ReportCount() const { return Read([this] { return state_->report_count; }); }
  size_t ReadNewsCount() const { return Read([this] { return state_->read_count; }); }
  // Subscriptions whose handle is alive, and reads waiting for news.
  size_t LiveSubscriptions() const { return Read([this] { return state_->subscriptions.size(); }); }
  size_t WaitingReads() const {
    return Read([this] {
      size_t waiting = 0;
      for (const auto& [id, subscription] : state_->subscriptions) waiting += subscription.reads.size();
      return waiting;
    });
  }
  // The entry points and views of the subscribes, oldest first.
  std::vector<Core::EntryPoint> SubscribeEntries() const { return Read([this] { return state_->entries; }); }
  std::vector<Zud::ViewSpec> SubscribeViews() const { return Read([this] { return state_->views; }); }

  // True once `count` reads wait for news, false if that has not happened within `timeout`.
  bool WaitForWaitingReads(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (WaitingReads() < count) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Returns once the stand-in's thread has nothing queued and runs nothing.
  void WaitIdle() const {
    std::unique_lock<std::mutex> hold(state_->mutex);
    state_->idle.wait(hold, [this] { return state_->tasks.empty() && !state_->busy; });
  }

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& entry, const Zud::ViewSpec& view,
                                        std::shared_ptr<Zud::ReportReader> reader,
                                        std::unique_ptr<Zud::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    std::lock_guard<std::mutex> hold(state_->mutex);
    ++state_->subscribe_count;
    state_->entries.push_back(entry);
    state_->views.push_back(view);
    auto request = std::make_shared<Request>(state_, &handler);
    if (state_->FailRequest(state_->subscribe_failures, request)) return request;
    state_->Post([state = state_, request, view, reader = std::move(reader), &slot] {
      state->Deliver(request, view, *reader, &slot);
    });
    return request;
  }

  std::shared_ptr<Async::Job> Report(const Core::EntryPoint& /*entry*/, const Zud::ViewSpec& view,
                                     std::shared_ptr<Zud::ReportReader> reader,
                                     Async::ActionHandler& handler) override {
    std::lock_guard<std::mutex> hold(state_->mutex);
    ++state_->report_count;
    auto request = std::make_shared<Request>(state_, &handler);
    if (state_->FailRequest(state_->report_failures, request)) return request;
    state_->Post([state = state_, request, view, reader = std::move(reader)] {
      state->Deliver(request, view, *reader, nullptr);
    });
    return request;
  }

 private:
  struct State;

  enum class NewsKind { kCreated, kChanged, kDeleted };
  struct News {
    NewsKind kind;
    UnitPointer object;
    UnitPointer change;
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
    void Cancel() override { state_->Cancel(this); }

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
    std::set<uint64_t> in_view;
    std::deque<News> news;
    std::deque<std::shared_ptr<Request>> reads;
  };

  class Handle final : public Zud::Subscription {
   public:
    Handle(std::shared_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    ~Handle() override { state_->End(id_); }
    std::shared_ptr<Async::Job> ReadNews(Zud::SubscriptionReader& reader, Async::ActionHandler& handler) override {
      return state_->ReadNews(id_, reader, handler);
    }

   private:
    std::shared_ptr<State> state_;
    uint64_t id_;
  };

  static Common::Error MakeCancelError() {
    return Common::Error(Async::kCancelledCode, u"The request was cancelled", COMMON_ERROR_LOCATION());
  }

  struct State : std::enable_shared_from_this<State> {
    // Under `mutex`.
    void Post(std::function<void()> task) {
      tasks.push_back(std::move(task));
      wake.notify_all();
    }
    // Under `mutex`: completes the request with the next failure of `failures`, if any.
    bool FailRequest(std::deque<Common::Error>& failures, const std::shared_ptr<Request>& request) {
      if (failures.empty()) return false;
      Common::Error error = std::move(failures.front());
      failures.pop_front();
      Finish(request, std::move(error));
      return true;
    }
    // Under `mutex`: marks the request finished and posts its completion.
    void Finish(const std::shared_ptr<Request>& request, Common::Error result) {
      request->finished = true;
      Post([request, result = std::move(result)] { request->GetHandler()->Completed(result); });
    }

    // Under `mutex`; on the stand-in's thread.
    bool Selects(const Zud::ViewSpec& view, const Lyx::View::Unit& object) const {
      if (!view.pattern || !matcher) return true;
      try {
        return matcher(object, *view.pattern);
      } catch (const Common::Error&) {
        return false;
      }
    }

    // On the stand-in's thread: reports the objects the view selects to `reader`; for a
    // subscribe, opens the subscription first and fills the slot after the report.
    void Deliver(const std::shared_ptr<Request>& request, const Zud::ViewSpec& view, Zud::ReportReader& reader,
                 std::unique_ptr<Zud::Subscription>* slot) {
      std::vector<UnitPointer> selected;
      uint64_t id = 0;
      {
        std::lock_guard<std::mutex> hold(mutex);
        if (request->finished) return;
        request->finished = true;
        SubscriptionState opened;
        opened.view = view;
        for (const auto& [key, object] : objects) {
          bool chosen = true;
          if (view.pattern && matcher) {
            try {
              chosen = matcher(*object, *view.pattern);
            } catch (const Common::Error& error) {
              Post([request, error] { request->GetHandler()->Completed(error); });
              return;
            }
          }
          if (!chosen) continue;
          selected.push_back(object);
          opened.in_view.insert(key);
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

    std::shared_ptr<Async::Job> ReadNews(uint64_t id, Zud::SubscriptionReader& reader, Async::ActionHandler& handler) {
      std::lock_guard<std::mutex> hold(mutex);
      ++read_count;
      auto request = std::make_shared<Request>(shared_from_this(), &handler);
      request->subscription = id;
      request->reader = &reader;
      if (FailRequest(read_failures, request)) return request;
      const auto found = subscriptions.find(id);
      if (found == subscriptions.end()) {
        Finish(request, cancel_error);
        return request;
      }
      found->second.reads.push_back(request);
      Serve(found->second);
      return request;
    }

    // Under `mutex`: hands all queued news to the oldest waiting read.
    void Serve(SubscriptionState& subscription) {
      if (subscription.news.empty() || subscription.reads.empty()) return;
      std::shared_ptr<Request> read = std::move(subscription.reads.front());
      subscription.reads.pop_front();
      read->finished = true;
      Post([read, news = std::move(subscription.news)] {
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
            }
          }
        } catch (const Common::Error& error) {
          result = error;
        }
        read->GetHandler()->Completed(result);
      });
      subscription.news.clear();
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

    // The store's changes, on the stand-in's thread.
    void Store(uint64_t key, const UnitPointer& object) {
      std::lock_guard<std::mutex> hold(mutex);
      objects[key] = object;
      for (auto& [id, subscription] : subscriptions) {
        if (!Selects(subscription.view, *object)) continue;
        subscription.in_view.insert(key);
        subscription.news.push_back({NewsKind::kCreated, object, nullptr});
        Serve(subscription);
      }
    }
    void Modify(uint64_t key, const UnitPointer& change) {
      std::lock_guard<std::mutex> hold(mutex);
      const auto found = objects.find(key);
      if (found == objects.end()) return;
      if (merger) {
        try {
          found->second = merger(*found->second, *change);
        } catch (const Common::Error&) {
          return;
        }
      }
      const UnitPointer& object = found->second;
      for (auto& [id, subscription] : subscriptions) {
        const bool before = subscription.in_view.count(key) != 0;
        const bool after = Selects(subscription.view, *object);
        if (before && after) subscription.news.push_back({NewsKind::kChanged, object, change});
        if (!before && after) {
          subscription.in_view.insert(key);
          subscription.news.push_back({NewsKind::kCreated, object, nullptr});
        }
        if (before && !after) {
          subscription.in_view.erase(key);
          subscription.news.push_back({NewsKind::kDeleted, object, nullptr});
        }
        Serve(subscription);
      }
    }
    void Erase(uint64_t key) {
      std::lock_guard<std::mutex> hold(mutex);
      const auto found = objects.find(key);
      if (found == objects.end()) return;
      const UnitPointer object = found->second;
      objects.erase(found);
      for (auto& [id, subscription] : subscriptions) {
        if (subscription.in_view.erase(key) == 0) continue;
        subscription.news.push_back({NewsKind::kDeleted, object, nullptr});
        Serve(subscription);
      }
    }

    void Work() {
      std::unique_lock<std::mutex> hold(mutex);
      for (;;) {
        wake.wait(hold, [this] { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        busy = true;
        hold.unlock();
        task();
        task = nullptr;
        hold.lock();
        busy = false;
        idle.notify_all();
      }
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    bool busy = false;
    Matcher matcher;
    Merger merger;
    uint64_t last_key = 0;
    uint64_t last_subscription = 0;
    std::map<uint64_t, UnitPointer> objects;
    std::map<uint64_t, SubscriptionState> subscriptions;
    std::deque<Common::Error> subscribe_failures;
    std::deque<Common::Error> report_failures;
    std::deque<Common::Error> read_failures;
    Common::Error cancel_error = MakeCancelError();
    size_t subscribe_count = 0;
    size_t report_count = 0;
    size_t read_count = 0;
    std::vector<Core::EntryPoint> entries;
    std::vector<Zud::ViewSpec> views;
    std::thread worker;
  };

  void Push(std::deque<Common::Error>& failures, Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    failures.push_back(std::move(error));
  }
  template <typename F>
  std::invoke_result_t<F> Read(F read) const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return read();
  }

  std::shared_ptr<State> state_;
};

}  // namespace PlatformStandin
