#include "enterprise/common/zud/detail/zud_error.h"

#include "core/common/parameterized_error.h"

namespace Zud::Detail {
namespace {

constexpr Common::ErrorParameterSpec kTraceLevelParameters[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kTraceLevelKind("TraceLevel,$module", kTraceLevelParameters);

}  // namespace

Common::Error MakeError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location) {
  return kTraceLevelKind.Make(code, text, {uint64_t{1}}, location);
}

}  // namespace Zud::Detail
