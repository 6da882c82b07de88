// The in-memory composite value: owned properties sorted by name, one per name, serving all
// three layers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_iterator.h"

namespace Lyx {

// Names are ordered and found by their texts byte by byte (binary search).
class CompositeValueHolder final : public Construction::CompositeValue {
 public:
  using PropertyList = std::vector<std::unique_ptr<Construction::Property>,
                                   ::Lyx::Detail::UnitBlockAllocator<std::unique_ptr<Construction::Property>>>;

  // The position of one iterator over one holder's live properties: a property set or removed
  // before the position shifts what the iterator sees next. Made once per GetIterator and
  // shared by the iterator's copies.
  template <typename P>
  class IteratorState final : public PropertyIterator<P>::State {
   public:
    explicit IteratorState(const PropertyList& properties) : properties_(properties) {}
    P& Current() override { return *properties_[static_cast<size_t>(position_)]; }
    void Next() override {
      if (position_ < properties_.size()) ++position_;
    }
    bool IsValid() const override { return position_ < properties_.size(); }

   private:
    uint64_t position_ = 0;
    const PropertyList& properties_;
  };

  CompositeValueHolder() = default;
  // Deletes every property in order.
  ~CompositeValueHolder() override;

  void ForEach(ItemProcessor<const View::Property>& processor) const override;
  bool FindNamed(const StaticName& name, ItemProcessor<const View::Property>& processor) const override;
  PropertyIterator<const View::Property> GetIterator() const override;

  void ForEach(ItemProcessor<Modification::Property>& processor) override;
  bool FindNamed(const StaticName& name, ItemProcessor<Modification::Property>& processor) override;

  void ForEach(ItemProcessor<Construction::Property>& processor) override;
  bool FindNamed(const StaticName& name, ItemProcessor<Construction::Property>& processor) override;
  // Throws Lyx::ModuleError 0xfa000b for null, with nothing changed.
  void Set(std::unique_ptr<Construction::Property> property) override;
  void Remove(const StaticName& name) override;
  PropertyIterator<Construction::Property> GetIterator() override;

  // `value` as this holder when it is one, else null; cheaper than a dynamic cast, since the
  // class is final.
  static const CompositeValueHolder* From(const View::CompositeValue& value) {
    return typeid(value) == typeid(CompositeValueHolder) ? static_cast<const CompositeValueHolder*>(&value) : nullptr;
  }
  static CompositeValueHolder* From(Construction::CompositeValue& value) {
    return typeid(value) == typeid(CompositeValueHolder) ? static_cast<CompositeValueHolder*>(&value) : nullptr;
  }

  // The properties in name order, for walks that go through two composites side by side.
  const PropertyList& Properties() const { return properties_; }
  // The property called `name`, or null: FindNamed without a processor.
  const Construction::Property* Named(const StaticName& name) const {
    const size_t at = Find(name);
    return at != properties_.size() ? properties_[at].get() : nullptr;
  }
  Construction::Property* Named(const StaticName& name) {
    const size_t at = Find(name);
    return at != properties_.size() ? properties_[at].get() : nullptr;
  }
  // Makes room for `count` properties in all.
  void Reserve(size_t count) { properties_.reserve(count); }

 private:
  // The first index whose name does not compare lower than `name`.
  size_t LowerBound(const StaticName& name) const;
  // The index of the property called `name`, or the size when there is none.
  size_t Find(const StaticName& name) const;
  template <typename P>
  void ProcessEach(ItemProcessor<P>& processor) const;
  template <typename P>
  bool ProcessNamed(const StaticName& name, ItemProcessor<P>& processor) const;

  PropertyList properties_;
};

}  // namespace Lyx
