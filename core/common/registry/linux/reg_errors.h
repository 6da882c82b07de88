// The registry's errors: each code with its localized text, and the not-found errors that
// carry the asked name.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/registry/registry.h"

// The location of this line, named after the registry operation `operation`.
#define REGISTRY_LOCATION(operation)                                                                      \
  (::Common::ErrorLocation{                                                                               \
      std::integral_constant<uint64_t, ::Common::Detail::SourceFileConstant(__FILE__)>::value + __LINE__, \
      __FILE__, operation, __LINE__})

namespace Registry {

// An error of `code` with its text and no parameters.
Common::Error MakeError(uint32_t code, const Common::ErrorLocation& location) noexcept;
// 0xBE0081 with "Key" = `path`.
Common::Error MakeKeyNotFound(const char16_t* path, const Common::ErrorLocation& location) noexcept;
// 0xBE0082 or 0xBE0062 with "Value" = `name`.
Common::Error MakeValueError(uint32_t code, const char16_t* name, const Common::ErrorLocation& location) noexcept;

}  // namespace Registry
