// An operational context for tests: it answers GetStringMap with a test's values, records each
// SetProgress, holds its handler weakly and lets a test cancel the operation from any thread.
// Its Query keeps a copy of the request and blocks until a test answers or CancelQuery
// withdraws it. Not part of what a real host gives
// the module. Built into the program that includes it; any thread.
//
//   PlatformStandin::OperationalContextStandin context;
//   PlatformStandin::SetOperationalContext(&context);   // GetOperationalContext hands it out
//   context.AnswerQuery(Common::Error(), 0, {{"Answer", u"yes"}});
//   context.Cancel(reason);                             // the handler's Cancel, if one is set
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/string.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "platform/operational_context.h"

namespace PlatformStandin {

class OperationalContextStandin final : public Core::OperationalContext {
 public:
  // What SetProgress was given.
  struct ProgressCall {
    uint32_t total;
    uint32_t current;
    Common::String message;
    std::vector<uint8_t> application_data;
  };
  // What a withdrawn Query returns; its code and answer are left as they came.
  static constexpr uint32_t kWithdrawnCode = 0xE000000Bu;

  OperationalContextStandin() = default;
  ~OperationalContextStandin() override = default;

  // GetStringMap adds `values` from now on (none at first).
  void SetStringMap(StringMap values) {
    std::lock_guard<std::mutex> hold(lock_);
    string_map_ = std::move(values);
  }
  // GetStringMap calls so far.
  size_t StringMapRequests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return string_map_requests_;
  }

  // From now on Query fails at once with `error` (a success error: queries block again).
  void SetQueryFailure(Common::Error error) {
    std::lock_guard<std::mutex> hold(lock_);
    query_failure_ = std::move(error);
  }
  // The pending Query, or the next one when none is pending, returns `result` with `code` and
  // `answer`. Answers given ahead are taken in order.
  void AnswerQuery(Common::Error result, uint32_t code, StringMap answer) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      answers_.push_back(Answer{std::move(result), code, std::move(answer)});
    }
    signal_.notify_all();
  }
  // True once `count` Query calls have come (answered or not), false after `timeout`.
  bool WaitForQuery(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return signal_.wait_for(hold, timeout, [&] { return requests_.size() >= count; });
  }
  // True once `count` CancelQuery calls have come, false after `timeout`.
  bool WaitForCancelQuery(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return signal_.wait_for(hold, timeout, [&] { return cancel_queries_ >= count; });
  }
  // The requests of the Query calls so far, oldest first.
  std::vector<StringMap> Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }
  bool IsQueryPending() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pending_ > 0;
  }
  // CancelQuery calls so far, also those that found nothing pending.
  size_t CancelQueryCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cancel_queries_;
  }
  std::vector<ProgressCall> Progresses() const {
    std::lock_guard<std::mutex> hold(lock_);
    return progresses_;
  }
  // True while the handler last set is alive.
  bool HasHandler() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !handler_.expired();
  }
  // SetHandler calls so far, with an empty pointer and without.
  size_t SetHandlerCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return set_handlers_;
  }
  size_t EmptySetHandlerCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return empty_set_handlers_;
  }
  // Calls the live handler's Cancel with `reason` outside the lock and returns its answer;
  // false when no handler is alive. Any thread.
  bool Cancel(const Common::Error& reason) {
    std::shared_ptr<Core::OperationalHandler> handler;
    {
      std::lock_guard<std::mutex> hold(lock_);
      handler = handler_.lock();
    }
    if (handler == nullptr) return false;
    (void)handler->Cancel(reason);
    return true;
  }
  // The live handler's second operation; false when no handler is alive.
  bool Wake(Common::Error& answer) {
    std::shared_ptr<Core::OperationalHandler> handler;
    {
      std::lock_guard<std::mutex> hold(lock_);
      handler = handler_.lock();
    }
    if (handler == nullptr) return false;
    answer = handler->Wake();
    return true;
  }

  Common::Error Query(const StringMap& request, uint32_t& code, StringMap& answer) override {
    std::unique_lock<std::mutex> hold(lock_);
    requests_.push_back(request);
    signal_.notify_all();
    if (query_failure_.IsFailure()) return query_failure_;
    const uint64_t withdrawals = withdrawals_;
    ++pending_;
    signal_.wait(hold, [&] { return !answers_.empty() || withdrawals_ != withdrawals; });
    --pending_;
    // An answer that came together with a withdrawal wins.
    if (answers_.empty()) return Common::Error(kWithdrawnCode, u"The query was withdrawn.", COMMON_ERROR_LOCATION());
    Answer given = std::move(answers_.front());
    answers_.pop_front();
    code = given.code;
    answer = std::move(given.answer);
    return given.result;
  }
  void CancelQuery() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++cancel_queries_;
      if (pending_ > 0) ++withdrawals_;
    }
    signal_.notify_all();
  }
  void Touch() override {}
  void SetProgress(const Core::Progress& progress) override {
    ProgressCall call{progress.GetTotal(), progress.GetCurrent(), progress.GetMessage(), {}};
    if (const uint8_t* data = progress.GetApplicationData()) {
      call.application_data.assign(data, data + progress.GetApplicationDataSize());
    }
    std::lock_guard<std::mutex> hold(lock_);
    progresses_.push_back(std::move(call));
  }
  void SetHandler(std::shared_ptr<Core::OperationalHandler> handler) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++set_handlers_;
    if (handler == nullptr) ++empty_set_handlers_;
    handler_ = handler;
  }
  void GetStringMap(StringMap& values) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++string_map_requests_;
    for (const auto& [key, value] : string_map_) values[key] = value;
  }

 private:
  struct Answer {
    Common::Error result;
    uint32_t code;
    StringMap answer;
  };

  mutable std::mutex lock_;
  mutable std::condition_variable signal_;
  std::vector<StringMap> requests_;
  std::deque<Answer> answers_;
  Common::Error query_failure_;
  size_t pending_ = 0;
  uint64_t withdrawals_ = 0;
  size_t cancel_queries_ = 0;
  std::vector<ProgressCall> progresses_;
  std::weak_ptr<Core::OperationalHandler> handler_;
  size_t set_handlers_ = 0;
  size_t empty_set_handlers_ = 0;
  StringMap string_map_;
  size_t string_map_requests_ = 0;
};

}  // namespace PlatformStandin
