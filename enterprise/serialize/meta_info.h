// Meta-information of serialized values: the traits of a value's type and of its field.
//
//   static const Serialization::MetaInfo kItemKeyInfo = Serialization::MakeMetaInfo(
//       {{"Is", Serialization::kStringValue, "Vesk::Qeb::ItemKey"}, {"PrimaryKey", Serialization::kNilValue, ""}});
#pragma once
#include <initializer_list>
#include <map>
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

// The empty meta-information (a null list), shared by every key without type record or traits.
const MetaInfo& EmptyMetaInfo() noexcept;

// A type record: {"Is", kStringValue, `type_name`} followed by `more` traits.
MetaInfo MakeTypeRecord(const char* type_name, std::initializer_list<MetaInfoTrait> more = {});

// The static type record of a data type; specialised in the source unit that declares T.
template <typename T>
const MetaInfo& GetMetaInfo();

// Byte-wise order of NUL-terminated texts.
struct TextLess {
  bool operator()(const char* left, const char* right) const noexcept;
};

// The field traits of one type: field name (a literal) to the MetaInfo of its traits; only
// fields with traits are in it. Built once at start-up and read-only afterwards.
class FieldMetaInfoMap {
 public:
  struct FieldTraits {
    const char* Field;
    std::initializer_list<MetaInfoTrait> Traits;
  };

  // Entries in declaration order; a field named twice keeps the later list.
  FieldMetaInfoMap(std::initializer_list<FieldTraits> fields);

  // The traits of `field`, or the empty MetaInfo when it has none.
  const MetaInfo& Find(const char* field) const noexcept;
  size_t Size() const noexcept { return entries_.size(); }

 private:
  std::map<const char*, MetaInfo, TextLess> entries_;
};

}  // namespace Serialization
