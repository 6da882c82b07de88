// Trace sinks: the fan-out object made by the first registration and destroyed by the last
// removal, and the global trace level.
#include "core/common/trace.h"

#include <atomic>
#include <memory>
#include <set>

#include "core/common/safe_assert.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

// Read by every trace call on any thread and set when the host initialises an addon, so it is
// atomic; no order with other data is needed.
std::atomic<int32_t> g_trace_level{2};

// Exists while a sink is registered. Constant-initialised, so sinks may register from any
// start-up code.
constinit Detail::TraceFanOut g_fan_out;

// The trace forwarder receives the safe assertion's events from start-up on.
[[maybe_unused]] const bool g_assert_sink_installed = (SetSafeAssertEventSink(&AssertEventSink), true);

bool LetsThrough(const TraceLogic& sink, uint32_t level) {
  return sink.ForceAll() || int64_t{level} >= int64_t{g_trace_level.load(std::memory_order_relaxed)};
}

}  // namespace

namespace Detail {

class CompositeTraceLogic final : public TraceLogic {
 public:
  void Add(TraceLogic* sink) { sinks_.insert(sink); }
  void Remove(TraceLogic* sink) { sinks_.erase(sink); }
  bool IsEmpty() const { return sinks_.empty(); }

  // The forms without a context do nothing: callers come through the forms with one.
  void Trace(uint32_t, uint32_t, uint32_t, const char16_t*) override {}
  void TraceBuffer(uint32_t, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override {}
  void TraceError(uint32_t, const Error&) override {}

  void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override {
    for (TraceLogic* sink : sinks_) {
      if (LetsThrough(*sink, level)) sink->Trace(context, level, facility, code, text);
    }
  }
  void TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                   const void* buffer, uint32_t size) override {
    for (TraceLogic* sink : sinks_) {
      if (LetsThrough(*sink, level)) sink->TraceBuffer(context, level, facility, code, text, buffer, size);
    }
  }
  void TraceError(uintptr_t context, uint32_t level, const Error& error) override {
    for (TraceLogic* sink : sinks_) {
      if (LetsThrough(*sink, level)) sink->TraceError(context, level, error);
    }
  }

 private:
  std::set<TraceLogic*> sinks_;  // ordered by address
};

void TraceFanOut::Add(TraceLogic* sink) {
  if (sink == nullptr) return;
  if (composite_ == nullptr) composite_ = new CompositeTraceLogic;
  composite_->Add(sink);
}

void TraceFanOut::Remove(TraceLogic* sink) {
  if (composite_ == nullptr) return;
  composite_->Remove(sink);
  if (!composite_->IsEmpty()) return;
  delete composite_;
  composite_ = nullptr;
}

TraceLogic* TraceFanOut::GetComposite() const noexcept { return composite_; }

void TraceFanOut::Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code,
                        const char16_t* text) const {
  if (composite_ != nullptr) composite_->Trace(context, level, facility, code, text);
}

void TraceFanOut::TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code,
                              const char16_t* text, const void* buffer, uint32_t size) const {
  if (composite_ != nullptr) composite_->TraceBuffer(context, level, facility, code, text, buffer, size);
}

void TraceFanOut::TraceError(uintptr_t context, uint32_t level, const Error& error) const {
  if (composite_ != nullptr) composite_->TraceError(context, level, error);
}

}  // namespace Detail

TraceLogic::~TraceLogic() = default;
void TraceLogic::Trace(uint32_t, uint32_t, uint32_t, const char16_t*) {}
void TraceLogic::Trace(uintptr_t, uint32_t, uint32_t, uint32_t, const char16_t*) {}
void TraceLogic::TraceBuffer(uint32_t, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) {}
void TraceLogic::TraceBuffer(uintptr_t, uint32_t, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) {}
void TraceLogic::TraceError(uint32_t, const Error&) {}
void TraceLogic::TraceError(uintptr_t, uint32_t, const Error&) {}
bool TraceLogic::ForceAll() const { return false; }

void AddTraceLogic(TraceLogic* sink) { g_fan_out.Add(sink); }

void RemoveTraceLogic(TraceLogic* sink) { g_fan_out.Remove(sink); }

void SetTraceLevel(int32_t level) { g_trace_level.store(level, std::memory_order_relaxed); }

void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) {
  g_fan_out.Trace(context, level, facility, code, text);
}

void Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) {
  g_fan_out.Trace(0, level, facility, code, text);
}

void TraceBuffer(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text, const void* buffer,
                 uint32_t size) {
  g_fan_out.TraceBuffer(0, level, facility, code, text, buffer, size);
}

void TraceError(uint32_t level, const Error& error) { g_fan_out.TraceError(0, level, error); }

void AssertEventSink(uint32_t level, uint32_t facility, uint32_t code, const char* text) {
  if (text == nullptr) {
    g_fan_out.Trace(0, level, facility, code, nullptr);
    return;
  }
  // One unit per byte, not UTF-8: the assertion texts are ASCII, and a byte that is not
  // reaches the sinks as it was.
  const std::unique_ptr<char16_t[]> wide = WidenCopy(text);
  g_fan_out.Trace(0, level, facility, code, wide.get());
}

}  // namespace Common
