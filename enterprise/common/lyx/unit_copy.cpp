// Deep copies of unit trees.
#include "enterprise/common/lyx/unit_copy.h"

#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/array_visitor.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/error_value_copy.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/detail/trait_sequence.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {
namespace {

using Direct = Construction::InMemoryUnitFactory;

// The factory as the in-memory one when it is one, else null: units are then made by calls
// that need no dispatch, and in-memory sources are walked through their holders.
const Direct* AsDirect(const Construction::UnitFactory& factory) {
  return typeid(factory) == typeid(Direct) ? static_cast<const Direct*>(&factory) : nullptr;
}

std::unique_ptr<Construction::Unit> DirectCopyValue(const View::Unit& source, const Direct& factory);
void CopyTraits(const View::Unit& source, Construction::Unit& copy, const Direct& factory);
void FillArray(const View::ArrayValue& source, ArrayValueHolder& target, const Direct& factory);
void FillComposite(const View::CompositeValue& source, CompositeValueHolder& target, const Direct& factory);
std::unique_ptr<Construction::Unit> DirectCopyArray(const View::ArrayValue& source, const Direct& factory);
std::unique_ptr<Construction::Unit> DirectCopyComposite(const View::CompositeValue& source, const Direct& factory);

// Copies the unit's value, then its traits, as the general path does.
std::unique_ptr<Construction::Unit> DirectCopy(const View::Unit& source, const Direct& factory) {
  std::unique_ptr<Construction::Unit> copy = DirectCopyValue(source, factory);
  if (copy == nullptr) return nullptr;  // a unit that visits no value has nothing to copy
  CopyTraits(source, *copy, factory);
  return copy;
}

// A property or trait named `name` with a new value of holder type H holding a copy of `held`,
// both in one block; containers are still empty.
template <typename Holder>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const NilValueHolder&) {
  return Holder::template With<NilValueHolder>(name);
}
template <typename Holder, typename T>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const ScalarValueHolder<T>& held) {
  return Holder::template With<ScalarValueHolder<T>>(name, held.Get());
}
template <typename Holder, typename T>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const ComplexValueHolder<T>& held) {
  return Holder::template With<ComplexValueHolder<T>>(name, held.Get());
}
template <typename Holder>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const ComplexValueHolder<Common::String>& held) {
  return Holder::template With<ComplexValueHolder<Common::String>>(name, Common::String(held.Text()));
}
template <typename Holder>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const ComplexValueHolder<Common::Error>& held) {
  return Holder::template With<ComplexValueHolder<Common::Error>>(name, ::Lyx::Detail::CopyErrorValue(held.Get()));
}
template <typename Holder>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const ArrayValueHolder&) {
  return Holder::template With<ArrayValueHolder>(name);
}
template <typename Holder>
std::unique_ptr<Holder> MakeNamed(const StaticName& name, const CompositeValueHolder&) {
  return Holder::template With<CompositeValueHolder>(name);
}

Construction::Unit& ValueOf(PropertyHolder& property) { return property.GetValue(); }
Construction::Unit& ValueOf(TraitHolder& trait) { return trait.MutableValue(); }

// A new unit holding a copy of an in-memory unit's value.
std::unique_ptr<Construction::Unit> CopyHeld(const NilValueHolder&, const Direct&) {
  return std::make_unique<Object<NilValueHolder>>();
}
template <typename T>
std::unique_ptr<Construction::Unit> CopyHeld(const ScalarValueHolder<T>& value, const Direct&) {
  return std::make_unique<Object<ScalarValueHolder<T>>>(value.Get());
}
template <typename T>
std::unique_ptr<Construction::Unit> CopyHeld(const ComplexValueHolder<T>& value, const Direct&) {
  return std::make_unique<Object<ComplexValueHolder<T>>>(value.Get());
}
std::unique_ptr<Construction::Unit> CopyHeld(const ComplexValueHolder<Common::String>& value, const Direct&) {
  return std::make_unique<Object<ComplexValueHolder<Common::String>>>(Common::String(value.Text()));
}
std::unique_ptr<Construction::Unit> CopyHeld(const ComplexValueHolder<Common::Error>& value, const Direct& factory) {
  return factory.CreateError(value.Get());
}
std::unique_ptr<Construction::Unit> CopyHeld(const ArrayValueHolder& value, const Direct& factory) {
  return DirectCopyArray(value, factory);
}
std::unique_ptr<Construction::Unit> CopyHeld(const CompositeValueHolder& value, const Direct& factory) {
  return DirectCopyComposite(value, factory);
}

// A unit of the copy that is made but not yet filled: the in-memory container whose elements
// or properties are still to come, then the traits of the in-memory unit it copies. A trait
// waits here for its value to be complete before it joins its collection, which compares
// values.
struct CopyFrame {
  const View::Unit* source = nullptr;  // null: the traits are not copied
  Construction::Unit* target = nullptr;
  const ArrayValueHolder* source_array = nullptr;
  ArrayValueHolder* target_array = nullptr;
  const CompositeValueHolder* source_composite = nullptr;
  CompositeValueHolder* target_composite = nullptr;
  size_t next = 0;
  bool in_traits = false;
  Detail::TraitSequence::Cursor trait_at;
  std::unique_ptr<TraitHolder> trait;
  Construction::Traits* trait_owner = nullptr;
};

// The frames a copy makes room for at once: a record with a marked key or a few nested
// containers fits, so the stack of frames is one allocation.
constexpr size_t kFramesReserved = 8;

// A copy of an in-memory value with containers left empty.
template <typename H>
std::unique_ptr<Construction::Unit> ShallowHeld(const H& value, const Direct& factory) {
  return CopyHeld(value, factory);
}
std::unique_ptr<Construction::Unit> ShallowHeld(const ArrayValueHolder&, const Direct&) {
  return std::make_unique<Object<ArrayValueHolder>>();
}
std::unique_ptr<Construction::Unit> ShallowHeld(const CompositeValueHolder&, const Direct&) {
  return std::make_unique<Object<CompositeValueHolder>>();
}

// Whether an in-memory unit's shallow copy still lacks something: the value's items or traits.
bool NeedsFill(const View::Unit& source) {
  return source.InMemoryTag() >= ::Lyx::Detail::InMemoryTag(ValueTypeIndex::kArray) ||
         static_cast<const TraitsHolder&>(source.GetTraits()).Count() != 0;
}

// Asks for the blocks of the composite's properties (each holds its value) before the copy
// reads them one after another: a source out of the caches then costs about one wait, not
// one per property.
void PrefetchProperties(const CompositeValueHolder& composite) {
  const auto& properties = composite.Properties();
  for (const auto& property : properties) __builtin_prefetch(property.get());
  // Then the characters of the texts, which the blocks point to.
  for (const auto& property : properties) {
    if (const auto* text = Object<ComplexValueHolder<Common::String>>::From(property->GetValue())) {
      __builtin_prefetch(text->GetValue().Text().data());
    }
  }
}

// A frame that fills `target`, the shallow copy of the in-memory unit `source`, and copies the
// source's traits when `with_traits`.
CopyFrame FrameFor(const View::Unit& source, Construction::Unit& target, bool with_traits) {
  CopyFrame frame;
  frame.source = with_traits ? &source : nullptr;
  frame.target = &target;
  if (const auto* array = Object<ArrayValueHolder>::From(source)) {
    frame.source_array = &array->GetValue();
    frame.target_array = &static_cast<Object<ArrayValueHolder>&>(target).GetValue();
    frame.target_array->Reserve(frame.source_array->Elements().size());
  } else if (const auto* composite = Object<CompositeValueHolder>::From(source)) {
    frame.source_composite = &composite->GetValue();
    frame.target_composite = &static_cast<Object<CompositeValueHolder>&>(target).GetValue();
    frame.target_composite->Reserve(frame.source_composite->Properties().size());
    PrefetchProperties(*frame.source_composite);
  }
  return frame;
}

// Copies the traits from `at` on into `owner` while their values need no frame of their own;
// true when it stops at one that does (`at` then points at it), false at the end.
bool CopyPlainTraits(Detail::TraitSequence::Cursor& at, Construction::Traits& owner, const Direct& factory) {
  for (; at; at.Next()) {
    const View::Trait& trait = *at;
    const View::Unit& value = trait.GetValue();
    if (value.InMemoryTag() == 0) {
      std::unique_ptr<Construction::Unit> value_copy = DirectCopy(value, factory);
      if (value_copy != nullptr) owner.Add(factory.CreateTrait(trait.GetName(), std::move(value_copy)));
      continue;
    }
    if (NeedsFill(value)) return true;
    owner.Add(::Lyx::Detail::WithObject(
        value, [&](const auto& object) { return MakeNamed<TraitHolder>(trait.GetName(), object.GetValue()); }));
  }
  return false;
}

// Fills the shallow copy `made` of the in-memory unit `source`: at once when it is no container
// and its traits need no frames, else through a new frame.
void FillMade(const View::Unit& source, Construction::Unit& made, std::vector<CopyFrame>& frames,
              const Direct& factory) {
  if (source.InMemoryTag() >= ::Lyx::Detail::InMemoryTag(ValueTypeIndex::kArray)) {
    frames.push_back(FrameFor(source, made, true));
    return;
  }
  Detail::TraitSequence::Cursor at = static_cast<const TraitsHolder&>(source.GetTraits()).Begin();
  if (!CopyPlainTraits(at, made.GetTraits(), factory)) return;
  CopyFrame& frame = frames.emplace_back();
  frame.source = &source;
  frame.target = &made;
  frame.in_traits = true;
  frame.trait_at = at;
}

// Copies the in-memory items of the frames' units in a loop, each unit's value before its
// traits and items in order, as a recursive copy would; units of other sources inside go
// through DirectCopy.
void RunCopy(std::vector<CopyFrame>& frames, const Direct& factory) {
  while (!frames.empty()) {
    CopyFrame& top = frames.back();
    if (top.source_array != nullptr && top.next < top.source_array->Elements().size()) {
      const View::Unit& element = *top.source_array->Elements()[top.next++];
      if (element.InMemoryTag() == 0) {
        std::unique_ptr<Construction::Unit> element_copy = DirectCopy(element, factory);
        if (element_copy != nullptr) top.target_array->PushBack(std::move(element_copy));
        continue;
      }
      std::unique_ptr<Construction::Unit> element_copy =
          ::Lyx::Detail::WithObject(element, [&](const auto& object) { return ShallowHeld(object.GetValue(), factory); });
      Construction::Unit& made = *element_copy;
      top.target_array->PushBack(std::move(element_copy));
      FillMade(element, made, frames, factory);  // `top` is not used after this
      continue;
    }
    if (top.source_composite != nullptr && top.next < top.source_composite->Properties().size()) {
      const Construction::Property& property = *top.source_composite->Properties()[top.next++];
      const View::Unit& value = property.GetValue();
      if (value.InMemoryTag() == 0) {
        std::unique_ptr<Construction::Unit> value_copy = DirectCopy(value, factory);
        if (value_copy != nullptr) top.target_composite->Set(factory.CreateProperty(property.GetName(), std::move(value_copy)));
        continue;
      }
      std::unique_ptr<PropertyHolder> property_copy = ::Lyx::Detail::WithObject(
          value, [&](const auto& object) { return MakeNamed<PropertyHolder>(property.GetName(), object.GetValue()); });
      Construction::Unit& made = property_copy->GetValue();
      top.target_composite->Set(std::move(property_copy));
      FillMade(value, made, frames, factory);
      continue;
    }
    if (top.source != nullptr && !top.in_traits) {
      top.in_traits = true;
      top.trait_at = static_cast<const TraitsHolder&>(top.source->GetTraits()).Begin();
    }
    Construction::Traits* owner = top.in_traits ? &top.target->GetTraits() : nullptr;
    if (owner != nullptr && CopyPlainTraits(top.trait_at, *owner, factory)) {
      const View::Trait& trait = *top.trait_at;
      top.trait_at.Next();
      const View::Unit& value = trait.GetValue();
      std::unique_ptr<TraitHolder> trait_copy = ::Lyx::Detail::WithObject(
          value, [&](const auto& object) { return MakeNamed<TraitHolder>(trait.GetName(), object.GetValue()); });
      CopyFrame frame = FrameFor(value, trait_copy->MutableValue(), true);
      frame.trait = std::move(trait_copy);
      frame.trait_owner = owner;
      frames.push_back(std::move(frame));
      continue;
    }
    if (top.trait != nullptr) top.trait_owner->Add(std::move(top.trait));
    frames.pop_back();
  }
}

// Fills `target`, the shallow copy of the in-memory unit `source`, with what it lacks.
void Fill(const View::Unit& source, Construction::Unit& target, bool with_traits, const Direct& factory) {
  std::vector<CopyFrame> frames;
  frames.reserve(kFramesReserved);
  frames.push_back(FrameFor(source, target, with_traits));
  RunCopy(frames, factory);
}

// A copy of the in-memory unit `source` with its traits, in one block with a new property or
// trait (`Holder`) named `name`.
template <typename Holder>
std::unique_ptr<Holder> CopyNamed(const StaticName& name, const View::Unit& source, const Direct& factory) {
  std::unique_ptr<Holder> copy = ::Lyx::Detail::WithObject(
      source, [&](const auto& object) { return MakeNamed<Holder>(name, object.GetValue()); });
  if (NeedsFill(source)) Fill(source, ValueOf(*copy), true, factory);
  return copy;
}

void CopyTrait(const View::Trait& trait, Construction::Traits& target, const Direct& factory) {
  const View::Unit& source = trait.GetValue();
  if (source.InMemoryTag() != 0) {
    target.Add(CopyNamed<TraitHolder>(trait.GetName(), source, factory));
    return;
  }
  std::unique_ptr<Construction::Unit> value = DirectCopy(source, factory);
  if (value != nullptr) target.Add(factory.CreateTrait(trait.GetName(), std::move(value)));
}

void CopyProperty(const View::Property& property, CompositeValueHolder& target, const Direct& factory) {
  const View::Unit& source = property.GetValue();
  if (source.InMemoryTag() != 0) {
    target.Set(CopyNamed<PropertyHolder>(property.GetName(), source, factory));
    return;
  }
  std::unique_ptr<Construction::Unit> value = DirectCopy(source, factory);
  if (value != nullptr) target.Set(factory.CreateProperty(property.GetName(), std::move(value)));
}

void CopyTraits(const View::Unit& source, Construction::Unit& copy, const Direct& factory) {
  Construction::Traits& target = copy.GetTraits();
  const View::Traits& traits = source.GetTraits();
  if (const TraitsHolder* held = TraitsHolder::From(traits)) {
    for (Detail::TraitSequence::Cursor c = held->Begin(); c; c.Next()) CopyTrait(*c, target, factory);
    return;
  }
  class Fitter final : public ItemProcessor<const View::Trait> {
   public:
    Fitter(const Direct& factory, Construction::Traits& target) : factory_(factory), target_(target) {}
    bool Process(const View::Trait& trait) override {
      CopyTrait(trait, target_, factory_);
      return false;
    }

   private:
    const Direct& factory_;
    Construction::Traits& target_;
  } fitter(factory, target);
  traits.ForEach(fitter);
}

void FillArray(const View::ArrayValue& source, ArrayValueHolder& target, const Direct& factory) {
  target.Reserve(source.Size());
  if (const ArrayValueHolder* held = ArrayValueHolder::From(source)) {
    std::vector<CopyFrame> frames;
    frames.reserve(kFramesReserved);
    frames.emplace_back();
    frames[0].source_array = held;
    frames[0].target_array = &target;
    RunCopy(frames, factory);
    return;
  }
  class Fitter final : public ItemProcessor<const View::Unit> {
   public:
    Fitter(const Direct& factory, ArrayValueHolder& target) : factory_(factory), target_(target) {}
    bool Process(const View::Unit& element) override {
      std::unique_ptr<Construction::Unit> element_copy = DirectCopy(element, factory_);
      if (element_copy != nullptr) target_.PushBack(std::move(element_copy));
      return false;
    }

   private:
    const Direct& factory_;
    ArrayValueHolder& target_;
  } fitter(factory, target);
  source.ForEach(fitter);
}

std::unique_ptr<Construction::Unit> DirectCopyArray(const View::ArrayValue& source, const Direct& factory) {
  auto copy = std::make_unique<Object<ArrayValueHolder>>();
  FillArray(source, copy->GetValue(), factory);
  return copy;
}

void FillComposite(const View::CompositeValue& source, CompositeValueHolder& target, const Direct& factory) {
  if (const CompositeValueHolder* held = CompositeValueHolder::From(source)) {
    // In name order, one per name: each is appended without a search.
    target.Reserve(held->Properties().size());
    std::vector<CopyFrame> frames;
    frames.reserve(kFramesReserved);
    frames.emplace_back();
    frames[0].source_composite = held;
    frames[0].target_composite = &target;
    PrefetchProperties(*held);
    RunCopy(frames, factory);
    return;
  }
  class Fitter final : public ItemProcessor<const View::Property> {
   public:
    Fitter(const Direct& factory, CompositeValueHolder& target) : factory_(factory), target_(target) {}
    bool Process(const View::Property& property) override {
      CopyProperty(property, target_, factory_);
      return false;
    }

   private:
    const Direct& factory_;
    CompositeValueHolder& target_;
  } fitter(factory, target);
  source.ForEach(fitter);
}

std::unique_ptr<Construction::Unit> DirectCopyComposite(const View::CompositeValue& source, const Direct& factory) {
  auto copy = std::make_unique<Object<CompositeValueHolder>>();
  FillComposite(source, copy->GetValue(), factory);
  return copy;
}

// Makes a unit holding a copy of the value it visits, with the in-memory factory.
class DirectValueCopier {
 public:
  explicit DirectValueCopier(const Direct& factory) : factory_(factory) {}

  void Visit(const View::NilValue&) { copy_ = factory_.CreateNil(); }
  void Visit(const View::ScalarValue<bool>& v) { copy_ = factory_.CreateBoolean(v.Get()); }
  void Visit(const View::ScalarValue<unsigned char>& v) { copy_ = factory_.CreateByte(v.Get()); }
  void Visit(const View::ScalarValue<signed char>& v) { copy_ = factory_.CreateSByte(v.Get()); }
  void Visit(const View::ScalarValue<unsigned short>& v) { copy_ = factory_.CreateWord(v.Get()); }
  void Visit(const View::ScalarValue<short>& v) { copy_ = factory_.CreateSWord(v.Get()); }
  void Visit(const View::ScalarValue<unsigned int>& v) { copy_ = factory_.CreateDWord(v.Get()); }
  void Visit(const View::ScalarValue<int>& v) { copy_ = factory_.CreateSDWord(v.Get()); }
  void Visit(const View::ScalarValue<unsigned long long>& v) { copy_ = factory_.CreateQWord(v.Get()); }
  void Visit(const View::ScalarValue<long long>& v) { copy_ = factory_.CreateSQWord(v.Get()); }
  void Visit(const View::ScalarValue<double>& v) { copy_ = factory_.CreateDouble(v.Get()); }
  void Visit(const View::ComplexValue<ByteArray>& v) { copy_ = factory_.CreateBlob(v.Get()); }
  void Visit(const View::ComplexValue<Common::Guid>& v) { copy_ = factory_.CreateGuid(v.Get()); }
  void Visit(const View::ComplexValue<Common::String>& v) { copy_ = factory_.CreateString(v.Get()); }
  void Visit(const View::ComplexValue<Common::Error>& v) { copy_ = factory_.CreateError(v.Get()); }
  void Visit(const View::ArrayValue& v) {
    copy_.reset();
    copy_ = DirectCopyArray(v, factory_);
  }
  void Visit(const View::CompositeValue& v) {
    copy_.reset();
    copy_ = DirectCopyComposite(v, factory_);
  }

  std::unique_ptr<Construction::Unit> Take() { return std::move(copy_); }

 private:
  const Direct& factory_;
  std::unique_ptr<Construction::Unit> copy_;
};

std::unique_ptr<Construction::Unit> DirectCopyValue(const View::Unit& source, const Direct& factory) {
  if (source.InMemoryTag() != 0) {
    return ::Lyx::Detail::WithObject(source, [&](const auto& object) { return CopyHeld(object.GetValue(), factory); });
  }
  DirectValueCopier copier(factory);
  View::Detail::UnitVisitorAdaptor<DirectValueCopier> reader(copier);
  source.Accept(reader);
  return copier.Take();
}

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
  if (const Direct* direct = AsDirect(factory)) return DirectCopy(source, *direct);
  return CopyUnit(source, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::Unit& source, const Construction::UnitFactory& factory) {
  if (const Direct* direct = AsDirect(factory)) return DirectCopyValue(source, *direct);
  return CopyUnitValue(source, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::NilValue&, const Construction::UnitFactory& factory) {
  return factory.CreateNil();
}

std::unique_ptr<Construction::Unit> CopyValue(const View::ArrayValue& value, const Construction::UnitFactory& factory) {
  if (const Direct* direct = AsDirect(factory)) return DirectCopyArray(value, *direct);
  return FillArray(value, factory);
}

std::unique_ptr<Construction::Unit> CopyValue(const View::CompositeValue& value,
                                              const Construction::UnitFactory& factory) {
  if (const Direct* direct = AsDirect(factory)) return DirectCopyComposite(value, *direct);
  return FillComposite(value, factory);
}

}  // namespace Lyx::Util
