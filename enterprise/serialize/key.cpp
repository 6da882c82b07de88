// The key that names one serialized value.
#include "enterprise/serialize/key.h"

#include <stdexcept>

namespace Serialization {
namespace {

const char* CheckName(const char* name) {
  if (name == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  return name;
}

}  // namespace

Key::Key(const char* name, bool is_item) : Name(CheckName(name)), IsItem(is_item) {}

Key::Key(const char* name, uint64_t flags, const MetaInfo& type_info, const MetaInfo& field_info, bool is_item)
    : Name(CheckName(name)), Flags(flags), TypeInfo(type_info), FieldInfo(field_info), IsItem(is_item) {}

bool operator==(const Key& left, const Key& right) noexcept {
  return left.Name == right.Name && MetaInfosEqual(left.TypeInfo, right.TypeInfo) &&
         MetaInfosEqual(left.FieldInfo, right.FieldInfo);
}

}  // namespace Serialization
