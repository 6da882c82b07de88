// The root boxes of unit handles: a shared cell holding the shared root, so that every handle
// derived from one handle sees a root put into or taken out of the cell.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// The cell may hold null (no root). The counts of the cell and of the root are atomic; the
// cell's content is not guarded.
using ViewRootBox = std::shared_ptr<std::shared_ptr<const View::Unit>>;
using ConstructionRootBox = std::shared_ptr<std::shared_ptr<Construction::Unit>>;

}  // namespace Lyx::Detail
