// Random bytes for identifiers, from the system's random device.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace Common {

// Fills `buffer` with `count` bytes from "/dev/urandom" (opened once per process, close-on-exec,
// closed when the module is unloaded). When the device cannot be opened or read, a safe
// assertion reports it and the missing bytes come from the kernel's getrandom, or, if that fails
// too, from the C library's time-seeded generator. Always true; any thread.
bool ReadRandomBytes(void* buffer, uint32_t count) noexcept;

namespace Detail {

// The shape of getrandom(2).
using GetRandomFunction = ssize_t (*)(void* buffer, size_t count, unsigned int flags);

// ReadRandomBytes with the device's `descriptor` (-1: it could not be opened) and the kernel
// call given.
bool ReadRandomBytesFrom(int descriptor, void* buffer, uint32_t count, GetRandomFunction get_random) noexcept;

}  // namespace Detail
}  // namespace Common
