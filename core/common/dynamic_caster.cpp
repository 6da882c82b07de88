// Interfaces found by type name.
#include "core/common/dynamic_caster.h"

#include <string_view>

namespace Common {

void* DynamicCasterImpl::DynamicCast(const char* type_name) {
  if (type_name == nullptr) return nullptr;
  const auto found = interfaces_.find(std::string_view(type_name));
  return found == interfaces_.end() ? nullptr : found->second;
}

void DynamicCasterImpl::RegisterInterface(const char* type_name, void* interface_pointer) {
  interfaces_[std::string(type_name)] = interface_pointer;
}

}  // namespace Common
