// The in-memory composite value.
#include "enterprise/common/lyx/composite_value_holder.h"

#include <typeinfo>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/unit_release.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xffb2c315d03a8ee4ull;

// A property's name; an in-memory property's without a virtual call.
const StaticName& NameOf(const Construction::Property& property) {
  if (&typeid(property) == &typeid(PropertyHolder)) return static_cast<const PropertyHolder&>(property).GetName();
  return property.GetName();
}

// CompareNames without a call: names are short, and most differ in their first bytes.
int Order(const StaticName& a, const StaticName& b) {
  const auto* a_text = reinterpret_cast<const unsigned char*>(a.GetText());
  const auto* b_text = reinterpret_cast<const unsigned char*>(b.GetText());
  if (a_text == b_text) return 0;
  while (*a_text == *b_text && *a_text != 0) {
    ++a_text;
    ++b_text;
  }
  return static_cast<int>(*a_text) - static_cast<int>(*b_text);
}

}  // namespace

CompositeValueHolder::~CompositeValueHolder() {
  for (std::unique_ptr<Construction::Property>& property : properties_) Detail::Release(property);
}

size_t CompositeValueHolder::LowerBound(const StaticName& name) const {
  size_t first = 0;
  size_t last = properties_.size();
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    if (Order(NameOf(*properties_[middle]), name) < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

size_t CompositeValueHolder::Find(const StaticName& name) const {
  // One name per property: the search stops at the first equal one.
  size_t first = 0;
  size_t last = properties_.size();
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    const int order = Order(NameOf(*properties_[middle]), name);
    if (order == 0) return middle;
    if (order < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return properties_.size();
}

template <typename P>
void CompositeValueHolder::ProcessEach(ItemProcessor<P>& processor) const {
  for (const std::unique_ptr<Construction::Property>& property : properties_) {
    if (processor.Process(*property)) return;
  }
}

template <typename P>
bool CompositeValueHolder::ProcessNamed(const StaticName& name, ItemProcessor<P>& processor) const {
  const size_t at = Find(name);
  if (at == properties_.size()) return false;
  processor.Process(*properties_[at]);
  return true;
}

void CompositeValueHolder::ForEach(ItemProcessor<const View::Property>& processor) const { ProcessEach(processor); }
bool CompositeValueHolder::FindNamed(const StaticName& name, ItemProcessor<const View::Property>& processor) const {
  return ProcessNamed(name, processor);
}
PropertyIterator<const View::Property> CompositeValueHolder::GetIterator() const {
  return PropertyIterator<const View::Property>(std::make_shared<IteratorState<const View::Property>>(properties_));
}

void CompositeValueHolder::ForEach(ItemProcessor<Modification::Property>& processor) { ProcessEach(processor); }
bool CompositeValueHolder::FindNamed(const StaticName& name, ItemProcessor<Modification::Property>& processor) {
  return ProcessNamed(name, processor);
}

void CompositeValueHolder::ForEach(ItemProcessor<Construction::Property>& processor) { ProcessEach(processor); }
bool CompositeValueHolder::FindNamed(const StaticName& name, ItemProcessor<Construction::Property>& processor) {
  return ProcessNamed(name, processor);
}

void CompositeValueHolder::Set(std::unique_ptr<Construction::Property> property) {
  if (property == nullptr) {
    throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem,
                                                   Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                   COMMON_ERROR_LOCATION_AT(kFileConstant, "Set", 104)));
  }
  // Properties copied from another composite arrive in name order: append without a search.
  if (properties_.empty() || CompareNames(properties_.back()->GetName(), property->GetName()) < 0) {
    properties_.push_back(std::move(property));
    return;
  }
  const size_t at = LowerBound(property->GetName());
  if (CompareNames(properties_[at]->GetName(), property->GetName()) == 0) {
    // Replaced in its place; the old property is deleted.
    properties_[at] = std::move(property);
    return;
  }
  properties_.insert(properties_.begin() + static_cast<std::ptrdiff_t>(at), std::move(property));
}

void CompositeValueHolder::Remove(const StaticName& name) {
  const size_t at = Find(name);
  if (at == properties_.size()) return;
  properties_.erase(properties_.begin() + static_cast<std::ptrdiff_t>(at));
}

PropertyIterator<Construction::Property> CompositeValueHolder::GetIterator() {
  return PropertyIterator<Construction::Property>(std::make_shared<IteratorState<Construction::Property>>(properties_));
}

}  // namespace Lyx
