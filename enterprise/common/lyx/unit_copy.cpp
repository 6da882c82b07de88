// Deep copies of unit trees.
#include "enterprise/common/lyx/unit_copy.h"

#include <utility>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/array_visitor.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Util {
namespace {

// Makes the copy of the unit it is handed: value, then traits. Never stops an enumeration.
class UnitCopier final : public ItemProcessor<const View::Unit> {
 public:
  explicit UnitCopier(const Construction::UnitFactory& factory) : factory_(factory) {}
  bool Process(const View::Unit& unit) override;
  std::unique_ptr<Construction::Unit> Take() { return std::move(copy_); }

 private:
  const Construction::UnitFactory& factory_;
  std::unique_ptr<Construction::Unit> copy_;
};

std::unique_ptr<Construction::Unit> CopyUnit(const View::Unit& unit, const Construction::UnitFactory& factory) {
  UnitCopier copier(factory);
  copier.Process(unit);
  return copier.Take();
}

// Appends a copy of every element it is handed to the target array.
class ArrayValueFitter final : public ItemProcessor<const View::Unit> {
 public:
  ArrayValueFitter(const Construction::UnitFactory& factory, Construction::ArrayValue& target)
      : factory_(factory), target_(target) {}
  bool Process(const View::Unit& element) override {
    std::unique_ptr<Construction::Unit> copy = CopyUnit(element, factory_);
    if (copy != nullptr) target_.PushBack(std::move(copy));
    return false;
  }

 private:
  const Construction::UnitFactory& factory_;
  Construction::ArrayValue& target_;
};

// Sets a copy of every property it is handed into the target composite.
class CompositeValueFitter final : public ItemProcessor<const View::Property> {
 public:
  CompositeValueFitter(const Construction::UnitFactory& factory, Construction::CompositeValue& target)
      : factory_(factory), target_(target) {}
  bool Process(const View::Property& property) override {
    std::unique_ptr<Construction::Unit> copy = CopyUnit(property.GetValue(), factory_);
    if (copy != nullptr) target_.Set(factory_.CreateProperty(property.GetName(), std::move(copy)));
    return false;
  }

 private:
  const Construction::UnitFactory& factory_;
  Construction::CompositeValue& target_;
};

// Adds a copy of every trait it is handed to the target traits.
class TraitsFitter final : public ItemProcessor<const View::Trait> {
 public:
  TraitsFitter(const Construction::UnitFactory& factory, Construction::Traits& target)
      : factory_(factory), target_(target) {}
  bool Process(const View::Trait& trait) override {
    std::unique_ptr<Construction::Unit> copy = CopyUnit(trait.GetValue(), factory_);
    if (copy != nullptr) target_.Add(factory_.CreateTrait(trait.GetName(), std::move(copy)));
    return false;
  }

 private:
  const Construction::UnitFactory& factory_;
  Construction::Traits& target_;
};

// Fills the new array it is given; a factory whose array is of another kind fails the copy.
class ArrayValueAccessor final : public Construction::ArrayVisitor {
 public:
  ArrayValueAccessor(const Construction::UnitFactory& factory, const View::ArrayValue& source)
      : factory_(factory), source_(source) {}
  using ArrayVisitor::Visit;
  void Visit(Construction::ArrayValue& target) override {
    if (ArrayValueHolder* held = ArrayValueHolder::From(target)) held->Reserve(source_.Size());
    ArrayValueFitter fitter(factory_, target);
    source_.ForEach(fitter);
  }

 private:
  const Construction::UnitFactory& factory_;
  const View::ArrayValue& source_;
};

// Fills the new composite it is given; any other kind throws the type mismatch (expected 16).
class CompositeValueAccessor final : public Construction::TypeMismatchThrowingVisitor {
 public:
  CompositeValueAccessor(const Construction::UnitFactory& factory, const View::CompositeValue& source)
      : TypeMismatchThrowingVisitor(IndexOf(ValueTypeIndex::kComposite)), factory_(factory), source_(source) {}
  using TypeMismatchThrowingVisitor::Visit;
  void Visit(Construction::CompositeValue& target) override {
    const CompositeValueHolder* held_source = CompositeValueHolder::From(source_);
    CompositeValueHolder* held_target = CompositeValueHolder::From(target);
    if (held_source != nullptr && held_target != nullptr) held_target->Reserve(held_source->Properties().size());
    CompositeValueFitter fitter(factory_, target);
    source_.ForEach(fitter);
  }

 private:
  const Construction::UnitFactory& factory_;
  const View::CompositeValue& source_;
};

std::unique_ptr<Construction::Unit> FillArray(const View::ArrayValue& source,
                                              const Construction::UnitFactory& factory) {
  std::unique_ptr<Construction::Unit> copy = factory.CreateArray();
  ArrayValueAccessor accessor(factory, source);
  copy->Accept(accessor);
  return copy;
}

std::unique_ptr<Construction::Unit> FillComposite(const View::CompositeValue& source,
                                                  const Construction::UnitFactory& factory) {
  std::unique_ptr<Construction::Unit> copy = factory.CreateComposite();
  CompositeValueAccessor accessor(factory, source);
  copy->Accept(accessor);
  return copy;
}

// Makes a unit holding a copy of the value it visits; a later visit replaces an earlier copy.
class UnitValueCopier {
 public:
  explicit UnitValueCopier(const Construction::UnitFactory& factory) : factory_(factory) {}

  void Visit(const View::NilValue&) { Keep(factory_.CreateNil()); }
  void Visit(const View::ScalarValue<bool>& v) { Keep(factory_.CreateBoolean(v.Get())); }
  void Visit(const View::ScalarValue<unsigned char>& v) { Keep(factory_.CreateByte(v.Get())); }
  void Visit(const View::ScalarValue<signed char>& v) { Keep(factory_.CreateSByte(v.Get())); }
  void Visit(const View::ScalarValue<unsigned short>& v) { Keep(factory_.CreateWord(v.Get())); }
  void Visit(const View::ScalarValue<short>& v) { Keep(factory_.CreateSWord(v.Get())); }
  void Visit(const View::ScalarValue<unsigned int>& v) { Keep(factory_.CreateDWord(v.Get())); }
  void Visit(const View::ScalarValue<int>& v) { Keep(factory_.CreateSDWord(v.Get())); }
  void Visit(const View::ScalarValue<unsigned long long>& v) { Keep(factory_.CreateQWord(v.Get())); }
  void Visit(const View::ScalarValue<long long>& v) { Keep(factory_.CreateSQWord(v.Get())); }
  void Visit(const View::ScalarValue<double>& v) { Keep(factory_.CreateDouble(v.Get())); }
  void Visit(const View::ComplexValue<ByteArray>& v) { Keep(factory_.CreateBlob(v.Get())); }
  void Visit(const View::ComplexValue<Common::Guid>& v) { Keep(factory_.CreateGuid(v.Get())); }
  void Visit(const View::ComplexValue<Common::String>& v) { Keep(factory_.CreateString(v.Get())); }
  void Visit(const View::ComplexValue<Common::Error>& v) { Keep(factory_.CreateError(v.Get())); }
  void Visit(const View::ArrayValue& v) {
    copy_.reset();
    copy_ = FillArray(v, factory_);
  }
  void Visit(const View::CompositeValue& v) {
    copy_.reset();
    copy_ = FillComposite(v, factory_);
  }

  std::unique_ptr<Construction::Unit> Take() { return std::move(copy_); }

 private:
  void Keep(std::unique_ptr<Construction::Unit> copy) { copy_ = std::move(copy); }

  const Construction::UnitFactory& factory_;
  std::unique_ptr<Construction::Unit> copy_;
};

std::unique_ptr<Construction::Unit> CopyUnitValue(const View::Unit& source, const Construction::UnitFactory& factory) {
  UnitValueCopier copier(factory);
  View::Detail::UnitVisitorAdaptor<UnitValueCopier> reader(copier);
  source.Accept(reader);
  return copier.Take();
}

bool UnitCopier::Process(const View::Unit& unit) {
  std::unique_ptr<Construction::Unit> copy = CopyUnitValue(unit, factory_);
  if (copy == nullptr) return false;  // a unit that visits no value has nothing to copy
  TraitsFitter fitter(factory_, copy->GetTraits());
  unit.GetTraits().ForEach(fitter);
  copy_ = std::move(copy);
  return false;
}

}  // namespace

std::unique_ptr<Construction::Unit> Copy(const View::Unit& source, const Construction::UnitFactory& factory) {
  return CopyUnit(source, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::Unit& source, const Construction::UnitFactory& factory) {
  return CopyUnitValue(source, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::NilValue&, const Construction::UnitFactory& factory) {
  return factory.CreateNil();
}

std::unique_ptr<Construction::Unit> CopyValue(const View::ArrayValue& value, const Construction::UnitFactory& factory) {
  return FillArray(value, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::CompositeValue& value,
                                              const Construction::UnitFactory& factory) {
  return FillComposite(value, factory);
}

}  // namespace Lyx::Util
