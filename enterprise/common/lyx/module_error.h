// Object-model errors: the exception type, the codes 0xfa00NN and the record kind whose
// records answer "TraceLevel" = 1.
//
//   throw Lyx::ModuleError(Lyx::Detail::MakeObjectModelError(
//       Lyx::kErrorNullItem, Common::LookupLocalizedText(Common::Texts::kLyxNullItem), location));
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/error_location.h"

namespace Lyx {

// The object model's exception: a Common::Error under its own type, sharing the record chain
// of the error it is made from. A handler of Common::Error catches it too.
class ModuleError : public Common::Error {
 public:
  ModuleError() = default;
  explicit ModuleError(const Common::Error& error) noexcept : Common::Error(error) {}
};

// Something the operation needs is missing or has the wrong form.
inline constexpr uint32_t kErrorMissingOrInvalid = 0xfa0001;
// A unit's kind is not the kind expected.
inline constexpr uint32_t kErrorTypeMismatch = 0xfa000a;
// A null item where a unit, a trait or a property is required.
inline constexpr uint32_t kErrorNullItem = 0xfa000b;
// An operation cannot be applied to the given units.
inline constexpr uint32_t kErrorNotApplicable = 0xfa000c;
// A property of a given name is not there.
inline constexpr uint32_t kErrorPropertyNotFound = 0xfa000d;
// A match pattern is malformed.
inline constexpr uint32_t kErrorMalformedPattern = 0xfa000e;
// An array index is out of range.
inline constexpr uint32_t kErrorIndexOutOfRange = 0xfa000f;
// Assignment: the target composite lacks a property of the source.
inline constexpr uint32_t kErrorAssignMissingProperty = 0xfa0010;
// Assignment: the source and target kinds differ.
inline constexpr uint32_t kErrorAssignKindMismatch = 0xfa0011;
// Assignment: a trait of the source is missing on the target.
inline constexpr uint32_t kErrorAssignMissingTrait = 0xfa0012;
// A data accessor has no unit.
inline constexpr uint32_t kErrorInvalidAccessor = 0xfa0016;
// A unit cannot be converted or cast to the type asked for.
inline constexpr uint32_t kErrorConversion = 0xfa0018;
// Writing a data object into units failed.
inline constexpr uint32_t kErrorSerialization = 0xfa0019;
// Reading a data object from units failed.
inline constexpr uint32_t kErrorDeserialization = 0xfa001a;
// A path names a branch that does not exist.
inline constexpr uint32_t kErrorBranchNotFound = 0xfa001b;
// Several traits of a name where exactly one is expected.
inline constexpr uint32_t kErrorTraitNotUnique = 0xfa001c;
// No trait of a name where exactly one is expected.
inline constexpr uint32_t kErrorTraitMissing = 0xfa001d;
// A shared unit holder holds no unit.
inline constexpr uint32_t kErrorEmptyUnitHolder = 0xfa001f;
// A read-only data accessor has no unit.
inline constexpr uint32_t kErrorInvalidConstAccessor = 0xfa0020;
// The unit byte form is malformed.
inline constexpr uint32_t kErrorMalformedByteForm = 0xfa0021;

namespace Detail {

// One record of the object model's kind: `text` (kept by pointer when it lies in the text
// bundle, else copied; may be null), the number "TraceLevel" = 1 and "$module". Code 0 gives
// the empty error; exhausted memory the out-of-memory error. Never throws.
Common::Error MakeObjectModelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location) noexcept;

}  // namespace Detail
}  // namespace Lyx
