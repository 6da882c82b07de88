// Locations of the command unit's error sites: one file constant for the command unit.
#pragma once
#include <cstdint>

#include "core/common/error_location.h"

namespace Vum::Detail {

// Location ids of the command unit's sites are this constant plus the line of the site.
inline constexpr uint64_t kCommandFileConstant = 0x8d165e86fb8193ceull;
inline constexpr const char kCommandFile[] = "enterprise/common/vum/command/command.cpp";

constexpr Common::ErrorLocation CommandLocation(const char* function, uint32_t line) {
  return Common::ErrorLocation{kCommandFileConstant + line, kCommandFile, function, line};
}

}  // namespace Vum::Detail
