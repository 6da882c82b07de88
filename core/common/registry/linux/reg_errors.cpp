// Registry error values.
#include "core/common/registry/linux/reg_errors.h"

#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
#include "core/common/placeholders.h"

namespace Registry {
namespace {

// The wide type has to match the UTF-16 pointer handed to Make; with another type the slot would
// be filled from a member of the value that was never set.
constexpr Common::ErrorParameterSpec kKeyParameter[] = {{"Key", Common::ErrorParameterType::kWide}};
constexpr Common::ErrorParameterSpec kValueParameter[] = {{"Value", Common::ErrorParameterType::kWide}};
// Records keep a pointer to their kind, and the kind borrows its parameter array, so both have
// static storage. Being constant-initialized, the kinds are also ready for errors raised while
// other static objects are being built.
constinit const Common::ParameterizedErrorKind kKeyKind("Key,$module", kKeyParameter);
constinit const Common::ParameterizedErrorKind kValueKind("Value,$module", kValueParameter);

// Gives the localized text or pattern of a code, and null for a code not listed. MakeError passes
// that null on, while Substituted turns it into an empty text.
const char16_t* TextOf(uint32_t code) noexcept {
  using namespace Common::Texts;
  switch (code) {
    case Common::RegistryError::kCannotCreateHere: return Common::LookupLocalizedText(kRegistryCannotCreateHere);
    case Common::RegistryError::kUnknownRoot: return Common::LookupLocalizedText(kRegistryUnknownRoot);
    case Common::RegistryError::kValueUnreadable: return Common::LookupLocalizedText(kRegistryValueUnreadable);
    case Common::RegistryError::kValueTypeUnknown: return Common::LookupLocalizedText(kRegistryValueTypeUnknown);
    case Common::RegistryError::kItemDeleted: return Common::LookupLocalizedText(kRegistryItemDeleted);
    case Common::RegistryError::kNodeDeleted: return Common::LookupLocalizedText(kRegistryNodeDeleted);
    case Common::RegistryError::kDirectoryFailed: return Common::LookupLocalizedText(kRegistryDirectoryFailed);
    case Common::RegistryError::kElementNotChild: return Common::LookupLocalizedText(kRegistryElementNotChild);
    case Common::RegistryError::kKeyNotFound: return Common::LookupLocalizedText(kRegistryKeyNotFound);
    case Common::RegistryError::kValueNotFound: return Common::LookupLocalizedText(kRegistryValueNotFound);
    default: return nullptr;
  }
}

// Null is sorted out before any String is built from it: no pattern gives an empty message, and a
// null argument makes "{0}" vanish from the text.
Common::String Substituted(const char16_t* pattern, const char16_t* argument) {
  if (pattern == nullptr) return Common::String();
  return Common::SubstitutePlaceholders(Common::String(pattern), {Common::String(argument ? argument : u"")});
}

}  // namespace

// Uses the text as it stands, with no substitution and no parameter; the two functions below serve
// errors that name a key or a value.
Common::Error MakeError(uint32_t code, const Common::ErrorLocation& location) noexcept {
  return Common::Error(code, TextOf(code), location);
}

Common::Error MakeKeyNotFound(const char16_t* path, const Common::ErrorLocation& location) noexcept {
  try {
    const Common::String text = Substituted(TextOf(Common::RegistryError::kKeyNotFound), path);
    // The path goes in twice, inside the message and as the "Key" parameter, so a reader can fetch
    // it without parsing the text. `text` ends with this block, which works because Make copies
    // what it does not keep by pointer.
    return kKeyKind.Make(Common::RegistryError::kKeyNotFound, text.c_str(), {path}, location);
  } catch (...) {
    // Building the strings can throw, and an exception leaving a noexcept function would end the
    // process. The ready-made record reports the failure instead.
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

Common::Error MakeValueError(uint32_t code, const char16_t* name, const Common::ErrorLocation& location) noexcept {
  try {
    // Every code other than kValueNotFound gets the "value gone" pattern, even one that TextOf
    // knows. The record still carries the code that was passed in, so a new code with its own
    // wording needs a branch here.
    const char16_t* pattern = code == Common::RegistryError::kValueNotFound
                                  ? TextOf(code)
                                  : Common::LookupLocalizedText(Common::Texts::kRegistryValueGone);
    const Common::String text = Substituted(pattern, name);
    return kValueKind.Make(code, text.c_str(), {name}, location);
  } catch (...) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace Registry
