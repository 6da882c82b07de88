// What a data-management request concerns: a match pattern and its options.
//
//   Zud::ViewSpec view{pattern.GetShared(), nullptr};
//   Zud::ViewSpec done = Vum::MakeCompletedStatePattern(view);
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/lyx/forward.h"

namespace Zud {

// Copying shares both units; neither is changed once held.
struct ViewSpec {
  ViewSpec() = default;
  ViewSpec(std::shared_ptr<const Lyx::View::Unit> view_pattern, std::shared_ptr<const Lyx::View::Unit> view_options)
      : pattern(std::move(view_pattern)), options(std::move(view_options)) {}
  // The pattern of `view` with `view_options`.
  ViewSpec(const ViewSpec& view, std::shared_ptr<const Lyx::View::Unit> view_options)
      : pattern(view.pattern), options(std::move(view_options)) {}

  // The match pattern that selects objects.
  std::shared_ptr<const Lyx::View::Unit> pattern;
  // A composite of options, or empty.
  std::shared_ptr<const Lyx::View::Unit> options;
};

}  // namespace Zud
