// The property the activity listen fuzz target checks, shared with the test that replays its
// inputs: an object and a change read from the bytes go through a listen job over an inline
// store stand-in, one step at a time (the report, the change, the removal, the cancel). Only
// Common::Error leaves a reader, every step's calls come in the translator's table order and
// as the flags allow, nothing follows a completion or a failure, and the job ends once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/runtime/activity_listen_job.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "platform/post_office_standin.h"

namespace ActivityListenFuzz {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// The input: a flag byte (its low three bits are the listen flags), the object's byte-form
// length as four little-endian bytes, the object's unit byte form, then the change's unit byte
// form. An input cut short, or a form the reader refuses, is no case.
struct Case {
  uint32_t flags = 0;
  UnitPointer object;
  UnitPointer change;
};

inline bool ReadCase(const uint8_t* data, size_t size, Case& result) {
  if (size < 5) return false;
  const size_t length = data[1] | (data[2] << 8) | (data[3] << 16) | (static_cast<size_t>(data[4]) << 24);
  if (size - 5 < length) return false;
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  try {
    result.object = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 5, data + 5 + length), factory);
    result.change = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 5 + length, data + size), factory);
  } catch (const Common::Error&) {
    return false;
  }
  result.flags = data[0] & 7u;
  return result.object != nullptr && result.change != nullptr;
}

// The input for a case, as ReadCase reads it.
inline std::vector<uint8_t> WriteCase(uint8_t flags, const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
  Lyx::ByteArray first;
  Lyx::ByteArray second;
  Lyx::Util::UnitToBinary(object, first);
  Lyx::Util::UnitToBinary(change, second);
  std::vector<uint8_t> bytes{flags, static_cast<uint8_t>(first.size()), static_cast<uint8_t>(first.size() >> 8),
                             static_cast<uint8_t>(first.size() >> 16), static_cast<uint8_t>(first.size() >> 24)};
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

// The place of a call in the translator's table; OnActivity comes first, OnDeleted alone.
enum Rank : int {
  kActivity,
  kProgress,
  kSolution,
  kResult,
  kCompletionResult,
  kState,
  kBottleneck,
  kDeleted,
  kError,
};

// Records every call's rank and the listen flag it needs.
class RankingListener final : public Runtime::ActivityListener {
 public:
  struct Call {
    int rank;
    uint32_t flag;  // 0: needs none
  };

  void OnActivity(const Vum::History::Plain::Activity&) override { Keep(kActivity, 0); }
  void OnStarted(const Common::Guid&) override { Keep(kState, 1); }
  void OnCompleted(const Common::Guid&) override {
    if (completed_at == kNone) completed_at = calls.size();
    Keep(kState, 1);
  }
  void OnProgress(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kProgress, 4); }
  void OnBottleneck(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kBottleneck, 1); }
  void OnResult(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kResult, 1); }
  void OnCompletionResult(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kCompletionResult, 1); }
  void OnEscalation(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kState, 2); }
  void OnEscalationSolution(const Common::Guid&, const Lyx::View::Unit&) override { Keep(kSolution, 2); }
  void OnError(const Common::Error&) override { Keep(kError, 0); }
  void OnDeleted(const Common::Guid&) override { Keep(kDeleted, 0); }

  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<Call> calls;
  size_t completed_at = kNone;

 private:
  void Keep(int rank, uint32_t flag) { calls.push_back({rank, flag}); }
};

class CountingHandler final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    ++calls;
    last = result;
  }
  int calls = 0;
  Common::Error last;
};

// The steps of a case, in order.
enum Step : int { kReport, kChange, kRemoval };

// Checks the calls [from, to) of one step: table order, each at most once, what the step and
// the flags allow, OnError only as the very last call.
inline bool StepAgrees(const std::vector<RankingListener::Call>& calls, size_t from, size_t to, uint32_t flags,
                       int step, std::string& why) {
  int previous = -1;
  for (size_t i = from; i < to; ++i) {
    const RankingListener::Call call = calls[i];
    if (call.rank == kError) {
      if (i + 1 == calls.size()) continue;
      why = "a call follows OnError";
      return false;
    }
    if (call.rank <= previous) {
      why = "calls of one step out of table order";
      return false;
    }
    previous = call.rank;
    bool allowed = (call.flag & flags) == call.flag;
    if (call.rank == kActivity) allowed = step == kReport && i == from;
    if (call.rank == kDeleted) allowed = step == kRemoval;
    if (step == kRemoval && call.rank != kDeleted) allowed = false;
    if (!allowed) {
      why = "a call the step or the flags do not allow (rank " + std::to_string(call.rank) + ", step " +
            std::to_string(step) + ")";
      return false;
    }
  }
  return true;
}

// Makes `store` serve a case: inline, merging as the object model does; a change that does not
// merge still reaches the readers, which must refuse it themselves.
inline void PrepareStore(PlatformStandin::PostOfficeStandin& store) {
  store.SetInline(true);
  store.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) -> UnitPointer {
    const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
    try {
      return UnitPointer(Lyx::Util::Merge(object, change, factory));
    } catch (const Common::Error&) {
      return Lyx::Util::Copy(object, factory);
    }
  });
}

// True when the case keeps the property over `store` (prepared, and empty: the case leaves it
// so); false with the reason in `why`.
inline bool ListeningAgrees(const Case& c, PlatformStandin::PostOfficeStandin& store, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  RankingListener listener;
  CountingHandler handler;
  const uint64_t key = store.Put(c.object);
  std::vector<size_t> bounds{0};
  try {
    auto job = std::make_shared<Runtime::ActivityListenJob>(Zud::ViewSpec(), listener, store, factory, c.flags);
    job->Start(handler);
    bounds.push_back(listener.calls.size());
    store.Change(key, c.change);
    bounds.push_back(listener.calls.size());
    store.Remove(key);
    bounds.push_back(listener.calls.size());
    job->Cancel();
  } catch (const Common::Error&) {
    why = "a Common::Error left a store call";
    return false;
  } catch (const std::exception& e) {
    why = std::string("an exception other than Common::Error left a reader: ") + e.what();
    return false;
  }
  if (!store.Objects().empty() || store.LiveSubscriptions() != 0) {
    why = "the case left an object or a subscription in the store";
    return false;
  }
  if (handler.calls != 1) {
    why = "the handler was called " + std::to_string(handler.calls) + " times";
    return false;
  }
  if (handler.last.IsSuccess()) {
    why = "the job ended with success";
    return false;
  }
  if (listener.calls.size() != bounds.back()) {
    why = "calls after the removal";
    return false;
  }
  const bool failed = !Async::ChainHoldsCode(handler.last, Async::kCancelledCode);
  const bool told = !listener.calls.empty() && listener.calls.back().rank == kError;
  if (failed != told) {
    why = failed ? "a failure without OnError" : "OnError for a cancellation";
    return false;
  }
  for (int step = kReport; step <= kRemoval; ++step) {
    if (!StepAgrees(listener.calls, bounds[step], bounds[step + 1], c.flags, step, why)) return false;
  }
  // A completion removes the translator: later steps reach nobody, though a key that is no
  // GUID still fails the read.
  if (listener.completed_at != RankingListener::kNone) {
    size_t end = 0;
    while (bounds[end] <= listener.completed_at) ++end;
    for (size_t i = bounds[end]; i < listener.calls.size(); ++i) {
      if (listener.calls[i].rank == kError) continue;
      why = "a call after the completion";
      return false;
    }
  }
  return true;
}

// The same over a store of its own.
inline bool ListeningAgrees(const Case& c, std::string& why) {
  PlatformStandin::PostOfficeStandin store;
  PrepareStore(store);
  return ListeningAgrees(c, store, why);
}

}  // namespace ActivityListenFuzz
