// The trace sink that hands every trace event of the module to the host's logging library.
#pragma once
#include <cstdint>

#include "core/common/trace.h"

namespace Logging {

// Only the first Bind ever constructed in the module registers itself as a trace sink; it
// removes itself when destroyed. Construct and destroy only while no other thread traces.
class Bind : public Common::TraceLogic {
 public:
  Bind();
  ~Bind() override;

  void Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override;
  // The tracer's trace text with facility and code as their low 16 bits.
  void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override;
  void TraceBuffer(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text, const void* buffer,
                   uint32_t size) override;
  void TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                   const void* buffer, uint32_t size) override;
  void TraceError(uint32_t level, const Common::Error& error) override;
  void TraceError(uintptr_t context, uint32_t level, const Common::Error& error) override;
  // True: every event reaches the logging library, whatever the trace level.
  bool ForceAll() const override;

  bool IsRegistered() const { return registered_; }

 private:
  bool registered_ = false;
};

}  // namespace Logging
