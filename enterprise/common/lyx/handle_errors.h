// The errors of the unit handles. Each maker returns the error (of the object model's record
// kind, "TraceLevel" = 1); callers throw it as Common::Error, not as Lyx::ModuleError. Exhausted
// memory gives the out-of-memory error. None throws.
#pragma once
#include <string_view>

#include "core/common/error.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// 0xfa0001 "Invalid iterator access attempt".
Common::Error InvalidIteratorAccessAttempt() noexcept;
// 0xfa0001 "Composite unit expected: {0}", {0} = the path.
Common::Error UnitCompositeExpected(std::u16string_view path) noexcept;
// 0xfa0018 "Failed to convert unit at '{0}'", {0} = the path.
Common::Error MakeFailedToConvertError(std::u16string_view path) noexcept;

// 0xfa0001 with the localized text naming the path: no unit is there to read.
Common::Error UnitMissingPropertyAccess(std::u16string_view path) noexcept;
// 0xfa0001: the unit at the path is not an array.
Common::Error UnitArrayExpected(std::u16string_view path) noexcept;
// 0xfa0001: no match pattern was given for the unit at the path.
Common::Error MatchTraitPatternNullPointer(std::u16string_view path) noexcept;
// 0xfa0001 naming the trait, then the path: the handle has no root.
Common::Error EmptyUnitTraitAccess(const StaticName& trait_name, std::u16string_view path) noexcept;
// 0xfa0001 naming the trait, then the path: no unit is at the path.
Common::Error UnitMissingTraitAccess(const StaticName& trait_name, std::u16string_view path) noexcept;

}  // namespace Lyx
