// The type-mismatch errors.
#include "enterprise/common/lyx/types_mismatch.h"

#include <new>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util::Detail {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x40b7f506922567cbull;

// The localized pattern of `text_key` with "{N}" filled by argument N.
Common::Error MakeFilled(uint32_t text_key, const std::vector<Common::String>& arguments,
                         const Common::ErrorLocation& location) noexcept {
  try {
    const char16_t* pattern = Common::LookupLocalizedText(text_key);
    const Common::String text = Common::SubstitutePlaceholders(pattern ? Common::String(pattern) : Common::String(), arguments);
    return Lyx::Detail::MakeObjectModelError(kErrorTypeMismatch, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace

Common::Error MakeTypeMismatchError() noexcept {
  return Lyx::Detail::MakeObjectModelError(kErrorTypeMismatch, Common::LookupLocalizedText(Common::Texts::kLyxTypeMismatch),
                                           COMMON_ERROR_LOCATION_AT(kFileConstant, "MakeTypeMismatchError", 50));
}

Common::Error MakeTypeMismatchError(uint32_t expected, uint32_t actual) noexcept {
  try {
    return MakeFilled(Common::Texts::kLyxTypeMismatchKinds, {GetValueTypeName(expected), GetValueTypeName(actual)},
                      COMMON_ERROR_LOCATION_AT(kFileConstant, "MakeTypeMismatchError", 62));
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error MakePropertyTypeMismatchError(const StaticName& property, uint32_t expected, uint32_t actual) noexcept {
  try {
    return MakeFilled(Common::Texts::kLyxPropertyTypeMismatch,
                      {Common::MakeU16String(property.GetText()), GetValueTypeName(expected), GetValueTypeName(actual)},
                      COMMON_ERROR_LOCATION_AT(kFileConstant, "MakePropertyTypeMismatchError", 69));
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

void ThrowTypeMismatch(uint32_t expected, uint32_t actual) {
  throw ModuleError(MakeTypeMismatchError(expected, actual));
}

}  // namespace Lyx::Util::Detail
