// The unit form of an item key: a composite with the string properties "ItemType", "LocalID"
// and one per key-tag entry named by its GUID text, and the traits "PrimaryKey" (nil) and
// "Is" = "Vesk::Qeb::ItemKey".
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"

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
// The texts of an array of strings, UTF-8, each once, first occurrence first; a unit that is
// no array, or an element that is no string, throws the type mismatch.
std::vector<std::string> Unit2ItemTypeIDs(const Lyx::View::Unit& unit);

// Adds "BrowsingSession" = a GUID unit of `session` to the composite `context` (replacing one
// there); another kind throws the type mismatch.
void AddBrowsingSession(Lyx::Construction::Unit& context, const Common::Guid& session,
                        const Lyx::Construction::UnitFactory& factory);

// An empty composite whose trait "Is" holds `class_name`: the pattern of every object of that
// class.
std::shared_ptr<Lyx::Construction::Unit> MakeTypePattern(const Lyx::Construction::UnitFactory& factory,
                                                         const Common::String& class_name);
// MakeTypePattern of "Vesk::Qeb::ItemType".
std::shared_ptr<Lyx::Construction::Unit> MakeItemTypePattern(const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Qeb
