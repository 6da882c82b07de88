// Meta-information of serialized values.
#include "enterprise/serialize/meta_info.h"

#include <cstring>

namespace Serialization {
namespace {

bool TextsEqual(const char* left, const char* right) noexcept {
  return std::strcmp(left == nullptr ? "" : left, right == nullptr ? "" : right) == 0;
}

}  // namespace

MetaInfo MakeMetaInfo(std::initializer_list<MetaInfoTrait> traits) {
  return std::make_shared<const std::vector<MetaInfoTrait>>(traits);
}

const MetaInfo& EmptyMetaInfo() noexcept {
  static const MetaInfo empty;
  return empty;
}

MetaInfo MakeTypeRecord(const char* type_name, std::initializer_list<MetaInfoTrait> more) {
  auto traits = std::make_shared<std::vector<MetaInfoTrait>>();
  traits->reserve(1 + more.size());
  traits->push_back({"Is", kStringValue, type_name});
  traits->insert(traits->end(), more.begin(), more.end());
  return traits;
}

bool TextLess::operator()(const char* left, const char* right) const noexcept {
  // strcmp compares the bytes as unsigned char.
  return std::strcmp(left, right) < 0;
}

FieldMetaInfoMap::FieldMetaInfoMap(std::initializer_list<FieldTraits> fields) {
  for (const FieldTraits& field : fields) entries_[field.Field] = MakeMetaInfo(field.Traits);
}

const MetaInfo& FieldMetaInfoMap::Find(const char* field) const noexcept {
  const auto found = entries_.find(field);
  return found == entries_.end() ? EmptyMetaInfo() : found->second;
}

bool MetaInfosEqual(const MetaInfo& left, const MetaInfo& right) noexcept {
  if (left == nullptr || right == nullptr) return left == nullptr && right == nullptr;
  if (left == right) return true;
  if (left->size() != right->size()) return false;
  for (size_t i = 0; i < left->size(); ++i) {
    const MetaInfoTrait& a = (*left)[i];
    const MetaInfoTrait& b = (*right)[i];
    if (!TextsEqual(a.Name, b.Name) || !TextsEqual(a.ValueKind, b.ValueKind) || !TextsEqual(a.Value, b.Value)) {
      return false;
    }
  }
  return true;
}

}  // namespace Serialization
