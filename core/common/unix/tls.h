// Thread-local slots over POSIX thread keys: one value per thread and slot.
//
//   const uint32_t slot = Common::Tls::Alloc(nullptr);
//   Common::Tls::Set(slot, &state);
#pragma once
#include <cstdint>

namespace Common::Tls {

// The slot value meaning "no slot".
inline constexpr uint32_t OUT_OF_INDEXES = 0xFFFFFFFF;

// Called at thread exit with the thread's value, when it is not null.
using Destructor = void (*)(void* value);

// A new slot, or OUT_OF_INDEXES when the C library has none left.
uint32_t Alloc(Destructor destructor) noexcept;

// Deletes the slot; true on success. The threads' values are not destroyed.
bool Free(uint32_t slot) noexcept;

// The calling thread's value of the slot; null when this thread never set one.
void* Get(uint32_t slot) noexcept;

// Stores the calling thread's value of the slot; true on success.
bool Set(uint32_t slot, void* value) noexcept;

// Free, Get and Set given OUT_OF_INDEXES report a safe assertion, then ask the C library
// anyway and return what it answers (false, null, false).

}  // namespace Common::Tls
