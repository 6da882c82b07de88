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
