// Walks a unit tree level by level.
#include "enterprise/common/lyx/level_walk.h"

#include <cstdint>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace Lyx {
namespace {

// Sets the flag for an array or a composite, empty or not.
struct UnderLayerProbe {
  void Visit(const View::ArrayValue&) { *deeper = true; }
  void Visit(const View::CompositeValue&) { *deeper = true; }
  template <typename Other>
  void Visit(const Other&) {}
  bool* deeper;
};

// One pass: descends to the target depth and hands the units there to the caller's processor.
class UnitShuttle final : public ItemProcessor<const View::Unit>, public ItemProcessor<const View::Property> {
 public:
  UnitShuttle(ItemProcessor<const View::Unit>& processor, uint32_t target_depth)
      : processor_(&processor), target_depth_(target_depth) {}

  bool Process(const View::Unit& unit) override {
    if (current_depth_ == target_depth_) return Report(unit);
    ++current_depth_;
    ValueShuttle shuttle{this};
    View::Detail::UnitVisitorAdaptor<ValueShuttle> reader(shuttle);
    unit.Accept(reader);
    --current_depth_;
    return stop_;
  }
  bool Process(const View::Property& property) override { return Process(property.GetValue()); }

  bool Deeper() const { return deeper_; }
  bool Stopped() const { return stop_; }

 private:
  // Hands an array's elements and a composite's property values back to the shuttle.
  struct ValueShuttle {
    void Visit(const View::ArrayValue& array) { array.ForEach(static_cast<ItemProcessor<const View::Unit>&>(*owner)); }
    void Visit(const View::CompositeValue& composite) {
      composite.ForEach(static_cast<ItemProcessor<const View::Property>&>(*owner));
    }
    template <typename Other>
    void Visit(const Other&) {}
    UnitShuttle* owner;
  };

  bool Report(const View::Unit& unit) {
    if (!deeper_) {
      UnderLayerProbe probe{&deeper_};
      View::Detail::UnitVisitorAdaptor<UnderLayerProbe> reader(probe);
      unit.Accept(reader);
    }
    stop_ = processor_->Process(unit);
    return stop_;
  }

  ItemProcessor<const View::Unit>* processor_;
  uint32_t target_depth_;
  uint32_t current_depth_ = 0;
  bool deeper_ = false;
  bool stop_ = false;
};

}  // namespace

void EnumerateUnitsByLevel(ItemProcessor<const View::Unit>& processor, const View::Unit& root) {
  for (uint32_t target_depth = 0;; ++target_depth) {
    UnitShuttle shuttle(processor, target_depth);
    static_cast<ItemProcessor<const View::Unit>&>(shuttle).Process(root);
    if (shuttle.Stopped() || !shuttle.Deeper()) return;
  }
}

}  // namespace Lyx
