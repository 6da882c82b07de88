// The in-memory array value: an ordered list of owned units, serving all three layers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx {

// Index errors throw Lyx::ModuleError 0xfa000f and change nothing. The copying operations make
// their deep copy with the in-memory factory after the index check, and insert nothing when
// the copy fails. The owned-unit operations take a unit that must not be null. First and Last
// of an empty array return false without calling the processor.
class ArrayValueHolder final : public Construction::ArrayValue {
 public:
  using ElementList = std::vector<std::unique_ptr<Construction::Unit>,
                                  ::Lyx::Detail::UnitBlockAllocator<std::unique_ptr<Construction::Unit>>>;

  ArrayValueHolder() = default;
  // Deletes every element in order.
  ~ArrayValueHolder() override;

  bool IsEmpty() const override { return elements_.empty(); }
  uint64_t Size() const override { return elements_.size(); }
  bool First(ItemProcessor<const View::Unit>& processor) const override;
  bool Last(ItemProcessor<const View::Unit>& processor) const override;
  bool At(uint64_t index, ItemProcessor<const View::Unit>& processor) const override;
  void ForEach(ItemProcessor<const View::Unit>& processor) const override;

  void Clear() override;
  void InsertCopy(uint64_t index, const View::Unit& source) override;
  void Remove(uint64_t index) override;
  bool First(ItemProcessor<Modification::Unit>& processor) override;
  bool Last(ItemProcessor<Modification::Unit>& processor) override;
  void PushBackCopy(const View::Unit& source) override;
  void PushFrontCopy(const View::Unit& source) override;
  void PopBack() override;
  void PopFront() override;
  bool At(uint64_t index, ItemProcessor<Modification::Unit>& processor) override;
  void ForEach(ItemProcessor<Modification::Unit>& processor) override;

  void Insert(uint64_t index, std::unique_ptr<Construction::Unit> unit) override;
  bool First(ItemProcessor<Construction::Unit>& processor) override;
  bool Last(ItemProcessor<Construction::Unit>& processor) override;
  void PushBack(std::unique_ptr<Construction::Unit> unit) override;
  void PushFront(std::unique_ptr<Construction::Unit> unit) override;
  bool At(uint64_t index, ItemProcessor<Construction::Unit>& processor) override;
  void ForEach(ItemProcessor<Construction::Unit>& processor) override;

  // `value` as this holder when it is one, else null; cheaper than a dynamic cast, since the
  // class is final.
  static const ArrayValueHolder* From(const View::ArrayValue& value) {
    return typeid(value) == typeid(ArrayValueHolder) ? static_cast<const ArrayValueHolder*>(&value) : nullptr;
  }
  static ArrayValueHolder* From(Construction::ArrayValue& value) {
    return typeid(value) == typeid(ArrayValueHolder) ? static_cast<ArrayValueHolder*>(&value) : nullptr;
  }

  // The elements in order, for walks that go through two arrays side by side.
  const ElementList& Elements() const { return elements_; }
  // Makes room for `count` elements in all.
  void Reserve(size_t count) { elements_.reserve(count); }

 private:
  template <typename U>
  bool ProcessFirst(ItemProcessor<U>& processor) const;
  template <typename U>
  bool ProcessLast(ItemProcessor<U>& processor) const;
  template <typename U>
  bool ProcessAt(uint64_t index, ItemProcessor<U>& processor) const;
  template <typename U>
  void ProcessEach(ItemProcessor<U>& processor) const;

  ElementList elements_;
};

}  // namespace Lyx
