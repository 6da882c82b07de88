// The unit form of an item key: a composite with the string properties "ItemType", "LocalID"
// and one per key-tag entry named by its GUID text, and the traits "PrimaryKey" (nil) and
// "Is" = "Vesk::Qeb::ItemKey".
#pragma once
#include <memory>
#include <vector>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Qeb {

// A new composite made by `factory`, owned by the caller; factory errors pass through.
std::unique_ptr<Lyx::Construction::Unit> ItemKey2Unit(const ItemKey& key, const Lyx::Construction::UnitFactory& factory);

// The key of a unit of that form; traits are ignored, a property whose name is no GUID text
// gives the zero GUID, and a second entry of one GUID is dropped. A missing "ItemType" or
// "LocalID" throws the object model's property-not-found error; a unit that is no composite,
// or a property that holds no string, its type mismatch.
ItemKey Unit2ItemKey(const Lyx::View::Unit& unit);

}  // namespace Vesk::Qeb

namespace Vesk::Qeb {

// An array of the keys' units, in list order.
std::unique_ptr<Lyx::Construction::Unit> ItemKeys2Unit(const std::vector<ItemKey>& keys,
                                                       const Lyx::Construction::UnitFactory& factory);
// The keys of an array of key units, each once, first occurrence first; a unit that is no
// array throws the type mismatch, an element that is no key as Unit2ItemKey does.
std::vector<ItemKey> Unit2ItemKeys(const Lyx::View::Unit& unit);

}  // namespace Vesk::Qeb
