// The wrapper values of data types.
#include "enterprise/serialize/optional.h"

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"

namespace Core::Detail {
namespace {

constexpr uint64_t kFileConstant = 0x3b51d0c7a2e96f14ull;
// Used twice below: as the reported line and as the offset added to kFileConstant, here giving
// 0x3b51d0c7a2e96f5b, so changing it alters both.
constexpr uint32_t kGetLine = 71;

}  // namespace

// Defined out of line so that optional.h, a template header, needs no error headers.
void ThrowOptionalEmpty() {
  throw Common::Error(kErrorOptionalEmpty, Common::LookupLocalizedText(Common::Texts::kOptionalEmpty),
                      Common::ErrorLocation{kFileConstant + kGetLine, "../../../include/enterprise/common/optional",
                                            "Get", kGetLine});
}

}  // namespace Core::Detail
