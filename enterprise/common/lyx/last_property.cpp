// The innermost unit of a chain of nested composites.
#include "enterprise/common/lyx/last_property.h"

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {
namespace {

// Takes the first property it is handed and stops the enumeration.
class Searcher final : public ItemProcessor<Construction::Property> {
 public:
  bool Process(Construction::Property& property) override {
    next_ = &property.GetValue();
    return true;
  }
  Construction::Unit* Next() const { return next_; }

 private:
  Construction::Unit* next_ = nullptr;
};

}  // namespace

Construction::Unit* FindLastProperty(Construction::Unit& unit) {
  // One level a step, so a deep chain needs no deep stack.
  Construction::Unit* current = &unit;
  for (;;) {
    Searcher searcher;
    Util::EnumerateProperties(*current, searcher);
    if (searcher.Next() == nullptr) return current;
    current = searcher.Next();
  }
}

}  // namespace Lyx
