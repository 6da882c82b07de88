// The type-mismatch errors: a unit's kind is not the kind expected (code 0xfa000a).
//
//   if (kind != Lyx::IndexOf(Lyx::ValueTypeIndex::kArray))
//     throw Lyx::Util::Detail::MakeTypeMismatchError(Lyx::IndexOf(Lyx::ValueTypeIndex::kArray), kind);
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Util::Detail {

// The plain type-mismatch text without kinds. Returns, never throws.
Common::Error MakeTypeMismatchError() noexcept;
// Names both kinds (Lyx::Util::GetValueTypeName), expected first. Returns, never throws.
Common::Error MakeTypeMismatchError(uint32_t expected, uint32_t actual) noexcept;
// Names the property, then both kinds. Returns, never throws.
Common::Error MakePropertyTypeMismatchError(const StaticName& property, uint32_t expected, uint32_t actual) noexcept;

// Throws MakeTypeMismatchError(expected, actual) as Lyx::ModuleError.
[[noreturn]] void ThrowTypeMismatch(uint32_t expected, uint32_t actual);

}  // namespace Lyx::Util::Detail
