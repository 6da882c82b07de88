// Gathers the converted values of traits into a list, in the walk's order.
//
//   std::vector<unsigned long long> values;
//   Lyx::ConstTrait::TraitsValueCollector<unsigned long long> collector(values, &Lyx::ConstTrait::ReadQWord, factory);
//   unit.GetTraits().ForEachNamed("N", collector);
#pragma once
#include <utility>
#include <vector>

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"

namespace Lyx::ConstTrait {

// Appends `converter`(trait value, factory) for every trait it is handed, and never stops the
// walk. Whatever the converter throws passes out; the list keeps what was appended before.
// The list and the factory must outlive the collector.
template <typename T, typename Converter = T (*)(const View::Unit&, const Construction::UnitFactory&)>
class TraitsValueCollector : public ItemProcessor<const View::Trait> {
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

// The value of a qword unit; another kind throws Lyx::ModuleError 0xfa000a.
inline unsigned long long ReadQWord(const View::Unit& unit, const Construction::UnitFactory&) {
  return Util::GetValue<unsigned long long>(unit);
}

}  // namespace Lyx::ConstTrait
