// A stand-in for the host's locking service, for tests: exclusive named locks granted in request
// order, acquirers called on the stand-in's own thread; a withdrawn acquisition ends with the
// error the test gives; acquisitions can be made to fail and releases to throw. It records each
// operation. Not part of what a real host gives the module. Built into the program that
// includes it (it copies error values); any thread.
//
//   PlatformStandin::LockManagerStandin locks;
//   locks.FailNextAcquisition(u"B", Common::Error(0x1234, u"busy", COMMON_ERROR_LOCATION()));
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "platform/lock_manager.h"

namespace PlatformStandin {

class LockManagerStandin final : public Locking::LockManager {
 public:
  LockManagerStandin() : state_(std::make_shared<State>()) {
    state_->worker = std::thread([state = state_] { state->Work(); });
  }
  // Runs what is queued for the thread, then stops it. Acquisitions still pending are never told.
  ~LockManagerStandin() override {
    {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->worker.join();
  }
  LockManagerStandin(const LockManagerStandin&) = delete;
  LockManagerStandin& operator=(const LockManagerStandin&) = delete;

  std::shared_ptr<Locking::Lock> GetLock(const Common::String& name) override {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->events.push_back("lock " + Narrow(name));
    return std::make_shared<LockObject>(state_, name);
  }

  // The next acquisition of `name` ends with OnError(name, error) instead of a grant.
  void FailNextAcquisition(const Common::String& name, Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->failures[name].push_back(std::move(error));
  }
  // The next release of `name` gives the lock up and then throws `error`.
  void ThrowOnNextRelease(const Common::String& name, Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->release_throws[name] = std::move(error);
  }
  // What a withdrawn acquisition reports.
  void SetCancelError(Common::Error error) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->cancel_error = std::move(error);
  }
  // While true, no lock is granted; acquisitions stay pending.
  void HoldGrants(bool hold_grants) {
    std::lock_guard<std::mutex> hold(state_->mutex);
    state_->hold_grants = hold_grants;
    if (!hold_grants) {
      for (auto& [name, lock] : state_->locks) state_->Schedule(name);
    }
  }

  // "lock A", "annotate A text", "acquire A", "granted A", "failed A", "withdrawn A",
  // "release A", in the order they happened.
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->events;
  }
  std::vector<std::string> HeldLocks() const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    std::vector<std::string> held;
    for (const auto& [name, lock] : state_->locks) {
      if (lock.held) held.push_back(Narrow(name));
    }
    return held;
  }
  size_t PendingCount() const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    size_t count = 0;
    for (const auto& [name, lock] : state_->locks) count += lock.queue.size();
    return count;
  }
  // Returns once the stand-in's thread has nothing queued and runs nothing.
  void WaitIdle() const {
    std::unique_lock<std::mutex> hold(state_->mutex);
    state_->idle.wait(hold, [this] { return state_->tasks.empty() && !state_->busy; });
  }

  static std::string Narrow(const Common::String& text) {
    std::string narrow;
    for (char16_t unit : text) narrow.push_back(static_cast<char>(unit));
    return narrow;
  }

 private:
  struct Request {
    std::shared_ptr<Locking::Acquirer> acquirer;
  };
  struct LockState {
    bool held = false;
    std::deque<std::shared_ptr<Request>> queue;
  };

  struct State;

  class Handle final : public Locking::AcquiredLock {
   public:
    Handle(std::shared_ptr<State> state, Common::String name) : state_(std::move(state)), name_(std::move(name)) {}
    Common::String GetName() const override { return name_; }
    void Release() override {
      Common::Error to_throw;
      {
        std::lock_guard<std::mutex> hold(state_->mutex);
        if (released_) return;
        released_ = true;
        state_->events.push_back("release " + Narrow(name_));
        state_->locks[name_].held = false;
        state_->Schedule(name_);
        const auto found = state_->release_throws.find(name_);
        if (found != state_->release_throws.end()) {
          to_throw = found->second;
          state_->release_throws.erase(found);
        }
      }
      if (to_throw.IsFailure()) throw to_throw;
    }

   private:
    std::shared_ptr<State> state_;
    Common::String name_;
    bool released_ = false;
  };

  class Token final : public Locking::AcquisitionToken {
   public:
    Token(std::shared_ptr<State> state, Common::String name, std::shared_ptr<Request> request)
        : state_(std::move(state)), name_(std::move(name)), request_(std::move(request)) {}
    void Cancel() override {
      std::lock_guard<std::mutex> hold(state_->mutex);
      auto& queue = state_->locks[name_].queue;
      for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (*it != request_) continue;
        queue.erase(it);
        state_->events.push_back("withdrawn " + Narrow(name_));
        state_->Post([acquirer = request_->acquirer, name = name_, error = state_->cancel_error] {
          acquirer->OnError(name, error);
        });
        return;
      }
    }

   private:
    std::shared_ptr<State> state_;
    Common::String name_;
    std::shared_ptr<Request> request_;
  };

  class LockObject final : public Locking::Lock {
   public:
    LockObject(std::shared_ptr<State> state, Common::String name) : state_(std::move(state)), name_(std::move(name)) {}
    Common::String GetName() const override { return name_; }
    void SetAnnotation(const Common::String& annotation) override {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->events.push_back("annotate " + Narrow(name_) + " " + Narrow(annotation));
    }
    std::shared_ptr<Locking::AcquisitionToken> Acquire(std::shared_ptr<Locking::Acquirer> acquirer) override {
      std::lock_guard<std::mutex> hold(state_->mutex);
      state_->events.push_back("acquire " + Narrow(name_));
      auto request = std::make_shared<Request>(Request{std::move(acquirer)});
      auto failure = state_->failures.find(name_);
      if (failure != state_->failures.end() && !failure->second.empty()) {
        Common::Error error = failure->second.front();
        failure->second.pop_front();
        state_->events.push_back("failed " + Narrow(name_));
        state_->Post([acquirer = request->acquirer, name = name_, error] { acquirer->OnError(name, error); });
      } else {
        state_->locks[name_].queue.push_back(request);
        state_->Schedule(name_);
      }
      return std::make_shared<Token>(state_, name_, request);
    }

   private:
    std::shared_ptr<State> state_;
    Common::String name_;
  };

  struct State : std::enable_shared_from_this<State> {
    // Under `mutex`: grants the next request of a free lock.
    void Schedule(const Common::String& name) {
      LockState& lock = locks[name];
      if (hold_grants || lock.held || lock.queue.empty()) return;
      std::shared_ptr<Request> next = lock.queue.front();
      lock.queue.pop_front();
      lock.held = true;
      events.push_back("granted " + Narrow(name));
      Post([self = shared_from_this(), acquirer = next->acquirer, name] {
        acquirer->OnAcquired(std::make_shared<Handle>(self, name));
      });
    }
    // Under `mutex`.
    void Post(std::function<void()> task) {
      tasks.push_back(std::move(task));
      wake.notify_all();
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

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    bool busy = false;
    bool hold_grants = false;
    std::map<Common::String, LockState> locks;
    std::map<Common::String, std::deque<Common::Error>> failures;
    std::map<Common::String, Common::Error> release_throws;
    Common::Error cancel_error;
    std::vector<std::string> events;
    std::thread worker;
  };

  std::shared_ptr<State> state_;
};

}  // namespace PlatformStandin
