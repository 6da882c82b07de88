#include "enterprise/common/runtime/component_registry.h"

#include <map>
#include <string>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/strings/utf8.h"

namespace Runtime {
namespace {

// Filled during static initialisation, read without a lock afterwards.
const std::map<uint32_t, const char*> kServiceNames = {
    {304, "Vum::MesssageProcessor"},
    {344, "Core::Sessions::SessionManager"},
    {298, "Lyx::UnitFactoryProvider"},
    {144, "TaskManagement::TaskManager"},
    {145, "MachineManagement::MachineManager"},
    {273, "Zud::ObjectRegistry"},
    {272, "Zud::PostOffice"},
    {292, "EnvironmentAccessor"},
    {182, "ConfigurationManagement::ConfigurationManager"},
    {319, "Messaging::MessagingSystem"},
};

Common::String Pattern(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? Common::String() : Common::String(text);
}

// The service as the texts name it: its table name, or its id in decimal.
Common::String ServiceLabel(uint32_t id, bool& named) {
  const char* name = GetServiceName(id);
  named = *name != 0;
  if (named) return Common::MakeU16String(name);
  return Common::MakeU16String(std::to_string(static_cast<unsigned long long>(id)).c_str());
}

}  // namespace

const char* GetServiceName(uint32_t id) {
  const auto found = kServiceNames.find(id);
  return found == kServiceNames.end() ? "" : found->second;
}

Common::Error MakeNotFoundError(uint32_t id) {
  bool named = false;
  const Common::String label = ServiceLabel(id, named);
  const Common::String text = Common::SubstitutePlaceholders(
      Pattern(named ? Common::Texts::kServiceMissingNamed : Common::Texts::kServiceMissingUnnamed), {label});
  return Common::Error(kServiceNotFoundCode, text.c_str(), COMMON_ERROR_LOCATION());
}

Common::Error MakeBadCastError(uint32_t id, const char* type_name) {
  bool named = false;
  const Common::String label = ServiceLabel(id, named);
  const Common::String type = Common::MakeU16String(type_name == nullptr ? "" : type_name);
  const Common::String text = Common::SubstitutePlaceholders(
      Pattern(named ? Common::Texts::kServiceBadCastNamed : Common::Texts::kServiceBadCastUnnamed), {label, type});
  return Common::Error(kServiceBadCastCode, text.c_str(), COMMON_ERROR_LOCATION());
}

}  // namespace Runtime
