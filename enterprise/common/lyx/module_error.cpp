// Object-model errors.
#include "enterprise/common/lyx/module_error.h"

#include "core/common/parameterized_error.h"

namespace Lyx::Detail {
namespace {

// Makes each object-model error from one shared record kind, filling its only declared parameter,
// a number, with a fixed trace level.
constexpr Common::ErrorParameterSpec kParameters[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
// constinit forces compile-time initialization, so code running during static initialization finds
// the kind ready.
constinit const Common::ParameterizedErrorKind kObjectModelErrorKind("TraceLevel,$module", kParameters);

// Every object-model record answers this trace level.
constexpr uint64_t kTraceLevel = 1;

}  // namespace

Common::Error MakeObjectModelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location) noexcept {
  return kObjectModelErrorKind.Make(code, text, {kTraceLevel}, location);
}

}  // namespace Lyx::Detail
