// The class names that items, item types and item keys carry in their "Is" traits and that
// patterns select them by.
#pragma once
#include "core/common/string.h"

namespace Vesk::Qeb {

inline const Common::String kItemClass = u"Vesk::Qeb::Item";
inline const Common::String kItemTypeClass = u"Vesk::Qeb::ItemType";
inline const Common::String kItemKeyClass = u"Vesk::Qeb::ItemKey";

}  // namespace Vesk::Qeb
