// Read-only test units over the in-memory value holders, a fake array and a fake composite, and
// a reader that records which Visit was called.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor.h"
#include "enterprise/common/lyx/value_holder.h"

namespace LyxTest {

// Neither walk ever calls the processor, so a unit with these traits looks as if it had none.
class NoTraits final : public Lyx::View::Traits {
 public:
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Trait>&) const override {}
  void ForEachNamed(const Lyx::StaticName&, Lyx::ItemProcessor<const Lyx::View::Trait>&) const override {}
};

// A unit holding one value `V` (a holder or one of the fakes below) and no traits.
template <typename V>
class TestUnit final : public Lyx::View::Unit {
 public:
  // Forwards its arguments to the value's constructor, so one template serves holders that take a
  // value and fakes that take nothing.
  template <typename... A>
  explicit TestUnit(A&&... args) : value_(std::forward<A>(args)...) {}
  // The Visit overload is picked at compile time from the type V, so each instantiation reports
  // its own kind to the reader.
  void Accept(Lyx::View::UnitReader& reader) const override { reader.Visit(value_); }
  const Lyx::View::Traits& GetTraits() const override { return traits_; }
  // Gives a test write access to the held value, which the read-only unit interface does not
  // offer.
  V& Value() { return value_; }

 private:
  V value_;
  NoTraits traits_;
};

// A unit whose Accept visits nothing.
class ValuelessUnit final : public Lyx::View::Unit {
 public:
  // The reader is left untouched, so code that waits for a Visit to deliver a value gets none.
  // This stands for a unit whose kind cannot be determined.
  void Accept(Lyx::View::UnitReader&) const override {}
  const Lyx::View::Traits& GetTraits() const override { return traits_; }

 private:
  NoTraits traits_;
};

// An array over borrowed units.
class FakeArray final : public Lyx::View::ArrayValue {
 public:
  // Stores the pointers only. The caller keeps ownership, and the units must outlive the array and
  // be non-null, since the accessors dereference them.
  explicit FakeArray(std::vector<const Lyx::View::Unit*> elements = {}) : elements_(std::move(elements)) {}
  bool IsEmpty() const override { return elements_.empty(); }
  uint64_t Size() const override { return elements_.size(); }
  // First and Last need a non-empty array, because front and back on an empty vector are
  // undefined. At goes through vector::at, which throws std::out_of_range for a bad index.
  bool First(Lyx::ItemProcessor<const Lyx::View::Unit>& p) const override { return p.Process(*elements_.front()); }
  bool Last(Lyx::ItemProcessor<const Lyx::View::Unit>& p) const override { return p.Process(*elements_.back()); }
  bool At(uint64_t i, Lyx::ItemProcessor<const Lyx::View::Unit>& p) const override { return p.Process(*elements_.at(i)); }
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Unit>& p) const override {
    for (const Lyx::View::Unit* e : elements_) {
      // True from the processor means stop, so the remaining elements are not visited.
      if (p.Process(*e)) return;
    }
  }

 private:
  std::vector<const Lyx::View::Unit*> elements_;
};

// A composite without properties.
class EmptyComposite final : public Lyx::View::CompositeValue {
 public:
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Property>&) const override {}
  bool FindNamed(const Lyx::StaticName&, Lyx::ItemProcessor<const Lyx::View::Property>&) const override {
    return false;
  }
  Lyx::PropertyIterator<const Lyx::View::Property> GetIterator() const override {
    // An iterator state that is past the end from the start. IsValid is false at once, so a loop
    // that checks it first never reaches Current, which aborts because there is no property to
    // return.
    struct Past final : Lyx::PropertyIterator<const Lyx::View::Property>::State {
      const Lyx::View::Property& Current() override { std::abort(); }
      void Next() override {}
      bool IsValid() const override { return false; }
    };
    return Lyx::PropertyIterator<const Lyx::View::Property>(std::make_shared<Past>());
  }
};

// One test unit of each of the 17 kinds, in kind order.
struct UnitsOfEveryKind {
  // Signed and unsigned integers of one width share a magnitude and differ in sign, such as word 2
  // and sword -2. Reading a value through the wrong type therefore gives a visibly different
  // number.
  TestUnit<Lyx::NilValueHolder> nil;
  TestUnit<Lyx::ScalarValueHolder<bool>> boolean{true};
  TestUnit<Lyx::ScalarValueHolder<unsigned char>> byte{static_cast<unsigned char>(1)};
  TestUnit<Lyx::ScalarValueHolder<signed char>> sbyte{static_cast<signed char>(-1)};
  TestUnit<Lyx::ScalarValueHolder<unsigned short>> word{static_cast<unsigned short>(2)};
  TestUnit<Lyx::ScalarValueHolder<short>> sword{static_cast<short>(-2)};
  TestUnit<Lyx::ScalarValueHolder<unsigned int>> dword{3u};
  TestUnit<Lyx::ScalarValueHolder<int>> sdword{-3};
  TestUnit<Lyx::ScalarValueHolder<unsigned long long>> qword{4ull};
  TestUnit<Lyx::ScalarValueHolder<long long>> sqword{-4ll};
  TestUnit<Lyx::ScalarValueHolder<double>> real{0.5};
  TestUnit<Lyx::ComplexValueHolder<Lyx::ByteArray>> blob{Lyx::ByteArray{1, 2}};
  TestUnit<Lyx::ComplexValueHolder<Common::Guid>> guid{Common::Guid{}};
  TestUnit<Lyx::ComplexValueHolder<Common::String>> string{Common::String(u"text")};
  TestUnit<Lyx::ComplexValueHolder<Common::Error>> error{Common::Error()};
  TestUnit<FakeArray> array;
  TestUnit<EmptyComposite> composite;

  // The pointers refer to members of this object, so the list is valid only while the object
  // exists and stays in place. The order has to match the kind order: nil is at index 0 and
  // composite at index 16.
  std::vector<const Lyx::View::Unit*> All() const {
    return {&nil,  &boolean, &byte, &sbyte,  &word,  &sword, &dword, &sdword,   &qword,
            &sqword, &real,  &blob, &guid, &string, &error, &array, &composite};
  }
};

}  // namespace LyxTest
