#include "enterprise/core/addons/logging_bind.h"

#include <atomic>

#include "platform/logging.h"

namespace Logging {
namespace {

std::atomic<uint32_t> g_constructed{0};

}  // namespace

Bind::Bind() {
  if (g_constructed.fetch_add(1) == 0) {
    Common::AddTraceLogic(this);
    registered_ = true;
  }
}

Bind::~Bind() {
  if (registered_) Common::RemoveTraceLogic(this);
}

void Bind::Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) {
  Trace(uintptr_t{0}, level, facility, code, text);
}

void Bind::Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) {
  if (Tracer* tracer = Logging_GetTracer(nullptr)) {
    tracer->TraceText(context, level, static_cast<uint16_t>(facility), static_cast<uint16_t>(code), text);
  }
}

void Bind::TraceBuffer(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text, const void* buffer,
                       uint32_t size) {
  TraceBuffer(uintptr_t{0}, level, facility, code, text, buffer, size);
}

void Bind::TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                       const void* buffer, uint32_t size) {
  if (Tracer* tracer = Logging_GetTracer(nullptr)) {
    tracer->TraceBuffer(context, level, static_cast<uint16_t>(facility), static_cast<uint16_t>(code), text, buffer,
                        uint64_t{size});
  }
}

void Bind::TraceError(uint32_t level, const Common::Error& error) { TraceError(uintptr_t{0}, level, error); }

void Bind::TraceError(uintptr_t context, uint32_t level, const Common::Error& error) {
  if (Tracer* tracer = Logging_GetTracer(nullptr)) tracer->TraceError(context, level, error);
}

bool Bind::ForceAll() const { return true; }

}  // namespace Logging
