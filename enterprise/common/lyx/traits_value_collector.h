// Gathers the converted values of traits into a list, in the walk's order.
//
//   std::vector<unsigned long long> values;
//   Lyx::ConstTrait::TraitsValueCollector<unsigned long long> collector(values, &Lyx::ConstTrait::ReadQWord, factory);
//   unit.GetTraits().ForEachNamed("N", collector);
#pragma once
#include <utility>
#include <vector>

#include "enterprise/common/lyx/const_trait.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace Lyx {

// Appends `converter`(trait value, factory) for every trait it is handed, and never stops the
// walk. Whatever the converter throws passes out; the list keeps what was appended before.
// The list and the factory must outlive the collector.
template <typename T, typename Converter>
class ConstTrait::TraitsValueCollector : public ItemProcessor<const View::Trait> {
 public:
  TraitsValueCollector(std::vector<T>& values, Converter converter, const Construction::UnitFactory& factory)
      : values_(&values), converter_(std::move(converter)), factory_(&factory) {}

  bool Process(const View::Trait& trait) override {
    values_->push_back(converter_(trait.GetValue(), *factory_));
    return false;
  }

 private:
  std::vector<T>* values_;
  Converter converter_;
  const Construction::UnitFactory* factory_;
};

}  // namespace Lyx
