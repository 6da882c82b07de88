// The in-memory array value.
#include "enterprise/common/lyx/array_value_holder.h"

#include <cstddef>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/detail/unit_release.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_copy.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x1d3b96ea4085bef7ull;

// Throws when `index` >= `bound`; the error names neither.
void CheckOutOfRange(uint64_t index, uint64_t bound) {
  // `bound` is the first refused index: callers pass the size to reach an element and the size
  // plus 1 to insert one. With 3 elements, index 3 is refused by At and Remove but accepted by
  // Insert and InsertCopy, where it appends.
  if (index < bound) return;
  throw ModuleError(Detail::MakeObjectModelError(kErrorIndexOutOfRange,
                                                 Common::LookupLocalizedText(Common::Texts::kLyxIndexOutOfRange),
                                                 COMMON_ERROR_LOCATION_AT(kFileConstant, "CheckOutOfRange", 53)));
}

// A deep copy into in-memory units. The in-memory factory keeps no state, so one on the stack
// serves the call.
std::unique_ptr<Construction::Unit> CopyElement(const View::Unit& source) {
  const Construction::InMemoryUnitFactory factory;
  return Util::Copy(source, factory);
}

}  // namespace

// Inside a destructor the virtual Clear resolves to this class's own version, so the elements go
// the same way as in an explicit Clear.
ArrayValueHolder::~ArrayValueHolder() { Clear(); }

// The Process templates are const yet serve the mutable overloads too: constness of the list
// covers the pointers, not the units they own, so a dereferenced slot still binds to a processor
// of a mutable unit.
template <typename U>
bool ArrayValueHolder::ProcessFirst(ItemProcessor<U>& processor) const {
  if (elements_.empty()) return false;
  return processor.Process(*elements_.front());
}

template <typename U>
bool ArrayValueHolder::ProcessLast(ItemProcessor<U>& processor) const {
  if (elements_.empty()) return false;
  return processor.Process(*elements_.back());
}

// Unlike ProcessFirst and ProcessLast, this treats an empty array as an error: the bound is then
// 0, so even index 0 throws before the processor is called.
template <typename U>
bool ArrayValueHolder::ProcessAt(uint64_t index, ItemProcessor<U>& processor) const {
  CheckOutOfRange(index, elements_.size());
  // The check has put `index` below size(), so the cast to size_t cannot lose bits.
  return processor.Process(*elements_[static_cast<size_t>(index)]);
}

template <typename U>
void ArrayValueHolder::ProcessEach(ItemProcessor<U>& processor) const {
  // The loop holds iterators into `elements_`, so a processor must not insert, remove or clear
  // elements of this array while it runs.
  for (const std::unique_ptr<Construction::Unit>& element : elements_) {
    // True ends the walk early. The caller is not told, so a processor that needs to report a hit
    // has to record it itself.
    if (processor.Process(*element)) return;
  }
}

bool ArrayValueHolder::First(ItemProcessor<const View::Unit>& processor) const { return ProcessFirst(processor); }
bool ArrayValueHolder::Last(ItemProcessor<const View::Unit>& processor) const { return ProcessLast(processor); }
bool ArrayValueHolder::At(uint64_t index, ItemProcessor<const View::Unit>& processor) const {
  return ProcessAt(index, processor);
}
void ArrayValueHolder::ForEach(ItemProcessor<const View::Unit>& processor) const { ProcessEach(processor); }

void ArrayValueHolder::Clear() {
  // Deletes in order, first to last.
  for (std::unique_ptr<Construction::Unit>& element : elements_) Detail::Release(element);
  // The slots go only after the loop has passed every element; the vector keeps its capacity for a
  // refill.
  elements_.clear();
}

void ArrayValueHolder::InsertCopy(uint64_t index, const View::Unit& source) {
  CheckOutOfRange(index, elements_.size() + 1);
  std::unique_ptr<Construction::Unit> copy = CopyElement(source);
  // An index equal to the size gives end(), so the copy is appended. Later pointers move up one
  // slot, but the units stay at their addresses.
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), std::move(copy));
}

void ArrayValueHolder::Remove(uint64_t index) {
  CheckOutOfRange(index, elements_.size());
  // Destroys the unit with its slot and closes the gap: after removing index 1 of 3, the old index
  // 2 is found at index 1.
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool ArrayValueHolder::First(ItemProcessor<Modification::Unit>& processor) { return ProcessFirst(processor); }
bool ArrayValueHolder::Last(ItemProcessor<Modification::Unit>& processor) { return ProcessLast(processor); }

void ArrayValueHolder::PushBackCopy(const View::Unit& source) { elements_.push_back(CopyElement(source)); }

void ArrayValueHolder::PushFrontCopy(const View::Unit& source) {
  std::unique_ptr<Construction::Unit> copy = CopyElement(source);
  elements_.insert(elements_.begin(), std::move(copy));
}

void ArrayValueHolder::PopBack() {
  // pop_back on an empty vector is undefined behaviour, so popping an empty array is made a no-op.
  if (!elements_.empty()) elements_.pop_back();
}

void ArrayValueHolder::PopFront() {
  // Erasing at the front shifts every remaining pointer, so the cost grows with the length, unlike
  // PopBack.
  if (!elements_.empty()) elements_.erase(elements_.begin());
}

bool ArrayValueHolder::At(uint64_t index, ItemProcessor<Modification::Unit>& processor) {
  return ProcessAt(index, processor);
}
void ArrayValueHolder::ForEach(ItemProcessor<Modification::Unit>& processor) { ProcessEach(processor); }

void ArrayValueHolder::Insert(uint64_t index, std::unique_ptr<Construction::Unit> unit) {
  // `unit` is already owned by the parameter here, so when the check throws, the unit is destroyed
  // and the caller does not get it back.
  CheckOutOfRange(index, elements_.size() + 1);
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), std::move(unit));
}

bool ArrayValueHolder::First(ItemProcessor<Construction::Unit>& processor) { return ProcessFirst(processor); }
bool ArrayValueHolder::Last(ItemProcessor<Construction::Unit>& processor) { return ProcessLast(processor); }
// The Process templates dereference slots without a test, which is why `unit` must not be null.
void ArrayValueHolder::PushBack(std::unique_ptr<Construction::Unit> unit) { elements_.push_back(std::move(unit)); }
void ArrayValueHolder::PushFront(std::unique_ptr<Construction::Unit> unit) {
  elements_.insert(elements_.begin(), std::move(unit));
}
bool ArrayValueHolder::At(uint64_t index, ItemProcessor<Construction::Unit>& processor) {
  return ProcessAt(index, processor);
}
void ArrayValueHolder::ForEach(ItemProcessor<Construction::Unit>& processor) { ProcessEach(processor); }

}  // namespace Lyx
