// Walks a unit tree level by level.
#include "enterprise/common/lyx/level_walk.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx {
namespace {

// Appends an array's elements and a composite's property values, in their order, to the
// next level.
class NextLevel final : public ItemProcessor<const View::Unit>, public ItemProcessor<const View::Property> {
 public:
  explicit NextLevel(std::vector<const View::Unit*>& units) : units_(&units) {}

  void Visit(const View::ArrayValue& array) { array.ForEach(static_cast<ItemProcessor<const View::Unit>&>(*this)); }
  void Visit(const View::CompositeValue& composite) {
    composite.ForEach(static_cast<ItemProcessor<const View::Property>&>(*this));
  }
  template <typename Other>
  void Visit(const Other&) {}

  bool Process(const View::Unit& unit) override {
    units_->push_back(&unit);
    return false;
  }
  bool Process(const View::Property& property) override {
    units_->push_back(&property.GetValue());
    return false;
  }

 private:
  std::vector<const View::Unit*>* units_;
};

constexpr size_t kLevelReserved = 16;

}  // namespace

void EnumerateUnitsByLevel(ItemProcessor<const View::Unit>& processor, const View::Unit& root) {
  if (processor.Process(root)) return;
  std::vector<const View::Unit*> level;
  std::vector<const View::Unit*> next;
  // Room for the first levels of a record at once, instead of growing one unit at a time.
  next.reserve(kLevelReserved);
  NextLevel collect(next);
  View::Detail::UnitVisitorAdaptor<NextLevel> reader(collect);
  root.Accept(reader);
  level.swap(next);
  while (!level.empty()) {
    for (const View::Unit* unit : level) {
      if (processor.Process(*unit)) return;
      unit->Accept(reader);
    }
    level.swap(next);
    next.clear();
  }
}

}  // namespace Lyx
