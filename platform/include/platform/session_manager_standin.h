// A stand-in for the host's session manager, for tests and the host program: the arguments of
// each open are recorded, the handle it returns records its release, and opens fail while a
// test's error is set. Not part of what a real host gives the module. Header-only; any thread.
//
//   PlatformStandin::SessionManagerStandin sessions;
//   PlatformStandin::ComponentStandin component;
//   component.Offer<Core::Sessions::SessionManager>(&sessions);
//   services.Register(344, &component);
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "platform/session_manager.h"

namespace PlatformStandin {

class SessionManagerStandin final : public Core::Sessions::SessionManager {
 public:
  // One open as it came; the location's texts copied.
  struct Open {
    uint64_t location_id = 0;
    std::string file;
    std::string function;
    uint32_t line = 0;
    std::array<uint8_t, 16> reserved{};
  };

  // From now on OpenSession throws `error`; a success error lets it open again.
  void FailWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    failure_ = error;
  }
  // Called, outside the stand-in's lock, on the releasing thread when a handle is released;
  // null removes it.
  void SetReleaseObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->observer = std::move(observer);
  }
  std::vector<Open> Opens() const {
    std::lock_guard<std::mutex> hold(lock_);
    return opens_;
  }
  // Handles released so far; the handles live on their own, also past the stand-in.
  size_t Releases() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->releases;
  }

  std::shared_ptr<Core::Sessions::Session> OpenSession(const Common::ErrorLocation& caller,
                                                       const std::array<uint8_t, 16>& reserved) override {
    std::lock_guard<std::mutex> hold(lock_);
    Open open;
    open.location_id = caller.id;
    open.file = caller.file != nullptr ? caller.file : "";
    open.function = caller.function != nullptr ? caller.function : "";
    open.line = caller.line;
    open.reserved = reserved;
    opens_.push_back(std::move(open));
    if (failure_.IsFailure()) throw failure_;
    return std::make_shared<Handle>(state_);
  }

 private:
  struct State {
    mutable std::mutex lock;
    size_t releases = 0;
    std::function<void()> observer;
  };

  class Handle final : public Core::Sessions::Session {
   public:
    explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~Handle() override {
      std::function<void()> observer;
      {
        std::lock_guard<std::mutex> hold(state_->lock);
        ++state_->releases;
        observer = state_->observer;
      }
      if (observer) observer();
    }

   private:
    std::shared_ptr<State> state_;
  };

  mutable std::mutex lock_;
  std::vector<Open> opens_;
  Common::Error failure_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace PlatformStandin
