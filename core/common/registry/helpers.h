// Reading one registry setting as a 32-bit number.
//
//   uint32_t limit = 0;
//   Common::Error e = Common::RegistryReadValue(Common::kHkeyLocalMachine, u"Software\\Brimtel\\Jobs", u"Limit",
//                                               limit, 0);
#pragma once
#include <cstdint>
#include <functional>

#include "core/common/error.h"
#include "core/common/registry/reg_value_data.h"
#include "core/common/registry/registry.h"

namespace Common {

namespace RegistryError {
inline constexpr uint32_t kValueKindUnexpected = 0xBE0083;
}  // namespace RegistryError

// Reads one value as ReadRegistryValue does; `value` is meaningful only on success.
using RegistryValueReader = std::function<Error(uintptr_t root, const char16_t* path, const char16_t* name,
                                                RegValueData& value, uint8_t flags)>;

// The value `name` of the key `path` below `root`, read by `reader`, as a 32-bit number. The
// reader's error comes back unchanged; a value of another kind gives 0xBE0083. `value` is set
// only on success.
[[nodiscard]] Error RegistryReadValue(uintptr_t root, const char16_t* path, const char16_t* name, uint32_t& value,
                                      uint8_t flags, const RegistryValueReader& reader);
// The same through ReadRegistryValue.
[[nodiscard]] Error RegistryReadValue(uintptr_t root, const char16_t* path, const char16_t* name, uint32_t& value,
                                      uint8_t flags);

}  // namespace Common
