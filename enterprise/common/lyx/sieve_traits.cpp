// Trait sieves.
#include "enterprise/common/lyx/sieve_traits.h"

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/trait.h"

namespace Lyx::View {
namespace {

// Shows a filtered view of another trait collection without copying anything. Each enumeration
// puts a short-lived filter between the wrapped collection and the caller's processor. The
// filter's test, equal or different name, is picked from the sieve's mode, so one filter class
// serves both.
bool NamesEqual(const StaticName& a, const StaticName& b) { return CompareNames(a, b) == 0; }
bool NamesDiffer(const StaticName& a, const StaticName& b) { return CompareNames(a, b) != 0; }

// Hands on the traits whose name passes the test against the sieve name.
class FilteringTraitProcessor final : public ItemProcessor<const Trait> {
 public:
  using NameTest = bool (*)(const StaticName&, const StaticName&);
  FilteringTraitProcessor(const StaticName& name, NameTest test, ItemProcessor<const Trait>& target)
      : name_(name), test_(test), target_(target) {}
  bool Process(const Trait& trait) override {
    // False means "go on", so a trait that is filtered out never ends the wrapped enumeration.
    if (!test_(trait.GetName(), name_)) return false;
    return target_.Process(trait);
  }

 private:
  const StaticName& name_;
  NameTest test_;
  ItemProcessor<const Trait>& target_;
};

}  // namespace

void SieveTraits::ForEach(ItemProcessor<const Trait>& processor) const {
  FilteringTraitProcessor filter(name_, exclude_ ? &NamesDiffer : &NamesEqual, processor);
  wrapped_->ForEach(filter);
}

void SieveTraits::ForEachNamed(const StaticName& name, ItemProcessor<const Trait>& processor) const {
  FilteringTraitProcessor filter(name_, exclude_ ? &NamesDiffer : &NamesEqual, processor);
  // The requested name and the sieve name both apply. Excluding "IsEmpty" and asking for "IsEmpty"
  // yields nothing, while asking for "Version" passes every match on.
  wrapped_->ForEachNamed(name, filter);
}

}  // namespace Lyx::View
