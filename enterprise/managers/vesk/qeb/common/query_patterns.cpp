// Data-management patterns that select items.
#include "enterprise/managers/vesk/qeb/common/query_patterns.h"

#include <utility>

#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/managers/vesk/qeb/common/class_names.h"
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"

namespace Vesk::Qeb::Query::Patterns {
namespace {

const Lyx::StaticName kIs("Is");
const Lyx::StaticName kPrimaryKey("PrimaryKey");
const Lyx::StaticName kEqualValue("EqualValue");
const Lyx::StaticName kIncludedInArray("IncludedInArray");
const Lyx::StaticName kId("ID");
const Lyx::StaticName kParents("Parents");
const Lyx::StaticName kPathElement("PathElement");
const Lyx::StaticName kLocalId("LocalID");
const Lyx::StaticName kItemType("ItemType");

// The patterns are built straight on their units, with the view unit factory: the trees the
// constraints of the unit handles would make, without the handles' path lookups.

// Writes each entry into the key pattern as a string named by its GUID text.
class KeyTagBuilder final : public ItemKeyTagConsumer {
 public:
  KeyTagBuilder(Lyx::Construction::Unit& pattern, const Lyx::Construction::UnitFactory& factory)
      : pattern_(pattern), factory_(factory) {}
  bool Consume(const ItemKeyTagEntry& entry) override {
    Lyx::Util::AddProperty(pattern_, Lyx::StaticName::Owning(entry.GetGuid().ToString()),
                           NarrowStringToUnit(entry.GetValue().c_str(), factory_), factory_);
    return false;
  }

 private:
  Lyx::Construction::Unit& pattern_;
  const Lyx::Construction::UnitFactory& factory_;
};

const Lyx::Construction::UnitFactory& ViewFactory() { return *Lyx::GetViewUnitFactory(); }

// An empty composite whose trait "Is" holds `class_name`.
std::unique_ptr<Lyx::Construction::Unit> ClassPattern(const Common::String& class_name,
                                                      const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> pattern = factory.CreateComposite();
  Lyx::Util::AddTrait(*pattern, kIs, factory.CreateString(class_name), factory);
  return pattern;
}

std::unique_ptr<Lyx::Construction::Unit> KeyPattern(const ItemKey& key, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> pattern = ClassPattern(kItemKeyClass, factory);
  Lyx::Util::AddTrait(*pattern, kPrimaryKey, factory.CreateNil(), factory);
  Lyx::Util::AddProperty(*pattern, kLocalId, factory.CreateString(key.GetLocalID()), factory);
  Lyx::Util::AddProperty(*pattern, kItemType, NarrowStringToUnit(key.GetItemType().c_str(), factory), factory);
  KeyTagBuilder entries(*pattern, factory);
  key.EnumerateKeyTag(entries);
  return pattern;
}

// The item base pattern with "Parents" holding the parent's key pattern as "IncludedInArray".
std::unique_ptr<Lyx::Construction::Unit> ChildrenPattern(const ItemKey& parent,
                                                         const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> pattern = ClassPattern(kItemClass, factory);
  std::unique_ptr<Lyx::Construction::Unit> parents = factory.CreateArray();
  Lyx::Util::AddTrait(*parents, kIncludedInArray, KeyPattern(parent, factory), factory);
  Lyx::Util::AddProperty(*pattern, kParents, std::move(parents), factory);
  return pattern;
}

}  // namespace

Lyx::Unit MakeItemBasePattern() { return Lyx::Unit(ClassPattern(kItemClass, ViewFactory())); }

Lyx::Unit MakeItemKeyPattern(const ItemKey& key) { return Lyx::Unit(KeyPattern(key, ViewFactory())); }

std::shared_ptr<Lyx::Construction::Unit> MakeItemPattern(const ItemKey& key) {
  const Lyx::Construction::UnitFactory& factory = ViewFactory();
  std::shared_ptr<Lyx::Construction::Unit> pattern = ClassPattern(kItemClass, factory);
  std::unique_ptr<Lyx::Construction::Unit> id = factory.CreateComposite();
  Lyx::Util::AddTrait(*id, kEqualValue, KeyPattern(key, factory), factory);
  Lyx::Util::AddProperty(*pattern, kId, std::move(id), factory);
  return pattern;
}

Lyx::Unit MakeChildrenBasePattern(const ItemKey& parent) { return Lyx::Unit(ChildrenPattern(parent, ViewFactory())); }

std::shared_ptr<Lyx::Construction::Unit> MakeChildrenPattern(const ItemKey& parent) {
  return ChildrenPattern(parent, ViewFactory());
}

std::shared_ptr<Lyx::Construction::Unit> MakeChildPattern(const ItemKey& parent, const Common::String& path_element) {
  const Lyx::Construction::UnitFactory& factory = ViewFactory();
  std::shared_ptr<Lyx::Construction::Unit> pattern = ChildrenPattern(parent, factory);
  Lyx::Util::AddProperty(*pattern, kPathElement, factory.CreateString(path_element), factory);
  return pattern;
}

}  // namespace Vesk::Qeb::Query::Patterns
