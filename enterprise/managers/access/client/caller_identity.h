// Who calls the host's profile services: the running executable, this module and the call site.
//
//   CallerIdentity caller(COMMON_ERROR_LOCATION());
//   // caller.ExecutableName == u"agent", caller.ModuleName == u"libbackup_addon_module.so"
#pragma once
#include <cstdint>
#include <string_view>

#include "core/common/error_location.h"
#include "core/common/string.h"

// Copied by value; any thread.
struct CallerIdentity {
  // The file names of GetExecutablePath and GetModulePathWide, and `location`'s id.
  explicit CallerIdentity(const Common::ErrorLocation& location);

  Common::String ExecutableName;
  Common::String ModuleName;
  uint64_t LocationTag = 0;
};

// The target of "/proc/self/exe" (at most 4096 bytes) read in the system code page; empty when
// the link cannot be read or its bytes do not convert.
Common::String GetExecutablePath();

// This module's file path, each byte widened on its own (WidenPathBytes).
Common::String GetModulePathWide();

// The text after the last '/'; empty when `path` ends with '/', all of it when it has none.
Common::String GetFileNameOfPath(const Common::String& path);

namespace Detail {

// A byte below 0x80 becomes the same code unit, a byte from 0x80 up becomes 0xF800 | byte.
Common::String WidenPathBytes(std::string_view bytes);

}  // namespace Detail
