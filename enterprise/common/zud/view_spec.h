// What a data-management request concerns: a match pattern and its options.
//
//   Zud::ViewSpec view{pattern.GetShared(), nullptr};
//   Zud::ViewSpec done = Vum::MakeCompletedStatePattern(view);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Zud {

// Copying shares both units; neither is changed once held.
struct ViewSpec {
  // The match pattern that selects objects.
  std::shared_ptr<const Lyx::View::Unit> pattern;
  // A composite of options, or empty.
  std::shared_ptr<const Lyx::View::Unit> options;
};

}  // namespace Zud
