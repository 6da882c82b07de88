// The key that names one serialized value: its name, the flag word of its module and the
// meta-information of its type and field.
//
//   const Serialization::Key key("Schedule", 7, Serialization::GetMetaInfo<Schedule>(), field_info, false);
//   serializer.BeginObject(key);
#pragma once
#include <cstdint>
#include <string>

#include "enterprise/serialize/meta_info.h"

namespace Serialization {

// A small value: copies copy the name and share both meta-information lists. Used by one
// thread at a time; keys sharing a list may live on different threads.
class Key {
 public:
  // Name = copy of `name`, Flags 0, no meta-information. A null `name` throws
  // std::logic_error "basic_string: construction from null is not valid".
  Key(const char* name, bool is_item);
  // The same with the flag word and shares of both lists.
  Key(const char* name, uint64_t flags, const MetaInfo& type_info, const MetaInfo& field_info, bool is_item);

  Key(const Key&) = default;
  Key(Key&&) noexcept = default;
  Key& operator=(const Key&) = default;
  Key& operator=(Key&&) noexcept = default;
  // Releases FieldInfo, then TypeInfo, then the name (reverse member order).
  ~Key() = default;

  std::string Name;
  // The module number when a flags scope changed the serializer's flag word for this value.
  uint64_t Flags = 0;
  MetaInfo TypeInfo;
  MetaInfo FieldInfo;
  // True on the element key "item" that readers build to walk a container.
  bool IsItem = false;
  // Always 0; copied along and never read.
  uint32_t Reserved = 0;
  uint64_t ReservedWord = 0;
};

// Equal names (same bytes) and equal TypeInfo and FieldInfo (MetaInfosEqual); Flags, IsItem
// and the reserved values take no part.
bool operator==(const Key& left, const Key& right) noexcept;

}  // namespace Serialization
