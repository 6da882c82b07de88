// The paths of every unit below a root that carries a trait of a given name.
//
//   std::vector<Common::String> paths;
//   Lyx::Util::CollectTraitPaths(root, "Nil", paths, false);  // {u".a", u".b.1"}
#pragma once
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Gets the paths of an enumeration one by one.
class PathConsumer : private ::Lyx::Detail::NonCopyable {
 public:
  PathConsumer() = default;
  virtual ~PathConsumer() = default;

  // True stops the enumeration.
  virtual bool Consume(const Common::String& path) = 0;
};

// Hands `consumer` the path (from `root`, which is not tested itself) of every unit that
// carries a trait named `trait_name`, in pre-order: array elements as ".0", ".1", ...,
// properties in their order as "." and the escaped name, then, with `include_traits`, trait
// values as "^" and the escaped name. The search goes on below a unit that was handed on.
void EnumerateTraitPaths(const View::Unit& root, const StaticName& trait_name, PathConsumer& consumer,
                         bool include_traits);

// Appends those paths to `paths`.
void CollectTraitPaths(const View::Unit& root, const StaticName& trait_name, std::vector<Common::String>& paths,
                       bool include_traits);

}  // namespace Lyx::Util
