// The errors of the unit handles.
#include "enterprise/common/lyx/handle_errors.h"

#include <new>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/detail/pattern_error.h"
#include "enterprise/common/lyx/format_message.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x8bdfb2812bac7340ull;

Common::ErrorLocation At(const char* function, uint32_t line) {
  return COMMON_ERROR_LOCATION_AT(kFileConstant, function, line);
}

// A fixed text with "{0}" replaced by the path.
Common::Error MakePlainPathError(uint32_t code, const char16_t* text, std::u16string_view path,
                                 const Common::ErrorLocation& location) noexcept {
  try {
    const Common::String filled = Common::SubstitutePlaceholders(Common::String(text), {Common::String(path)});
    return Detail::MakeObjectModelError(code, filled.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

// The localized text of `text_key` with "{0}" replaced by the path.
Common::Error MakeLocalizedPathError(uint32_t text_key, std::u16string_view path,
                                     const Common::ErrorLocation& location) noexcept {
  try {
    return Detail::MakePatternError(kErrorMissingOrInvalid, text_key, {Common::String(path)}, location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error MakeTraitError(uint32_t text_key, const StaticName& trait_name, std::u16string_view path,
                             const Common::ErrorLocation& location) noexcept {
  try {
    const Common::String text = FormatMessage(Common::LookupLocalizedText(text_key),
                                              Common::MakeU16String(trait_name.GetText()), Common::String(path));
    return Detail::MakeObjectModelError(kErrorMissingOrInvalid, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace

Common::Error InvalidIteratorAccessAttempt() noexcept {
  return Detail::MakeObjectModelError(kErrorMissingOrInvalid, u"Invalid iterator access attempt",
                                      At("InvalidIteratorAccessAttempt", __LINE__));
}

Common::Error UnitCompositeExpected(std::u16string_view path) noexcept {
  return MakePlainPathError(kErrorMissingOrInvalid, u"Composite unit expected: {0}", path,
                            At("UnitCompositeExpected", __LINE__));
}

Common::Error MakeFailedToConvertError(std::u16string_view path) noexcept {
  return MakePlainPathError(kErrorConversion, u"Failed to convert unit at '{0}'", path,
                            At("MakeFailedToConvertError", __LINE__));
}

Common::Error UnitMissingPropertyAccess(std::u16string_view path) noexcept {
  return MakeLocalizedPathError(Common::Texts::kLyxUnitMissingAtPath, path, At("UnitMissingPropertyAccess", __LINE__));
}

Common::Error UnitArrayExpected(std::u16string_view path) noexcept {
  return MakeLocalizedPathError(Common::Texts::kLyxUnitArrayExpected, path, At("UnitArrayExpected", __LINE__));
}

Common::Error MatchTraitPatternNullPointer(std::u16string_view path) noexcept {
  return MakeLocalizedPathError(Common::Texts::kLyxMatchPatternMissing, path,
                                At("MatchTraitPatternNullPointer", __LINE__));
}

Common::Error EmptyUnitTraitAccess(const StaticName& trait_name, std::u16string_view path) noexcept {
  return MakeTraitError(Common::Texts::kLyxTraitWithoutRoot, trait_name, path, At("EmptyUnitTraitAccess", __LINE__));
}

Common::Error UnitMissingTraitAccess(const StaticName& trait_name, std::u16string_view path) noexcept {
  return MakeTraitError(Common::Texts::kLyxTraitOnMissingUnit, trait_name, path, At("UnitMissingTraitAccess", __LINE__));
}

}  // namespace Lyx
