// Meta-information of serialized values: the traits of a value's type and of its field.
//
//   static const Serialization::MetaInfo kItemKeyInfo = Serialization::MakeMetaInfo(
//       {{"Is", Serialization::kStringValue, "Vesk::Qeb::ItemKey"}, {"PrimaryKey", Serialization::kNilValue, ""}});
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

namespace Serialization {

// The two value kinds of a meta-information trait.
inline constexpr char kStringValue[] = "StringValue";
inline constexpr char kNilValue[] = "NilValue";

// Three NUL-terminated texts that point at literals: the trait name, the value kind
// (kStringValue or kNilValue) and the value text ("" for kNilValue).
struct MetaInfoTrait {
  const char* Name;
  const char* ValueKind;
  const char* Value;
};

// A shared, immutable list of traits; the empty meta-information is null. Lists are built at
// start-up and shared read-only between threads (the shares are counted atomically).
using MetaInfo = std::shared_ptr<const std::vector<MetaInfoTrait>>;

// A new list holding `traits` in order; throws std::bad_alloc when memory is exhausted.
MetaInfo MakeMetaInfo(std::initializer_list<MetaInfoTrait> traits);

// Both empty, or both present with the same number of traits whose three texts are equal
// position by position (byte-wise; a null text reads as ""). An empty list and a present one
// are unequal, also when the present list holds no trait.
bool MetaInfosEqual(const MetaInfo& left, const MetaInfo& right) noexcept;

}  // namespace Serialization
