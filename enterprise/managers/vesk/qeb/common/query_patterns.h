// Data-management patterns that select items: by key, the children of a parent, one child by
// its path element.
//
//   std::shared_ptr<Lyx::Construction::Unit> pattern = Vesk::Qeb::Query::Patterns::MakeItemPattern(key);
//   post_office.Report(CORE_ENTRY_POINT(), Zud::ViewSpec(pattern, nullptr), reader, handler);
//
// Each pattern is a new tree made with the view unit factory. Errors of the object model and
// of the factory pass through; nothing is returned then.
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Qeb::Query::Patterns {

// An empty composite declaring the class "Vesk::Qeb::Item".
Lyx::Unit MakeItemBasePattern();
// "Is" = "Vesk::Qeb::ItemKey", "PrimaryKey", "LocalID" and "ItemType" as strings, and one
// string per key-tag entry named by its GUID text, holding the value as added.
Lyx::Unit MakeItemKeyPattern(const ItemKey& key);
// Items whose "ID" equals the key.
std::shared_ptr<Lyx::Construction::Unit> MakeItemPattern(const ItemKey& key);
// Items whose "Parents" include the parent's key.
Lyx::Unit MakeChildrenBasePattern(const ItemKey& parent);
std::shared_ptr<Lyx::Construction::Unit> MakeChildrenPattern(const ItemKey& parent);
// Children of the parent whose "PathElement" is `path_element` (also when it is empty).
std::shared_ptr<Lyx::Construction::Unit> MakeChildPattern(const ItemKey& parent, const Common::String& path_element);

}  // namespace Vesk::Qeb::Query::Patterns
