// The composite value in the three layers: properties kept sorted by name, one per name.
#pragma once
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/property_iterator.h"

namespace Lyx {
namespace View {

class CompositeValue : private ::Lyx::Detail::NonCopyable {
 public:
  CompositeValue() = default;
  virtual ~CompositeValue() = default;

  // Every property in name order until the processor returns true.
  virtual void ForEach(ItemProcessor<const Property>& processor) const = 0;
  // Hands the property of that name to the processor (its result is ignored); false, without
  // calling it, when there is none.
  virtual bool FindNamed(const StaticName& name, ItemProcessor<const Property>& processor) const = 0;
  virtual PropertyIterator<const Property> GetIterator() const = 0;
};

}  // namespace View

namespace Modification {

class CompositeValue : public View::CompositeValue {
 public:
  using View::CompositeValue::FindNamed;
  using View::CompositeValue::ForEach;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool FindNamed(const StaticName& name, ItemProcessor<Property>& processor) = 0;
};

}  // namespace Modification

namespace Construction {

class CompositeValue : public Modification::CompositeValue {
 public:
  using Modification::CompositeValue::FindNamed;
  using Modification::CompositeValue::ForEach;
  using View::CompositeValue::GetIterator;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool FindNamed(const StaticName& name, ItemProcessor<Property>& processor) = 0;
  // Takes `property` over, replacing one of the same name in its place. Throws
  // Lyx::ModuleError 0xfa000b for null.
  virtual void Set(std::unique_ptr<Property> property) = 0;
  // Deletes the property of that name, if there is one.
  virtual void Remove(const StaticName& name) = 0;
  virtual PropertyIterator<Property> GetIterator() = 0;
};

}  // namespace Construction
}  // namespace Lyx
