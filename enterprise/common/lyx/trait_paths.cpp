// The paths of every unit below a root that carries a trait of a given name.
#include "enterprise/common/lyx/trait_paths.h"

#include <cstdint>
#include <string>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/container_probe.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

// Visits the children of one unit, each under `prefix`, and descends into each.
class TraitPathEnumerator final : private ItemProcessor<const View::Property>,
                                  private ItemProcessor<const View::Unit>,
                                  private ItemProcessor<const View::Trait> {
 public:
  TraitPathEnumerator(const StaticName& trait_name, const Common::String& prefix, PathConsumer& consumer,
                      bool include_traits)
      : trait_name_(trait_name), prefix_(prefix), consumer_(consumer), include_traits_(include_traits) {}

  // True when the consumer stopped the enumeration.
  bool VisitChildren(const View::Unit& unit) {
    Detail::ViewContainerProbe children;
    // A unit that is neither array nor composite leaves both pointers null, and then just its
    // traits can be descended into.
    unit.Accept(children);
    if (children.array != nullptr) children.array->ForEach(static_cast<ItemProcessor<const View::Unit>&>(*this));
    if (children.composite != nullptr) {
      children.composite->ForEach(static_cast<ItemProcessor<const View::Property>&>(*this));
    }
    // A stop during the children has to be checked here, since their ForEach calls return nothing
    // and the traits would otherwise still be visited.
    if (include_traits_ && !stopped_) unit.GetTraits().ForEach(static_cast<ItemProcessor<const View::Trait>&>(*this));
    return stopped_;
  }

 private:
  bool Process(const View::Property& property) override {
    return OnItem(EscapePathName(Common::MakeU16String(property.GetName().GetText())), property.GetValue(), false);
  }
  bool Process(const View::Unit& element) override {
    // Elements are named by position from 0. The counter belongs to this enumerator, which serves
    // a single unit, so every nested array starts at 0 again.
    return OnItem(Common::MakeU16String(std::to_string(next_index_++).c_str()), element, false);
  }
  bool Process(const View::Trait& trait) override {
    return OnItem(EscapePathName(Common::MakeU16String(trait.GetName().GetText())), trait.GetValue(), true);
  }

  // Reports a unit before anything below it. For property A holding an array whose second element
  // has the trait, the path is separator, "A", separator, "1". A trait's value gets the trait
  // separator in front of its name instead.
  bool OnItem(const Common::String& name_text, const View::Unit& unit, bool is_trait) {
    Common::String path = prefix_;
    path += is_trait ? kTraitSeparator : kPropertySeparator;
    path += name_text;
    // The consumer is asked only about units that carry the trait; units without it are still
    // descended into.
    if (HasTrait(unit, trait_name_) && consumer_.Consume(path)) {
      stopped_ = true;
      return true;
    }
    // The nested enumerator borrows `path`, which stays alive until the descent returns. Recursion
    // goes as deep as the tree, one enumerator and one path per level.
    TraitPathEnumerator nested(trait_name_, path, consumer_, include_traits_);
    // Passing the nested result up makes every enclosing level stop as well.
    stopped_ = nested.VisitChildren(unit);
    return stopped_;
  }

  const StaticName& trait_name_;
  // Borrowed: the caller's string must outlive the enumerator, so a temporary must not be passed.
  const Common::String& prefix_;
  PathConsumer& consumer_;
  bool include_traits_;
  uint64_t next_index_ = 0;
  bool stopped_ = false;
};

class PathCollector final : public PathConsumer {
 public:
  explicit PathCollector(std::vector<Common::String>& paths) : paths_(paths) {}
  bool Consume(const Common::String& path) override {
    // Copied because the path is a local of the enumeration step. Results are appended, so paths
    // already in the vector stay.
    paths_.push_back(path);
    return false;
  }

 private:
  std::vector<Common::String>& paths_;
};

}  // namespace

void EnumerateTraitPaths(const View::Unit& root, const StaticName& trait_name, PathConsumer& consumer,
                         bool include_traits) {
  // A named empty string, since the enumerator keeps a reference to it. Every reported path
  // therefore starts with a separator.
  const Common::String prefix;
  TraitPathEnumerator enumerator(trait_name, prefix, consumer, include_traits);
  // Starts with the children, so the root itself is never tested or reported, even when it carries
  // the trait.
  enumerator.VisitChildren(root);
}

void CollectTraitPaths(const View::Unit& root, const StaticName& trait_name, std::vector<Common::String>& paths,
                       bool include_traits) {
  PathCollector collector(paths);
  EnumerateTraitPaths(root, trait_name, collector, include_traits);
}

}  // namespace Lyx::Util
