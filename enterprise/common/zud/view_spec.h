// Which stored objects a data-management request concerns: a match pattern plus options.
//
//   Zud::ViewSpec spec(pattern);                 // no options
//   Zud::ViewSpec sorted(spec, sorted_options);  // the same pattern, other options
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/lyx/forward.h"

namespace Zud {

// A value; copies share both units, which nobody changes once a view holds them.
struct ViewSpec {
  ViewSpec() = default;
  // `options` may be empty.
  explicit ViewSpec(std::shared_ptr<const Lyx::View::Unit> pattern_unit,
                    std::shared_ptr<const Lyx::View::Unit> options_unit = nullptr)
      : pattern(std::move(pattern_unit)), options(std::move(options_unit)) {}
  // The pattern of `view` with `options_unit`.
  ViewSpec(const ViewSpec& view, std::shared_ptr<const Lyx::View::Unit> options_unit)
      : pattern(view.pattern), options(std::move(options_unit)) {}

  // The match pattern that selects objects; may be empty.
  std::shared_ptr<const Lyx::View::Unit> pattern;
  // A composite of options, or empty.
  std::shared_ptr<const Lyx::View::Unit> options;
};

}  // namespace Zud
