// The array value in the three layers: an ordered list of units of any kinds.
//
// Indexes are unsigned 64-bit. First, Last and At hand one element to the processor and
// return its result; ForEach goes from first to last until the processor returns true.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {
namespace View {

class ArrayValue : private ::Lyx::Detail::NonCopyable {
 public:
  ArrayValue() = default;
  virtual ~ArrayValue() = default;

  virtual bool IsEmpty() const = 0;
  virtual uint64_t Size() const = 0;
  // Must not be called on an empty array.
  virtual bool First(ItemProcessor<const Unit>& processor) const = 0;
  virtual bool Last(ItemProcessor<const Unit>& processor) const = 0;
  // Throws Lyx::ModuleError 0xfa000f when `index` >= Size().
  virtual bool At(uint64_t index, ItemProcessor<const Unit>& processor) const = 0;
  virtual void ForEach(ItemProcessor<const Unit>& processor) const = 0;
};

}  // namespace View

namespace Modification {

// Elements are changed in place or added as copies; nothing owned is handed in.
class ArrayValue : public View::ArrayValue {
 public:
  using View::ArrayValue::At;
  using View::ArrayValue::First;
  using View::ArrayValue::ForEach;
  using View::ArrayValue::Last;

  // Deletes every element.
  virtual void Clear() = 0;
  // Inserts a deep copy of `source` before `index` (appends at Size()); 0xfa000f when
  // `index` > Size(). Nothing changes when the check or the copy fails.
  virtual void InsertCopy(uint64_t index, const View::Unit& source) = 0;
  // Deletes the element at `index`; 0xfa000f when `index` >= Size().
  virtual void Remove(uint64_t index) = 0;
  virtual bool First(ItemProcessor<Unit>& processor) = 0;
  virtual bool Last(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBackCopy(const View::Unit& source) = 0;
  virtual void PushFrontCopy(const View::Unit& source) = 0;
  // Nothing happens on an empty array.
  virtual void PopBack() = 0;
  virtual void PopFront() = 0;
  virtual bool At(uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

}  // namespace Modification

namespace Construction {

// The owned-unit operations take over a unit that must not be null.
class ArrayValue : public Modification::ArrayValue {
 public:
  using Modification::ArrayValue::At;
  using Modification::ArrayValue::First;
  using Modification::ArrayValue::ForEach;
  using Modification::ArrayValue::Last;

  // Inserts `unit` before `index`; 0xfa000f when `index` > Size(), and `unit` is deleted.
  virtual void Insert(uint64_t index, std::unique_ptr<Unit> unit) = 0;
  virtual bool First(ItemProcessor<Unit>& processor) = 0;
  virtual bool Last(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBack(std::unique_ptr<Unit> unit) = 0;
  virtual void PushFront(std::unique_ptr<Unit> unit) = 0;
  virtual bool At(uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

}  // namespace Construction
}  // namespace Lyx
