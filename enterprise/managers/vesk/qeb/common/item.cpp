// Items of the item tree and their unit form.
#include "enterprise/managers/vesk/qeb/common/item.h"

#include <utility>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/managers/vesk/qeb/common/class_names.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"

namespace Vesk::Qeb {
namespace {

const Lyx::StaticName kId("ID");
const Lyx::StaticName kDisplayedName("DisplayedName");
const Lyx::StaticName kPathElement("PathElement");
const Lyx::StaticName kParents("Parents");
const Lyx::StaticName kAttributes("Attributes");
const Lyx::StaticName kFullPath("FullPath");
const Lyx::StaticName kIs("Is");

// The text of a string unit, read straight from an in-memory one; another kind throws the
// type mismatch.
const Common::String& StringOf(const Lyx::View::Unit& unit) {
  if (const auto* held = Lyx::Object<Lyx::ComplexValueHolder<Common::String>>::From(unit)) return held->GetValue().Get();
  return *Lyx::Util::GetValue<Common::String>(unit);
}

// Names copied from one literal share its text and are equal without a look at it.
bool SameName(const Lyx::StaticName& a, const Lyx::StaticName& b) { return a.GetText() == b.GetText() || a == b; }

// The values of an item's properties, found in one walk over its composite.
class ItemParts final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  // Reads an in-memory composite's properties directly, any other through its walk.
  void Collect(const Lyx::View::Unit& unit) {
    if (const auto* held = Lyx::Object<Lyx::CompositeValueHolder>::From(unit)) {
      for (const auto& property : held->GetValue().Properties()) Take(*property);
    } else if (const Lyx::View::CompositeValue* composite = Lyx::Detail::AsComposite(unit)) {
      composite->ForEach(*this);
    }
  }
  bool Process(const Lyx::View::Property& property) override {
    Take(property);
    return false;
  }
  const Lyx::View::Unit* id = nullptr;
  const Lyx::View::Unit* displayed_name = nullptr;
  const Lyx::View::Unit* path_element = nullptr;
  const Lyx::View::Unit* parents = nullptr;
  const Lyx::View::Unit* attributes = nullptr;

 private:
  void Take(const Lyx::View::Property& property) {
    const Lyx::StaticName& name = property.GetName();
    // The first byte picks the one name to compare with.
    switch (name.GetText()[0]) {
      case 'I':
        if (SameName(name, kId)) id = &property.GetValue();
        break;
      case 'D':
        if (SameName(name, kDisplayedName)) displayed_name = &property.GetValue();
        break;
      case 'P':
        if (SameName(name, kPathElement)) {
          path_element = &property.GetValue();
        } else if (SameName(name, kParents)) {
          parents = &property.GetValue();
        }
        break;
      case 'A':
        if (SameName(name, kAttributes)) attributes = &property.GetValue();
        break;
      default:
        break;
    }
  }
};

std::unique_ptr<Item> MakeItem(const ItemParts& parts, const Lyx::Construction::UnitFactory& factory) {
  ItemKey key = Unit2ItemKey(*parts.id);
  Common::String path = StringOf(*parts.path_element);
  Common::String name = StringOf(*parts.displayed_name);
  std::vector<ItemKey> parent_keys;
  if (parts.parents != nullptr) parent_keys = Unit2ItemKeys(*parts.parents);
  std::shared_ptr<const Lyx::View::Unit> attributes_copy;
  if (parts.attributes != nullptr) attributes_copy = Lyx::Util::Copy(*parts.attributes, factory);
  return std::make_unique<ReadOnlyItem>(std::move(key), std::move(path), std::move(parent_keys), std::move(name),
                                        std::move(attributes_copy));
}

std::unique_ptr<Item> ReadItem(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  ItemParts parts;
  parts.Collect(unit);
  if (parts.id == nullptr || parts.displayed_name == nullptr || parts.path_element == nullptr) {
    // A unit that lacks a part: the searches fail with their own errors.
    parts.id = &Lyx::Util::GetProperty(unit, kId).GetValue();
    parts.displayed_name = &Lyx::Util::GetProperty(unit, kDisplayedName).GetValue();
    parts.path_element = &Lyx::Util::GetProperty(unit, kPathElement).GetValue();
  }
  return MakeItem(parts, factory);
}

}  // namespace

std::unique_ptr<Lyx::Construction::Unit> Item2Unit(const Item& item, const Common::String& base_path,
                                                   const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateComposite();
  Lyx::Util::AddProperty(*unit, kId, ItemKey2Unit(item.GetKey(), factory), factory);
  Lyx::Util::AddProperty(*unit, kDisplayedName, factory.CreateString(item.GetDisplayedName()), factory);
  const Common::String path_element = item.GetPathElement();
  Lyx::Util::AddProperty(*unit, kPathElement, factory.CreateString(path_element), factory);
  Lyx::Util::AddProperty(*unit, kParents, ItemKeys2Unit(item.GetParents(), factory), factory);
  if (const std::shared_ptr<const Lyx::View::Unit> attributes = item.GetAttributes()) {
    Lyx::Util::AddProperty(*unit, kAttributes, Lyx::Util::Copy(*attributes, factory), factory);
  }
  const Common::String full_path = base_path.empty() ? path_element : base_path + u"/" + path_element;
  Lyx::Util::AddProperty(*unit, kFullPath, factory.CreateString(full_path), factory);
  Lyx::Util::AddTrait(*unit, kIs, factory.CreateString(kItemClass), factory);
  return unit;
}

std::unique_ptr<Item> Unit2Item(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  try {
    return ReadItem(unit, factory);
  } catch (const Common::Error& reason) {
    Common::Error error(kErrorItemUnitUnreadable, Common::LookupLocalizedText(Common::Texts::kQebItemUnitUnreadable),
                        COMMON_ERROR_LOCATION());
    error.SetReason(reason);
    throw error;
  }
}

}  // namespace Vesk::Qeb
