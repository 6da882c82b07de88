// Registry settings read as 32-bit numbers.
#include "core/common/registry/helpers.h"

#include "core/common/localized_text.h"

namespace Common {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = Detail::SourceFileConstant("helpers");

}  // namespace

Error RegistryReadValue(uintptr_t root, const char16_t* path, const char16_t* name, uint32_t& value, uint8_t flags,
                        const RegistryValueReader& reader) {
  RegValueData data;
  Error error = reader(root, path, name, data, flags);
  if (error.IsFailure()) return error;
  const uint32_t* number = boost::get<uint32_t>(&data);
  if (number == nullptr) {
    return Error(RegistryError::kValueKindUnexpected, LookupLocalizedText(Texts::kRegistryValueKindUnexpected),
                 COMMON_ERROR_LOCATION_AT(kFileConstant, "RegistryReadValue", 103));
  }
  value = *number;
  return Error();
}

Error RegistryReadValue(uintptr_t root, const char16_t* path, const char16_t* name, uint32_t& value, uint8_t flags) {
  return RegistryReadValue(root, path, name, value, flags, ReadRegistryValue);
}

}  // namespace Common
