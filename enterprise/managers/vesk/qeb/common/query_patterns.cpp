// Data-management patterns that select items.
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"

#include <utility>

#include "enterprise/common/lyx/pattern_constraints.h"
#include "enterprise/common/lyx/primary_key.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/managers/vesk/qeb/common/class_names.h"
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"

namespace Vesk::Qeb::Query::Patterns {
namespace {

// Writes each entry into the key pattern as a string named by its GUID text.
class KeyTagBuilder final : public ItemKeyTagConsumer {
 public:
  explicit KeyTagBuilder(Lyx::Unit pattern) : pattern_(std::move(pattern)) {}
  bool Consume(const ItemKeyTagEntry& entry) override {
    Lyx::Unit child = pattern_[entry.GetGuid().ToString()];
    child.Set(NarrowStringToUnit(entry.GetValue().c_str(), *child.GetUnitFactory()));
    return false;
  }

 private:
  Lyx::Unit pattern_;
};

}  // namespace

Lyx::Unit MakeItemBasePattern() {
  Lyx::Unit pattern;
  pattern.ApplyConstraint(MakeIsConstraint(kItemClass));
  return pattern;
}

Lyx::Unit MakeItemKeyPattern(const ItemKey& key) {
  Lyx::Unit pattern;
  pattern.ApplyConstraint(MakeIsConstraint(kItemKeyClass));
  Lyx::MarkPrimaryKey(pattern);
  Lyx::Unit local_id = pattern["LocalID"];
  local_id.Set(local_id.GetUnitFactory()->CreateString(key.GetLocalID()));
  Lyx::Unit item_type = pattern["ItemType"];
  item_type.Set(NarrowStringToUnit(key.GetItemType().c_str(), *item_type.GetUnitFactory()));
  KeyTagBuilder entries(pattern);
  key.EnumerateKeyTag(entries);
  return pattern;
}

std::shared_ptr<Lyx::Construction::Unit> MakeItemPattern(const ItemKey& key) {
  Lyx::Unit pattern = MakeItemBasePattern();
  pattern["ID"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(MakeItemKeyPattern(key)));
  return pattern.GetShared();
}

Lyx::Unit MakeChildrenBasePattern(const ItemKey& parent) {
  Lyx::Unit pattern = MakeItemBasePattern();
  pattern["Parents"].ApplyConstraint(Lyx::Detail::MakeIncludedInArrayConstraint(MakeItemKeyPattern(parent)));
  return pattern;
}

std::shared_ptr<Lyx::Construction::Unit> MakeChildrenPattern(const ItemKey& parent) {
  return MakeChildrenBasePattern(parent).GetShared();
}

std::shared_ptr<Lyx::Construction::Unit> MakeChildPattern(const ItemKey& parent, const Common::String& path_element) {
  Lyx::Unit pattern = MakeChildrenBasePattern(parent);
  Lyx::Unit child = pattern["PathElement"];
  child.Set(child.GetUnitFactory()->CreateString(path_element));
  return pattern.GetShared();
}

}  // namespace Vesk::Qeb::Query::Patterns
