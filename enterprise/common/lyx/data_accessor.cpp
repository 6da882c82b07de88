// Accessor values over read-only and construction units, and the map lookup behind them.
#include "enterprise/common/lyx/data_accessor.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/interface_caster.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

// The units, values and properties of one layer, for the map lookup.
struct ViewLayer {
  using Unit = const View::Unit;
  using Array = const View::ArrayValue;
  using Composite = const View::CompositeValue;
  using Property = const View::Property;
  template <typename V>
  static V* Cast(Unit& unit) {
    // The layer's aliases make V const, so the qualifier is stripped for the cast and comes back
    // with the return type. FindMapElement reads null as "another kind".
    return Serialization::Helpers::CastInterface<std::remove_const_t<V>>(unit);
  }
};

// Construction units hand out their containers for building.
template <typename V>
struct ConstructionCaster {
  // Overload resolution prefers this function for V and the template for other value types, so
  // `result` stays null unless the unit holds a V.
  void Visit(V& value) { result = &value; }
  template <typename Other>
  void Visit(Other&) {}
  V* result = nullptr;
};

// Offers the same names as ViewLayer, which lets ArrayMapSearch and FindMapElement be written
// once. A name they newly need must be added to both layers.
struct ConstructionLayer {
  using Unit = Construction::Unit;
  using Array = Construction::ArrayValue;
  using Composite = Construction::CompositeValue;
  using Property = Construction::Property;
  template <typename V>
  static V* Cast(Unit& unit) {
    ConstructionCaster<V> caster;
    Construction::Detail::UnitVisitorAdaptor<ConstructionCaster<V>> builder(caster);
    // Accept calls back into `caster` before it returns, so `result` is final when it is read
    // below.
    unit.Accept(builder);
    return caster.result;
  }
};

// True when the value of `element`'s "first", read as text (any other kind reads as empty),
// is `key` in UTF-8, byte by byte.
bool FirstMatches(const View::Unit& first, const StaticName& key) {
  static const Common::String kEmpty;
  // Since another kind reads as empty, an element whose "first" is a number matches an empty key
  // and no other.
  const Common::String* text = Util::GetValueOr<Common::String>(first, &kEmpty);
  // Case matters, and both texts are compared only up to their first zero byte.
  return std::strcmp(Common::MakeUtf8String(text->c_str()).c_str(), key.GetText()) == 0;
}

// Finds the first array element that is a composite whose "first" matches the key; the result
// is its "second", or null when it has none.
template <typename Layer>
class ArrayMapSearch final : public ItemProcessor<typename Layer::Unit> {
 public:
  // Stores the key's address, so the key must outlive the search; FindMapElement runs the search
  // within a single call.
  explicit ArrayMapSearch(const StaticName& key) : key_(&key) {}

  bool Process(typename Layer::Unit& element) override {
    typename Layer::Composite* composite = Layer::template Cast<typename Layer::Composite>(element);
    // Elements that are not composites are passed over without an error, as are composites without
    // "first".
    if (composite == nullptr) return false;
    typename Layer::Property* first = Util::FindProperty(*composite, "first");
    if (first == nullptr || !FirstMatches(first->GetValue(), *key_)) return false;
    typename Layer::Property* second = Util::FindProperty(*composite, "second");
    // A match without "second" still ends the search. In [{first: "a"}, {first: "a", second: 1}]
    // the key "a" gives null, and the later entry is not considered.
    result = second ? &second->GetValue() : nullptr;
    return true;
  }

  typename Layer::Unit* result = nullptr;

 private:
  const StaticName* key_;
};

// The unit of map key `key` in `unit`, a composite map or an array map; null when there is none.
template <typename Layer>
typename Layer::Unit* FindMapElement(typename Layer::Unit* unit, const StaticName& key) {
  // Accepting null lets DataAccessor chain lookups without a test of its own: once a step fails,
  // the following ones stay null.
  if (unit == nullptr) return nullptr;
  if (typename Layer::Composite* composite = Layer::template Cast<typename Layer::Composite>(*unit)) {
    // A composite is searched by property name only; when the key is absent, the lookup ends here
    // with null.
    typename Layer::Property* property = Util::FindProperty(*composite, key);
    return property ? &property->GetValue() : nullptr;
  }
  if (typename Layer::Array* array = Layer::template Cast<typename Layer::Array>(*unit)) {
    ArrayMapSearch<Layer> search(key);
    array->ForEach(search);
    return search.result;
  }
  return nullptr;
}

// Running out of memory yields the ready-made record instead of an exception. Because of noexcept,
// any other exception leaving the body would end the program, so code added here must not throw
// one.
Common::Error MakeMissingKeyError(const StaticName& key, const View::Unit* owner) noexcept {
  // Names EnsureUnitIsValid, the method that reports the failure, not this helper.
  const Common::ErrorLocation location = COMMON_ERROR_LOCATION_AT(
      Common::Detail::SourceFileConstant(__FILE__), "EnsureUnitIsValid", __LINE__);
  try {
    Common::String printed;
    if (owner != nullptr) printed = u"Unit: " + Util::ToMaskedString(*owner, "", Util::kErrorPrintoutBytes);
    const char16_t* pattern = Common::LookupLocalizedText(Common::Texts::kLyxAccessorKeyMissing);
    // Without a localized text the pattern is empty. The key is the first argument and the printed
    // tree the second, which stays empty when there is no owner.
    const Common::String text = Common::SubstitutePlaceholders(pattern ? Common::String(pattern) : Common::String(),
                                                               {Common::MakeU16String(key.GetText()), printed});
    return Detail::MakeObjectModelError(kErrorInvalidConstAccessor, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace

// unit_ is read from the member owner_, since the parameter has been moved from by then. This
// relies on owner_ being declared before unit_.
ConstDataAccessor::ConstDataAccessor(std::shared_ptr<const View::Unit> owner) noexcept
    : owner_(std::move(owner)), unit_(owner_.get()) {}

// unit_ keeps its default of null, which is what marks the accessor invalid.
ConstDataAccessor::ConstDataAccessor(std::shared_ptr<const View::Unit> owner, const StaticName& missing_key)
    : owner_(std::move(owner)), missing_key_(missing_key) {}

ConstDataAccessor& ConstDataAccessor::operator=(ConstDataAccessor&& other) noexcept {
  if (this == &other) return *this;
  // `other` gives up its owner here but still holds its unit pointer, so assign to it before using
  // it again.
  owner_ = std::move(other.owner_);
  unit_ = other.unit_;
  missing_key_ = std::move(other.missing_key_);
  return *this;
}

ConstDataAccessor ConstDataAccessor::operator[](const StaticName& key) const {
  // Passing on the old key makes the error name the first failure: in root["a"]["b"]["c"] with "b"
  // missing, the last step still remembers "b", not "c".
  if (unit_ == nullptr) return ConstDataAccessor(owner_, missing_key_);
  const View::Unit* found = FindMapElement<ViewLayer>(unit_, key);
  if (found == nullptr) return ConstDataAccessor(owner_, key);
  ConstDataAccessor result(found);
  // Set separately because the constructor that takes an owner would point unit_ at the owner's
  // root instead of at the unit found.
  result.owner_ = owner_;
  return result;
}

void ConstDataAccessor::EnsureUnitIsValid() const {
  if (unit_ != nullptr) return;
  throw ModuleError(MakeMissingKeyError(missing_key_, owner_.get()));
}

const View::Unit& ConstDataAccessor::Get() const {
  EnsureUnitIsValid();
  return *unit_;
}

bool operator==(const ConstDataAccessor& a, const ConstDataAccessor& b) {
  if (a.IsValid() != b.IsValid()) return false;
  // Two invalid accessors are equal even when they remember different keys or have different
  // owners.
  if (!a.IsValid()) return true;
  // Spares the comparison of traits and values when both point at one unit.
  if (a.unit_ == b.unit_) return true;
  const View::Unit& right = b.Get();
  return Util::TraitsEqual(*a.unit_, right) && Util::ValuesEqual(*a.unit_, right);
}

DataAccessor DataAccessor::operator[](const StaticName& key) const {
  return DataAccessor(FindMapElement<ConstructionLayer>(unit_, key));
}

void DataAccessor::EnsureUnitIsValid() const {
  if (unit_ != nullptr) return;
  // The error cannot name a key, since operator[] keeps nothing but the resulting pointer.
  throw ModuleError(Detail::MakeObjectModelError(
      kErrorInvalidAccessor, Common::LookupLocalizedText(Common::Texts::kLyxAccessorInvalid),
      COMMON_ERROR_LOCATION_AT(Common::Detail::SourceFileConstant(__FILE__), "EnsureUnitIsValid", __LINE__)));
}

Construction::Unit& DataAccessor::Get() const {
  EnsureUnitIsValid();
  return *unit_;
}

bool HasValue(const ConstDataAccessor& accessor) {
  // Get would throw for an invalid accessor, so this test comes first. A missing field and a field
  // marked "Nil" thus both count as having no value.
  if (!accessor.IsValid()) return false;
  return !Util::HasTrait(accessor.Get(), "Nil");
}

}  // namespace Lyx
