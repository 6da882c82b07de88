// Linux support library: network start-up and NetBIOS name resolution.
#pragma once
#include <cstddef>

#include "platform/api.h"

namespace LinuxEx {

// Prepares the network layer for name resolution and sockets; safe to call any number of
// times. `load_resolver` and `load_netbios` say which parts to prepare. 0 when ready, non-zero
// otherwise. Any thread.
PLATFORM_API int NetDHCPInit(bool load_resolver, bool load_netbios);

// Resolves a NetBIOS `name` (NUL-terminated, 8-bit) to a dotted IPv4 address text written to
// `address` (NUL-terminated, at most `address_size` bytes with the NUL). False, with `address`
// unchanged, when the name is unknown, an argument is null or the text does not fit. Any
// thread; may block.
PLATFORM_API bool ResolveNetbiosName(const char* name, char* address, std::size_t address_size);

}  // namespace LinuxEx
