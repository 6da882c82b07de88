/*
 * Implements the host's own in-memory tree of typed units, the factory that builds it and the
 * helpers that copy, print and search it. A unit pairs one value with a sorted list of traits and
 * shows the value to a visitor through the view, modification or construction interface. Units
 * come from UnitFactory, are filled through builders such as the one in SetProperty and are read
 * by readers such as Printer and Finder. CopyUnit reads its source through the view interface
 * alone, so the source may be another implementation; the result is made of the classes here.
 */
#include "platform/host/host_units.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_visitor.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "platform/host/host_errors.h"
#include "platform/utf8_text.h"

namespace Host {
namespace {

namespace C = Lyx::Construction;
namespace M = Lyx::Modification;
namespace V = Lyx::View;

// A named unit attached to another unit. GetValue dereferences without a check, which holds
// because Factory::CreateTrait refuses a null value.
class Trait final : public V::Trait {
 public:
  Trait(const Lyx::StaticName& name, std::unique_ptr<C::Unit> value) : name_(name), value_(std::move(value)) {}
  const Lyx::StaticName& GetName() const override { return name_; }
  const V::Unit& GetValue() const override { return *value_; }

 private:
  Lyx::StaticName name_;
  std::unique_ptr<C::Unit> value_;
};

// Keeps traits sorted by name and, unlike the properties of a composite, lets several share one
// name. Add and Remove invalidate the iterators of a running ForEach, so a processor must not call
// them on the list it is visiting.
class Traits final : public C::Traits {
 public:
  void ForEach(Lyx::ItemProcessor<const V::Trait>& processor) const override {
    for (const auto& trait : traits_) {
      // A processor that returns true ends the walk; all the ForEach methods of the host's values
      // follow this convention.
      if (processor.Process(*trait)) return;
    }
  }
  void ForEachNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<const V::Trait>& processor) const override {
    for (const auto& trait : traits_) {
      // The name is tested first, so the processor never sees a trait of another name and cannot
      // stop the walk on one.
      if (trait->GetName() == name && processor.Process(*trait)) return;
    }
  }
  void Add(std::unique_ptr<V::Trait> trait) override {
    if (trait == nullptr) throw std::invalid_argument("host units: null trait");
    // upper_bound gives the place after the traits of equal name, so those keep the order in which
    // they were added.
    auto place = std::upper_bound(traits_.begin(), traits_.end(), trait,
                                  [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
    traits_.insert(place, std::move(trait));
  }
  uint32_t Remove(const Lyx::StaticName& name) override {
    // The count removed is the difference in size: with 5 traits of which 2 match, 3 remain and
    // the result is 2. No match gives 0.
    const auto before = traits_.size();
    std::erase_if(traits_, [&](const auto& trait) { return trait->GetName() == name; });
    return static_cast<uint32_t>(before - traits_.size());
  }

 private:
  std::vector<std::unique_ptr<V::Trait>> traits_;
};

// An entry of a composite. It has no setter for its name, which matters because CompositeValue
// keeps its list sorted by that name. The value is non-null by the check in
// Factory::CreateProperty.
class Property final : public C::Property {
 public:
  Property(const Lyx::StaticName& name, std::unique_ptr<C::Unit> value) : name_(name), value_(std::move(value)) {}
  const Lyx::StaticName& GetName() const override { return name_; }
  const V::Unit& GetValue() const override { return *value_; }
  C::Unit& GetValue() override { return *value_; }

 private:
  Lyx::StaticName name_;
  std::unique_ptr<C::Unit> value_;
};

class NilValue final : public C::NilValue {};

template <typename T>
class ScalarValue final : public C::ScalarValue<T> {
 public:
  explicit ScalarValue(T value) : value_(value) {}
  T Get() const override { return value_; }
  void Set(T value) override { value_ = value; }

 private:
  T value_;
};

template <typename T>
class ComplexValue final : public C::ComplexValue<T> {
 public:
  explicit ComplexValue(const T& value) : value_(value) {}
  const T& Get() const override { return value_; }
  void Set(const T& value) override {
    // The copy is made before value_ is touched, so if copying throws, the old value stays whole.
    T copy(value);
    value_ = std::move(copy);
  }

 private:
  T value_;
};

// Accepts 0 up to limit - 1. Callers pass the size to address an element and the size plus one to
// address a gap for insertion.
void CheckIndex(uint64_t index, uint64_t limit) {
  if (index >= limit) throw std::out_of_range("host units: array index out of range");
}

// A list that owns its elements. First, Last, At and ForEach come once for each interface layer,
// and all hand out the same stored units; the processor's type picks the overload. Elements must
// not be added or removed while ForEach runs, since its loop holds iterators into the vector.
class ArrayValue final : public C::ArrayValue {
 public:
  bool IsEmpty() const override { return units_.empty(); }
  uint64_t Size() const override { return units_.size(); }
  // The result is the processor's own, not a sign that an element was there: an empty array throws
  // std::out_of_range instead.
  bool First(Lyx::ItemProcessor<const V::Unit>& processor) const override { return At(0, processor); }
  // On an empty array the unsigned subtraction wraps to the largest index, which CheckIndex
  // refuses, so this throws just as First does.
  bool Last(Lyx::ItemProcessor<const V::Unit>& processor) const override { return At(units_.size() - 1, processor); }
  bool At(uint64_t index, Lyx::ItemProcessor<const V::Unit>& processor) const override {
    CheckIndex(index, units_.size());
    return processor.Process(*units_[index]);
  }
  void ForEach(Lyx::ItemProcessor<const V::Unit>& processor) const override {
    for (const auto& unit : units_) {
      if (processor.Process(*unit)) return;
    }
  }

  void Clear() override { units_.clear(); }
  // CopyUnit finishes before the vector changes, so the source may itself be an element of this
  // array. The same goes for PushBackCopy and PushFrontCopy.
  void InsertCopy(uint64_t index, const V::Unit& source) override { Insert(index, CopyUnit(source)); }
  void Remove(uint64_t index) override {
    CheckIndex(index, units_.size());
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  bool First(Lyx::ItemProcessor<M::Unit>& processor) override { return At(0, processor); }
  bool Last(Lyx::ItemProcessor<M::Unit>& processor) override { return At(units_.size() - 1, processor); }
  void PushBackCopy(const V::Unit& source) override { PushBack(CopyUnit(source)); }
  void PushFrontCopy(const V::Unit& source) override { PushFront(CopyUnit(source)); }
  void PopBack() override {
    // Popping from an empty array does nothing, while Remove with an index out of range throws.
    if (!units_.empty()) units_.pop_back();
  }
  void PopFront() override {
    if (!units_.empty()) units_.erase(units_.begin());
  }
  bool At(uint64_t index, Lyx::ItemProcessor<M::Unit>& processor) override {
    CheckIndex(index, units_.size());
    return processor.Process(*units_[index]);
  }
  void ForEach(Lyx::ItemProcessor<M::Unit>& processor) override {
    for (const auto& unit : units_) {
      if (processor.Process(*unit)) return;
    }
  }

  void Insert(uint64_t index, std::unique_ptr<C::Unit> unit) override {
    // An index equal to the size is allowed and appends, which PushBack relies on: with 3
    // elements, 0 to 3 pass and 4 throws. Both checks come before the insertion, so a refused call
    // leaves the array as it was.
    CheckIndex(index, units_.size() + 1);
    if (unit == nullptr) throw std::invalid_argument("host units: null element");
    units_.insert(units_.begin() + static_cast<std::ptrdiff_t>(index), std::move(unit));
  }
  bool First(Lyx::ItemProcessor<C::Unit>& processor) override { return At(0, processor); }
  bool Last(Lyx::ItemProcessor<C::Unit>& processor) override { return At(units_.size() - 1, processor); }
  void PushBack(std::unique_ptr<C::Unit> unit) override { Insert(units_.size(), std::move(unit)); }
  void PushFront(std::unique_ptr<C::Unit> unit) override { Insert(0, std::move(unit)); }
  bool At(uint64_t index, Lyx::ItemProcessor<C::Unit>& processor) override {
    CheckIndex(index, units_.size());
    return processor.Process(*units_[index]);
  }
  void ForEach(Lyx::ItemProcessor<C::Unit>& processor) override {
    for (const auto& unit : units_) {
      if (processor.Process(*unit)) return;
    }
  }

 private:
  std::vector<std::unique_ptr<C::Unit>> units_;
};

// A position in a composite's property list, for the read-only or the construction interface. It
// refers to the composite's own vector, so it must not outlive the composite, and a property set
// or removed before the position shifts what Current returns.
template <typename P>
class IteratorState final : public Lyx::PropertyIterator<P>::State {
 public:
  explicit IteratorState(const std::vector<std::unique_ptr<C::Property>>& properties) : properties_(properties) {}
  // Has no range check of its own: call it only while IsValid is true.
  P& Current() override { return *properties_[position_]; }
  void Next() override {
    // Stops at the size, so further calls past the end leave the state invalid rather than move it
    // on.
    if (position_ < properties_.size()) ++position_;
  }
  bool IsValid() const override { return position_ < properties_.size(); }

 private:
  const std::vector<std::unique_ptr<C::Property>>& properties_;
  size_t position_ = 0;
};

// A set of properties sorted by name, with at most one for each name. Place does the binary search
// that Set, Remove and FindNamed share, so the order must hold after every change. Processors must
// not set or remove properties of the composite they are visiting.
class CompositeValue final : public C::CompositeValue {
 public:
  void ForEach(Lyx::ItemProcessor<const V::Property>& processor) const override { Each(processor); }
  bool FindNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<const V::Property>& processor) const override {
    return Named(name, processor);
  }
  Lyx::PropertyIterator<const V::Property> GetIterator() const override {
    return Lyx::PropertyIterator<const V::Property>(std::make_shared<IteratorState<const V::Property>>(properties_));
  }
  void ForEach(Lyx::ItemProcessor<M::Property>& processor) override { Each(processor); }
  bool FindNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<M::Property>& processor) override {
    return Named(name, processor);
  }
  void ForEach(Lyx::ItemProcessor<C::Property>& processor) override { Each(processor); }
  bool FindNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<C::Property>& processor) override {
    return Named(name, processor);
  }
  void Set(std::unique_ptr<C::Property> property) override {
    if (property == nullptr) throw std::invalid_argument("host units: null property");
    const auto place = Place(property->GetName());
    // Place gives the first property whose name is not less than the wanted one, so equality must
    // still be tested. With names a and c, setting b lands on c and inserts before it, while
    // setting c replaces the old property and destroys its value.
    if (place != properties_.end() && (*place)->GetName() == property->GetName()) {
      *place = std::move(property);
    } else {
      properties_.insert(place, std::move(property));
    }
  }
  void Remove(const Lyx::StaticName& name) override {
    const auto place = Place(name);
    if (place != properties_.end() && (*place)->GetName() == name) properties_.erase(place);
  }
  Lyx::PropertyIterator<C::Property> GetIterator() override {
    return Lyx::PropertyIterator<C::Property>(std::make_shared<IteratorState<C::Property>>(properties_));
  }

 private:
  using List = std::vector<std::unique_ptr<C::Property>>;

  List::const_iterator Place(const Lyx::StaticName& name) const {
    return std::lower_bound(properties_.begin(), properties_.end(), name,
                            [](const auto& property, const Lyx::StaticName& key) { return property->GetName() < key; });
  }
  // The same search as the const overload, but with an iterator through which Set can assign.
  List::iterator Place(const Lyx::StaticName& name) {
    return std::lower_bound(properties_.begin(), properties_.end(), name,
                            [](const auto& property, const Lyx::StaticName& key) { return property->GetName() < key; });
  }
  // One const template serves all three layers: a const vector of unique pointers still gives
  // access to non-const properties, and the public overloads decide which interface the caller
  // sees.
  template <typename P>
  void Each(Lyx::ItemProcessor<P>& processor) const {
    for (const auto& property : properties_) {
      if (processor.Process(*property)) return;
    }
  }
  template <typename P>
  bool Named(const Lyx::StaticName& name, Lyx::ItemProcessor<P>& processor) const {
    const auto place = Place(name);
    if (place == properties_.end() || !((*place)->GetName() == name)) return false;
    // The processor's result is dropped here: true from FindNamed means that the name exists,
    // whatever the processor returned.
    processor.Process(**place);
    return true;
  }

  List properties_;
};

// A unit holding `Value`, which implements the value interface of its kind in all layers.
template <typename Value>
class Unit final : public C::Unit {
 public:
  // Passes its arguments straight to the value's constructor: the initial value for scalar and
  // complex kinds, none for nil, arrays and composites.
  template <typename... Arguments>
  explicit Unit(Arguments&&... arguments) : value_(std::forward<Arguments>(arguments)...) {}
  // The static type of value_ picks the Visit overload, so the visitor learns the kind of the
  // value without a cast or a type tag.
  void Accept(V::UnitReader& reader) const override { reader.Visit(value_); }
  void Accept(M::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(C::UnitBuilder& builder) override { builder.Visit(value_); }
  const V::Traits& GetTraits() const override { return traits_; }
  C::Traits& GetTraits() override { return traits_; }

 private:
  Value value_;
  Traits traits_;
};

// Makes units of the classes above. It holds no state, so the one instance behind UnitFactory can
// serve every caller.
class Factory final : public C::UnitFactory {
 public:
  std::unique_ptr<C::Unit> CreateNil() const override { return std::make_unique<Unit<NilValue>>(); }
  std::unique_ptr<C::Unit> CreateBoolean(bool v) const override { return Scalar(v); }
  // The parameter's type is what fixes the unit's kind: Scalar deduces it, so an unsigned char
  // makes a ScalarValue<unsigned char> and reaches that Visit overload. Widening the parameter
  // would change the kind that readers see.
  std::unique_ptr<C::Unit> CreateByte(unsigned char v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateSByte(signed char v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateWord(unsigned short v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateSWord(short v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateDWord(unsigned int v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateSDWord(int v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateQWord(unsigned long long v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateSQWord(long long v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateDouble(double v) const override { return Scalar(v); }
  std::unique_ptr<C::Unit> CreateBlob(const Lyx::ByteArray& v) const override { return Complex(v); }
  std::unique_ptr<C::Unit> CreateGuid(const Common::Guid& v) const override { return Complex(v); }
  std::unique_ptr<C::Unit> CreateString(const Common::String& v) const override { return Complex(v); }
  std::unique_ptr<C::Unit> CreateError(const Common::Error& v) const override { return Complex(v); }
  std::unique_ptr<C::Unit> CreateArray() const override { return std::make_unique<Unit<ArrayValue>>(); }
  std::unique_ptr<C::Unit> CreateComposite() const override { return std::make_unique<Unit<CompositeValue>>(); }
  std::unique_ptr<V::Trait> CreateTrait(const Lyx::StaticName& name, std::unique_ptr<C::Unit> value) const override {
    // Refusing null here is what lets Trait return a reference to its value unchecked;
    // CreateProperty does the same for Property.
    if (value == nullptr) throw std::invalid_argument("host units: null trait value");
    return std::make_unique<Trait>(name, std::move(value));
  }
  std::unique_ptr<C::Property> CreateProperty(const Lyx::StaticName& name,
                                              std::unique_ptr<C::Unit> value) const override {
    if (value == nullptr) throw std::invalid_argument("host units: null property value");
    return std::make_unique<Property>(name, std::move(value));
  }

 private:
  template <typename T>
  static std::unique_ptr<C::Unit> Scalar(T value) {
    return std::make_unique<Unit<ScalarValue<T>>>(value);
  }
  template <typename T>
  static std::unique_ptr<C::Unit> Complex(const T& value) {
    return std::make_unique<Unit<ComplexValue<T>>>(value);
  }
};

// Adapts a callable to the processor interface. Process returns false whatever the callable does,
// so a walk with it goes through to the end; code that needs to stop early must write its own
// processor.
template <typename Item, typename Function>
class Processor final : public Lyx::ItemProcessor<Item> {
 public:
  explicit Processor(Function function) : function_(std::move(function)) {}
  bool Process(Item& item) override {
    function_(item);
    return false;
  }

 private:
  Function function_;
};

// The item type is given by the caller and the callable's type is deduced. Keep the result in a
// named variable, since ForEach takes a non-const reference and cannot bind to a temporary.
template <typename Item, typename Function>
Processor<Item, Function> Each(Function function) {
  return Processor<Item, Function>(std::move(function));
}

// Visits nothing; builders that act on one kind derive from it.
class IgnoringBuilder : public C::UnitBuilder {
 public:
  // A kind that the derived builder does not override ends in one of these empty bodies, so
  // applying a builder to a unit of the wrong kind changes nothing and reports nothing.
  void Visit(C::NilValue&) override {}
  void Visit(C::ScalarValue<bool>&) override {}
  void Visit(C::ScalarValue<unsigned char>&) override {}
  void Visit(C::ScalarValue<signed char>&) override {}
  void Visit(C::ScalarValue<unsigned short>&) override {}
  void Visit(C::ScalarValue<short>&) override {}
  void Visit(C::ScalarValue<unsigned int>&) override {}
  void Visit(C::ScalarValue<int>&) override {}
  void Visit(C::ScalarValue<unsigned long long>&) override {}
  void Visit(C::ScalarValue<long long>&) override {}
  void Visit(C::ScalarValue<double>&) override {}
  void Visit(C::ComplexValue<Lyx::ByteArray>&) override {}
  void Visit(C::ComplexValue<Common::Guid>&) override {}
  void Visit(C::ComplexValue<Common::String>&) override {}
  void Visit(C::ComplexValue<Common::Error>&) override {}
  void Visit(C::ArrayValue&) override {}
  void Visit(C::CompositeValue&) override {}
};

// Reads nothing; readers that act on some kinds derive from it.
class IgnoringReader : public V::UnitReader {
 public:
  // As with the builder, an unexpected kind leaves the reader's fields at their initial values,
  // which is how Finder's users tell that nothing was found.
  void Visit(const V::NilValue&) override {}
  void Visit(const V::ScalarValue<bool>&) override {}
  void Visit(const V::ScalarValue<unsigned char>&) override {}
  void Visit(const V::ScalarValue<signed char>&) override {}
  void Visit(const V::ScalarValue<unsigned short>&) override {}
  void Visit(const V::ScalarValue<short>&) override {}
  void Visit(const V::ScalarValue<unsigned int>&) override {}
  void Visit(const V::ScalarValue<int>&) override {}
  void Visit(const V::ScalarValue<unsigned long long>&) override {}
  void Visit(const V::ScalarValue<long long>&) override {}
  void Visit(const V::ScalarValue<double>&) override {}
  void Visit(const V::ComplexValue<Lyx::ByteArray>&) override {}
  void Visit(const V::ComplexValue<Common::Guid>&) override {}
  void Visit(const V::ComplexValue<Common::String>&) override {}
  void Visit(const V::ComplexValue<Common::Error>&) override {}
  void Visit(const V::ArrayValue&) override {}
  void Visit(const V::CompositeValue&) override {}
};


// Makes the host copy of the value it visits; the host's trees are shallow, so the copy of
// nested units recurses.
class Copier final : public V::UnitReader {
 public:
  void Visit(const V::NilValue&) override { made = UnitFactory().CreateNil(); }
  void Visit(const V::ScalarValue<bool>& v) override { made = UnitFactory().CreateBoolean(v.Get()); }
  void Visit(const V::ScalarValue<unsigned char>& v) override { made = UnitFactory().CreateByte(v.Get()); }
  void Visit(const V::ScalarValue<signed char>& v) override { made = UnitFactory().CreateSByte(v.Get()); }
  void Visit(const V::ScalarValue<unsigned short>& v) override { made = UnitFactory().CreateWord(v.Get()); }
  void Visit(const V::ScalarValue<short>& v) override { made = UnitFactory().CreateSWord(v.Get()); }
  void Visit(const V::ScalarValue<unsigned int>& v) override { made = UnitFactory().CreateDWord(v.Get()); }
  void Visit(const V::ScalarValue<int>& v) override { made = UnitFactory().CreateSDWord(v.Get()); }
  void Visit(const V::ScalarValue<unsigned long long>& v) override { made = UnitFactory().CreateQWord(v.Get()); }
  void Visit(const V::ScalarValue<long long>& v) override { made = UnitFactory().CreateSQWord(v.Get()); }
  void Visit(const V::ScalarValue<double>& v) override { made = UnitFactory().CreateDouble(v.Get()); }
  void Visit(const V::ComplexValue<Lyx::ByteArray>& v) override { made = UnitFactory().CreateBlob(v.Get()); }
  void Visit(const V::ComplexValue<Common::Guid>& v) override { made = UnitFactory().CreateGuid(v.Get()); }
  void Visit(const V::ComplexValue<Common::String>& v) override { made = UnitFactory().CreateString(v.Get()); }
  void Visit(const V::ComplexValue<Common::Error>& v) override { made = UnitFactory().CreateError(v.Get()); }
  void Visit(const V::ArrayValue& v) override {
    // The factory returns a plain unit, so the new array is reached by sending it a builder. Adder
    // keeps a reference to the source, which is enough because it is used up before this method
    // returns.
    made = UnitFactory().CreateArray();
    struct Adder final : IgnoringBuilder {
      using IgnoringBuilder::Visit;
      explicit Adder(const V::ArrayValue& source) : source_(source) {}
      void Visit(C::ArrayValue& target) override {
        // CopyUnit carries each element's traits along with its value, and PushBack keeps the
        // source's order.
        auto copy = Each<const V::Unit>([&](const V::Unit& element) { target.PushBack(CopyUnit(element)); });
        source_.ForEach(copy);
      }
      const V::ArrayValue& source_;
    } adder(v);
    made->Accept(adder);
  }
  void Visit(const V::CompositeValue& v) override {
    made = UnitFactory().CreateComposite();
    struct Adder final : IgnoringBuilder {
      using IgnoringBuilder::Visit;
      explicit Adder(const V::CompositeValue& source) : source_(source) {}
      void Visit(C::CompositeValue& target) override {
        auto copy = Each<const V::Property>([&](const V::Property& property) {
          // Set puts each property in its sorted place, so the source may list its properties in
          // any order. Should it give a name twice, the later one replaces the earlier.
          target.Set(UnitFactory().CreateProperty(property.GetName(), CopyUnit(property.GetValue())));
        });
        source_.ForEach(copy);
      }
      const V::CompositeValue& source_;
    } adder(v);
    made->Accept(adder);
  }

  std::unique_ptr<C::Unit> made;
};

using PlatformStandin::Utf8;

// Appends a JSON-like text of the visited value to text. Nested values are visited by the same
// Printer, so their text lands in place between the brackets. Traits are not shown.
class Printer final : public V::UnitReader {
 public:
  void Visit(const V::NilValue&) override { text += "null"; }
  void Visit(const V::ScalarValue<bool>& v) override { text += v.Get() ? "true" : "false"; }
  // to_string has no overload for character types, so the value is promoted and shown as a number:
  // 65, not "A".
  void Visit(const V::ScalarValue<unsigned char>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<signed char>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<unsigned short>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<short>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<unsigned int>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<int>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<unsigned long long>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<long long>& v) override { text += std::to_string(v.Get()); }
  void Visit(const V::ScalarValue<double>& v) override {
    char number[32];
    // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06; the text is for
    // reading, not for getting the exact value back.
    std::snprintf(number, sizeof number, "%g", v.Get());
    text += number;
  }
  void Visit(const V::ComplexValue<Lyx::ByteArray>& v) override {
    text += "<" + std::to_string(v.Get().size()) + " bytes>";
  }
  void Visit(const V::ComplexValue<Common::Guid>& v) override { text += GuidText(v.Get()); }
  void Visit(const V::ComplexValue<Common::String>& v) override { text += '"' + Utf8(v.Get()) + '"'; }
  void Visit(const V::ComplexValue<Common::Error>& v) override {
    char code[16];
    // Eight padded hex digits, the "0x" and the terminator take 11 of the 16 bytes.
    std::snprintf(code, sizeof code, "0x%08" PRIx32, v.Get().GetCode());
    text += std::string("<error ") + code + ">";
  }
  void Visit(const V::ArrayValue& v) override {
    text += '[';
    bool first = true;
    auto each = Each<const V::Unit>([&](const V::Unit& element) {
      // The separator goes before every element but the first, so an empty array gives "[]".
      if (!first) text += ", ";
      first = false;
      element.Accept(*this);
    });
    v.ForEach(each);
    text += ']';
  }
  void Visit(const V::CompositeValue& v) override {
    text += '{';
    bool first = true;
    auto each = Each<const V::Property>([&](const V::Property& property) {
      if (!first) text += ", ";
      first = false;
      const std::string name = property.GetName().GetText();
      text += '"' + name + "\": ";
      // A password is a secret: never shown.
      if (name.size() >= 8 && name.compare(name.size() - 8, 8, "Password") == 0) {
        text += "***";
        return;
      }
      property.GetValue().Accept(*this);
    });
    v.ForEach(each);
    text += '}';
  }

  std::string text;
};

// Finds the property `name` when the unit is a composite.
class Finder final : public IgnoringReader {
 public:
  using IgnoringReader::Visit;
  // Keeps a view of the name, not a copy, so the caller's string must live as long as the Finder.
  explicit Finder(const char* name) : name_(name) {}
  // Set when the visited unit is itself a string. The pointer leads into that unit and is valid
  // only while its value lives.
  void Visit(const V::ComplexValue<Common::String>& v) override { text = &v.Get(); }
  void Visit(const V::CompositeValue& v) override {
    auto each = Each<const V::Property>([&](const V::Property& property) {
      // Compares by text, so no StaticName has to be made for the lookup. The walk looks at the
      // direct properties and does not descend into nested composites.
      if (std::string_view(property.GetName().GetText()) == name_) found = &property.GetValue();
    });
    v.ForEach(each);
  }

  const V::Unit* found = nullptr;
  const Common::String* text = nullptr;

 private:
  std::string_view name_;
};

}  // namespace

const Lyx::Construction::UnitFactory& UnitFactory() {
  // The function-local static is initialised once, even when several threads make the first call
  // together. The object is never deleted, so its use does not depend on the order of destruction
  // at exit.
  static const Factory* const factory = new Factory();  // serves until exit
  return *factory;
}

// Copies the value first, through Copier, and then the traits. Nested elements, property values
// and trait values come back through this function, so the depth of the recursion is the depth of
// the tree.
std::unique_ptr<Lyx::Construction::Unit> CopyUnit(const Lyx::View::Unit& unit) {
  Copier copier;
  unit.Accept(copier);
  auto traits = Each<const V::Trait>([&](const V::Trait& trait) {
    // Add places traits of equal name in the order they arrive, so their order in the source is
    // kept.
    copier.made->GetTraits().Add(UnitFactory().CreateTrait(trait.GetName(), CopyUnit(trait.GetValue())));
  });
  unit.GetTraits().ForEach(traits);
  // The explicit move is needed: made is a member of a local, not a local itself, and would
  // otherwise be copied, which a unique_ptr forbids.
  return std::move(copier.made);
}

// Sets or replaces one property of a composite. On a unit of another kind nothing happens and the
// value is destroyed with the setter. A null value for a composite throws from CreateProperty.
void SetProperty(Lyx::Construction::Unit& composite, const char* name, std::unique_ptr<Lyx::Construction::Unit> value) {
  struct Setter final : IgnoringBuilder {
    using IgnoringBuilder::Visit;
    void Visit(C::CompositeValue& target) override {
      target.Set(UnitFactory().CreateProperty(Lyx::StaticName::Owning(name), std::move(value)));
    }
    const char* name;
    std::unique_ptr<C::Unit> value;
  } setter;
  // A local struct cannot use the function's parameters, so the name and the value travel as
  // members and Visit moves the value out from there.
  setter.name = name;
  setter.value = std::move(value);
  composite.Accept(setter);
}

std::string GuidText(const Common::Guid& guid) {
  // The host reads the 16 stored bytes itself: the value type's members are the module's.
  static_assert(sizeof(Common::Guid) == 16 && std::is_trivially_copyable_v<Common::Guid>);
  unsigned char b[16];
  std::memcpy(b, &guid, sizeof b);
  char text[40];
  // The first three groups are stored with the low byte first and are printed reversed, the last
  // eight bytes in order: bytes 00 to 0F give 03020100-0504-0706-0809-0A0B0C0D0E0F. That is 36
  // characters and a terminator, within the 40 of the buffer.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string UnitText(const Lyx::View::Unit& unit) {
  Printer printer;
  unit.Accept(printer);
  return printer.text;
}

// Returns a pointer into the given unit, or null when the unit is no composite or has no such
// property. The caller does not own it and must not keep it past a change to that property.
const Lyx::View::Unit* FindProperty(const Lyx::View::Unit& unit, const char* name) {
  Finder finder(name);
  unit.Accept(finder);
  return finder.found;
}

std::string TextProperty(const Lyx::View::Unit& unit, const char* name) {
  const Lyx::View::Unit* property = FindProperty(unit, name);
  if (property == nullptr) return std::string();
  // This second Finder serves for its string overload; the name it is given plays no part, as only
  // text is read from it.
  Finder reader("");
  property->Accept(reader);
  // A property of another kind leaves text null and gives the same empty result as a missing one.
  return reader.text == nullptr ? std::string() : Utf8(*reader.text);
}

}  // namespace Host
