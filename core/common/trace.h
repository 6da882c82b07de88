// Trace sinks: objects that receive the module's trace events, kept in one process-wide
// fan-out that filters by a global trace level.
//
//   Common::TraceError(Common::kLogError, error);       // every sink the level lets through
//   Common::Trace(Common::kLogDetail, 0x0149, 2, u"started");
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Common {

// A trace sink. The fan-out calls only the forms with a context (0 when the event had none).
// Every operation of the base does nothing. Not copyable.
class TraceLogic {
 public:
  TraceLogic() = default;
  TraceLogic(const TraceLogic&) = delete;
  TraceLogic& operator=(const TraceLogic&) = delete;
  virtual ~TraceLogic();

  // `text` may be null.
  virtual void Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text);
  virtual void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text);
  // `buffer` holds `size` bytes; `text` may be null.
  virtual void TraceBuffer(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text, const void* buffer,
                           uint32_t size);
  virtual void TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                           const void* buffer, uint32_t size);
  // `error` is the traced value itself (its chain is shared, not copied).
  virtual void TraceError(uint32_t level, const Error& error);
  virtual void TraceError(uintptr_t context, uint32_t level, const Error& error);
  // True: the sink receives every event, whatever the global trace level.
  virtual bool ForceAll() const;
};

// Registration keeps no lock: register and remove sinks only while no other thread traces
// (start-up and unload). The caller keeps ownership of the sink.

// Adds `sink` (once, however often it is added). Sinks receive events in order of address.
void AddTraceLogic(TraceLogic* sink);
// Removes `sink`; unknown sinks are ignored.
void RemoveTraceLogic(TraceLogic* sink);

// Events below `level` reach only sinks whose ForceAll answers true (default 2). Any thread.
void SetTraceLevel(int32_t level);

// Hands the event to every registered sink that the level lets through. Any thread.
void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text);
void Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text);
void TraceBuffer(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text, const void* buffer,
                 uint32_t size);
void TraceError(uint32_t level, const Error& error);

// The safe assertion's event sink, installed at start-up: traces the 8-bit text widened to
// UTF-16, each byte one unit of its value (no UTF-8 decoding), with context 0; a null text is
// traced as null.
void AssertEventSink(uint32_t level, uint32_t facility, uint32_t code, const char* text);

namespace Detail {

class CompositeTraceLogic;

// A set of sinks behind one composite sink, which exists only while the set is not empty.
// The process has one, behind the functions above; tests make their own. Destroy it only
// when it is empty. No lock, as above.
class TraceFanOut {
 public:
  constexpr TraceFanOut() = default;
  TraceFanOut(const TraceFanOut&) = delete;
  TraceFanOut& operator=(const TraceFanOut&) = delete;

  // The first addition makes the composite; a present sink keeps its one entry.
  void Add(TraceLogic* sink);
  // The removal that empties the set destroys the composite.
  void Remove(TraceLogic* sink);
  // The composite, or null when no sink is registered.
  TraceLogic* GetComposite() const noexcept;

  // Each registered sink, in order of address, gets the event through its form with a
  // context when its ForceAll answers true or `level` is at least the global trace level.
  // Nothing happens without a composite.
  void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) const;
  void TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                   const void* buffer, uint32_t size) const;
  void TraceError(uintptr_t context, uint32_t level, const Error& error) const;

 private:
  CompositeTraceLogic* composite_ = nullptr;
};

}  // namespace Detail
}  // namespace Common
