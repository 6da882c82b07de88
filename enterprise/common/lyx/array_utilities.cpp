// Reaching the array of an array unit.
#include "enterprise/common/lyx/array_utilities.h"

#include <utility>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/array_visitor.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/types_mismatch.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx {
namespace {

// Records where the array is. The base class deals with the other kinds by throwing the mismatch,
// unlike the NullVisitor classes below, which ignore them. The using-declaration keeps the base's
// other Visit overloads from being hidden.
class ViewArrayAccessor final : public View::ArrayVisitor {
 public:
  using ArrayVisitor::Visit;
  void Visit(const View::ArrayValue& array) override { array_ = &array; }
  const View::ArrayValue* array_ = nullptr;
};

class ConstructionArrayAccessor final : public Construction::ArrayVisitor {
 public:
  using ArrayVisitor::Visit;
  void Visit(Construction::ArrayValue& array) override { array_ = &array; }
  Construction::ArrayValue* array_ = nullptr;
};

// Keeps the element it is handed.
template <typename U>
class ElementResolver final : public ItemProcessor<U> {
 public:
  // Only the address is kept, so the result is valid no longer than the element stays in its
  // array. At offers a single element, so the returned true has nothing left to stop.
  bool Process(U& element) override {
    element_ = &element;
    return true;
  }
  U* element_ = nullptr;
};

// For a unit of another kind no override here runs and the element stays null, which is how
// GetArrayElement reports "not an array".
class ViewArrayReader final : public View::NullVisitor {
 public:
  explicit ViewArrayReader(uint64_t index) : index_(index) {}
  using NullVisitor::Visit;
  // A bad index is not checked here; At throws for it and the exception leaves through Accept.
  void Visit(const View::ArrayValue& array) override { array.At(index_, resolver_); }
  const View::Unit* Element() const { return resolver_.element_; }

 private:
  uint64_t index_;
  ElementResolver<const View::Unit> resolver_;
};

class ConstructionArrayReader final : public Construction::NullVisitor {
 public:
  explicit ConstructionArrayReader(uint64_t index) : index_(index) {}
  using NullVisitor::Visit;
  void Visit(Construction::ArrayValue& array) override { array.At(index_, resolver_); }
  Construction::Unit* Element() const { return resolver_.element_; }

 private:
  uint64_t index_;
  ElementResolver<Construction::Unit> resolver_;
};

// The size starts at 0 and only an array changes it, so other kinds and empty arrays give the same
// answer.
class ArrayMeter final : public View::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(const View::ArrayValue& array) override { size_ = array.Size(); }
  uint64_t size_ = 0;
};

// Stops at the first element that `Equal` finds equal to the unit.
template <bool (*Equal)(const View::Unit&, const View::Unit&)>
class ElementFinder final : public ItemProcessor<const View::Unit> {
 public:
  // Holds a reference, so the unit searched for must outlive the search.
  explicit ElementFinder(const View::Unit& unit) : unit_(unit) {}
  bool Process(const View::Unit& element) override {
    // The result is also the stop signal, so a match is not overwritten by a later element.
    // Looking for 7 in 5, 7, 9 gives false, then true, and 9 is not compared.
    found_ = Equal(unit_, element);
    return found_;
  }
  bool found_ = false;

 private:
  const View::Unit& unit_;
};

// The comparison is a template argument, so one checker serves both ArrayContains and
// ArrayContainsValue.
template <bool (*Equal)(const View::Unit&, const View::Unit&)>
class ArrayInclusionChecker final : public View::NullVisitor {
 public:
  explicit ArrayInclusionChecker(const View::Unit& unit) : finder_(unit) {}
  using NullVisitor::Visit;
  void Visit(const View::ArrayValue& array) override { array.ForEach(finder_); }
  bool Found() const { return finder_.found_; }

 private:
  ElementFinder<Equal> finder_;
};

// Good for one append: the visit moves the element out, and PushBack must not be given null.
class AddConstructionUnit final : public Construction::NullVisitor {
 public:
  explicit AddConstructionUnit(std::unique_ptr<Construction::Unit> element) : element_(std::move(element)) {}
  using NullVisitor::Visit;
  void Visit(Construction::ArrayValue& array) override { array.PushBack(std::move(element_)); }

 private:
  // Deleted with the visitor when no array took it.
  std::unique_ptr<Construction::Unit> element_;
};

// A unit that visits no value has no kind to name.
template <typename A>
auto& FoundArray(const A& accessor) {
  // Reached with null only when Accept called no Visit at all, as another kind has already thrown
  // in the accessor. The return type follows the accessor's pointer, const for View and mutable
  // for Construction.
  if (accessor.array_ == nullptr) {
    throw Util::Detail::MakeTypeMismatchError(IndexOf(ValueTypeIndex::kArray), kNoValueTypeIndex);
  }
  return *accessor.array_;
}

}  // namespace

// The reference points into `unit` and must not be used after it.
const View::ArrayValue& GetArrayValue(const View::Unit& unit) {
  ViewArrayAccessor accessor;
  unit.Accept(accessor);
  return FoundArray(accessor);
}

Construction::ArrayValue& GetArrayValue(Construction::Unit& unit) {
  ConstructionArrayAccessor accessor;
  unit.Accept(accessor);
  return FoundArray(accessor);
}

// An in-memory array's element is read from its list directly, without a visit; past the end
// the array's own At throws.
const View::Unit* GetArrayElement(const View::Unit& unit, uint64_t index) {
  if (const auto* object = Object<ArrayValueHolder>::From(unit)) {
    const ArrayValueHolder::ElementList& elements = object->GetValue().Elements();
    // The cast to size_t comes after the range check, so it cannot cut the index short. With three
    // elements, index 3 falls through to the visitor, whose At throws.
    if (index < elements.size()) return elements[static_cast<size_t>(index)].get();
  }
  ViewArrayReader reader(index);
  unit.Accept(reader);
  return reader.Element();
}

Construction::Unit* GetArrayElement(Construction::Unit& unit, uint64_t index) {
  // The tag has to match before the static_cast, which checks nothing itself.
  if (unit.InMemoryTag() == ::Lyx::Detail::kInMemoryTagOf<ArrayValueHolder>) {
    const ArrayValueHolder::ElementList& elements = static_cast<Object<ArrayValueHolder>&>(unit).GetValue().Elements();
    if (index < elements.size()) return elements[static_cast<size_t>(index)].get();
  }
  ConstructionArrayReader reader(index);
  unit.Accept(reader);
  return reader.Element();
}

uint64_t GetArraySize(const View::Unit& unit) {
  ArrayMeter meter;
  unit.Accept(meter);
  return meter.size_;
}

bool ArrayContains(const View::Unit& array, const View::Unit& unit) {
  // Traits count here: a 7 carrying a trait does not match a plain 7, while ArrayContainsValue
  // finds it.
  ArrayInclusionChecker<&Util::UnitsEqual> checker(unit);
  array.Accept(checker);
  return checker.Found();
}

bool ArrayContainsValue(const View::Unit& array, const View::Unit& unit) {
  ArrayInclusionChecker<&Util::ValuesEqual> checker(unit);
  array.Accept(checker);
  return checker.Found();
}

// Nothing is returned, so a caller learns the outcome, including an early stop, from the state of
// its own processor.
void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor) {
  View::ForEachArrayElementVisitor visitor(processor);
  unit.Accept(visitor);
}

void AppendArrayElement(Construction::Unit& unit, std::unique_ptr<Construction::Unit> element) {
  // The visitor owns the element from here on, so it is also released if Accept throws before an
  // array takes it. The caller is not told whether it was appended.
  AddConstructionUnit adder(std::move(element));
  unit.Accept(adder);
}

}  // namespace Lyx
