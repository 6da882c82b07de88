// The owned value unit of an in-memory property or trait: a block of its own, or an object that
// follows its holder in the holder's block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/unit.h"

namespace Lyx::Detail {

class OwnedValue {
 public:
  OwnedValue() = default;
  // Takes over `value`, a block of its own.
  explicit OwnedValue(Construction::Unit* value) : bits_(reinterpret_cast<uintptr_t>(value)) {}
  OwnedValue(const OwnedValue&) = delete;
  OwnedValue& operator=(const OwnedValue&) = delete;
  // A value in the holder's block is only destroyed: the holder's block goes with the holder.
  ~OwnedValue() {
    if (InBlock()) {
      Get()->~Unit();
    } else {
      delete Get();  // null only while MakeWithValue fails
    }
  }

  Construction::Unit* Get() const { return reinterpret_cast<Construction::Unit*>(bits_ & ~kInBlockBit); }
  bool InBlock() const { return (bits_ & kInBlockBit) != 0; }
  // `value` lives in the holder's block.
  void SetInBlock(Construction::Unit* value) { bits_ = reinterpret_cast<uintptr_t>(value) | kInBlockBit; }

 private:
  static constexpr uintptr_t kInBlockBit = 1;
  uintptr_t bits_ = 0;
};

// One unit block holding a holder, made by `make_holder(block)` at its start, and an Object<H>
// made from `args` at `Offset`, which goes into the holder's `slot(holder)`. When either throws,
// nothing is left.
template <typename Holder, std::size_t Offset, typename H, typename MakeHolder, typename Slot, typename... A>
std::unique_ptr<Holder> MakeWithValue(MakeHolder make_holder, Slot slot, A&&... args) {
  static_assert(sizeof(Holder) <= Offset && alignof(Object<H>) <= 16);
  constexpr std::size_t kSize = Offset + sizeof(Object<H>);
  void* block = AllocateUnitBlock(kSize);
  Holder* holder = nullptr;
  try {
    holder = make_holder(block);
  } catch (...) {
    FreeUnitBlock(block, kSize);
    throw;
  }
  try {
    slot(*holder).SetInBlock(::new (static_cast<unsigned char*>(block) + Offset) Object<H>(std::forward<A>(args)...));
  } catch (...) {
    holder->~Holder();
    FreeUnitBlock(block, kSize);
    throw;
  }
  return std::unique_ptr<Holder>(holder);
}

}  // namespace Lyx::Detail
