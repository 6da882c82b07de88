// The depth-first walk of a unit in memory into walker events.
#include "enterprise/common/lyx/hierarchy_walk.h"

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor.h"
#include "enterprise/common/lyx/unit_walker.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// Walks every element, property or trait it is handed as a whole unit. Never stops an
// enumeration.
class HierarchyWalker : private ItemProcessor<const View::Unit>,
                        private ItemProcessor<const View::Property>,
                        public ItemProcessor<const View::Trait> {
 public:
  HierarchyWalker(TraitValueGuide& guide, UnitWalker& walker) : guide_(guide), walker_(walker) {}

  ItemProcessor<const View::Unit>& Elements() { return *this; }
  ItemProcessor<const View::Property>& Properties() { return *this; }

  bool Process(const View::Unit& element) override {
    WalkHierarchy(element, guide_, walker_);
    return false;
  }
  bool Process(const View::Property& property) override {
    walker_.Property(property.GetName());
    WalkHierarchy(property.GetValue(), guide_, walker_);
    return false;
  }
  bool Process(const View::Trait& trait) override {
    walker_.Trait(trait.GetName());
    WalkHierarchy(trait.GetValue(), guide_, walker_);
    return false;
  }

 private:
  TraitValueGuide& guide_;
  UnitWalker& walker_;
};

// Hands the value it visits to the walker, and with contents the units inside it.
class ValueEventReader final : public View::UnitReader {
 public:
  ValueEventReader(TraitValueGuide& guide, UnitWalker& walker, bool with_contents)
      : guide_(guide), walker_(walker), with_contents_(with_contents) {}

  void Visit(const View::NilValue&) override { walker_.Nil(); }
  void Visit(const View::ScalarValue<bool>& v) override { walker_.Bool(v.Get()); }
  void Visit(const View::ScalarValue<unsigned char>& v) override { walker_.Byte(v.Get()); }
  void Visit(const View::ScalarValue<signed char>& v) override { walker_.SByte(v.Get()); }
  void Visit(const View::ScalarValue<unsigned short>& v) override { walker_.Word(v.Get()); }
  void Visit(const View::ScalarValue<short>& v) override { walker_.SWord(v.Get()); }
  void Visit(const View::ScalarValue<unsigned int>& v) override { walker_.DWord(v.Get()); }
  void Visit(const View::ScalarValue<int>& v) override { walker_.SDWord(v.Get()); }
  void Visit(const View::ScalarValue<unsigned long long>& v) override { walker_.QWord(v.Get()); }
  void Visit(const View::ScalarValue<long long>& v) override { walker_.SQWord(v.Get()); }
  void Visit(const View::ScalarValue<double>& v) override { walker_.Double(v.Get()); }
  void Visit(const View::ComplexValue<ByteArray>& v) override { walker_.Blob(v.Get()); }
  void Visit(const View::ComplexValue<Common::Guid>& v) override { walker_.Guid(v.Get()); }
  void Visit(const View::ComplexValue<Common::String>& v) override { walker_.String(v.Get()); }
  void Visit(const View::ComplexValue<Common::Error>& v) override { walker_.Error(v.Get()); }
  void Visit(const View::ArrayValue& v) override {
    walker_.Array(v);
    if (!with_contents_) return;
    HierarchyWalker contents(guide_, walker_);
    v.ForEach(contents.Elements());
  }
  void Visit(const View::CompositeValue& v) override {
    walker_.Composite(v);
    if (!with_contents_) return;
    HierarchyWalker contents(guide_, walker_);
    v.ForEach(contents.Properties());
  }

 private:
  TraitValueGuide& guide_;
  UnitWalker& walker_;
  bool with_contents_;
};

class HierarchyWalkerCrossroad final : public TraitValueCrossroad {
 public:
  HierarchyWalkerCrossroad(TraitValueGuide& guide, UnitWalker& walker, const View::Unit& unit)
      : guide_(guide), walker_(walker), unit_(unit) {}

  void WalkValue(bool with_contents) override {
    ValueEventReader reader(guide_, walker_, with_contents);
    unit_.Accept(reader);
  }
  void WalkTraits() override {
    HierarchyWalker traits(guide_, walker_);
    unit_.GetTraits().ForEach(traits);
  }

 private:
  TraitValueGuide& guide_;
  UnitWalker& walker_;
  const View::Unit& unit_;
};

}  // namespace

void WalkValueFirstGuide::Guide(TraitValueCrossroad& crossroad) {
  crossroad.WalkValue(true);
  crossroad.WalkTraits();
}

void WalkHierarchy(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  walker.BeginUnit();
  WalkHierarchyContent(unit, guide, walker);
  walker.End();
}

void WalkHierarchyContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  HierarchyWalkerCrossroad crossroad(guide, walker, unit);
  guide.Guide(crossroad);
}

}  // namespace Lyx::Util
