// In-memory values of the nil, scalar and complex kinds. Each holder implements its kind's
// value interface of all three layers with one object, and stores the value inside itself.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx {

class NilValueHolder final : public Construction::NilValue {};

// bool, unsigned and signed 8, 16, 32, 64 bits, double. Set stores the value as it is.
template <typename T>
class ScalarValueHolder final : public Construction::ScalarValue<T> {
 public:
  explicit ScalarValueHolder(T value) noexcept : value_(value) {}

  T Get() const override { return value_; }
  void Set(T value) override { value_ = value; }

 private:
  T value_;
};

// ByteArray, Common::Guid, Common::String and Common::Error. Set copies the value; setting the
// held value itself changes nothing. An error is shared, not copied: the new chain gets its
// reference before the old one is released.
template <typename T>
class ComplexValueHolder final : public Construction::ComplexValue<T> {
 public:
  explicit ComplexValueHolder(const T& value) : value_(value) {}
  explicit ComplexValueHolder(T&& value) noexcept : value_(std::move(value)) {}

  const T& Get() const override { return value_; }
  void Set(const T& value) override {
    if (&value != &value_) value_ = value;
  }

 private:
  T value_;
};

namespace Detail {

// `length` UTF-16 units in a block of the unit arena in scope, for a string holder made in a
// block of the same arena, which takes the block over; a block nobody took is freed here.
// Throws std::bad_alloc.
class ArenaText {
 public:
  explicit ArenaText(uint32_t length)
      : units_(static_cast<char16_t*>(AllocateUnitBlock(Bytes(length)))), length_(length) {}
  ~ArenaText() {
    if (units_ != nullptr) FreeUnitBlock(units_, Bytes(length_));
  }
  ArenaText(const ArenaText&) = delete;
  ArenaText& operator=(const ArenaText&) = delete;

  char16_t* Units() { return units_; }

  static std::size_t Bytes(uint32_t length) { return std::size_t{length} * sizeof(char16_t); }

 private:
  friend class ::Lyx::ComplexValueHolder<Common::String>;

  char16_t* units_;
  uint32_t length_;
};

}  // namespace Detail

// Common::String, as above. A holder made from an arena text (a string of a tree read into a
// unit arena) keeps its text there and makes the string that Get returns the first time it is
// asked for, which may then throw std::bad_alloc: once, however many threads of a shared tree
// ask at the same time; the holder, or the arena's one-step release, frees it. Set replaces the
// arena text with a string of its own.
template <>
class ComplexValueHolder<Common::String> final : public Construction::ComplexValue<Common::String> {
 public:
  explicit ComplexValueHolder(const Common::String& value) : owned_(value) {}
  explicit ComplexValueHolder(Common::String&& value) noexcept : owned_(std::move(value)) {}
  // Takes the block of `text` over.
  explicit ComplexValueHolder(Detail::ArenaText& text) noexcept
      : in_arena_{{nullptr}, text.length_}, arena_text_(std::exchange(text.units_, nullptr)) {}
  ~ComplexValueHolder() override {
    if (arena_text_ == nullptr) {
      std::destroy_at(&owned_);
    } else {
      DropArenaText();
    }
  }

  const Common::String& Get() const override {
    if (arena_text_ == nullptr) [[likely]]
      return owned_;
    if (const Made* made = in_arena_.made.load(std::memory_order_acquire)) return made->text;
    return MakeString();  // throws std::bad_alloc
  }
  void Set(const Common::String& value) override;

  // The text, read without making the string of an arena text.
  std::u16string_view Text() const noexcept {
    if (arena_text_ == nullptr) return owned_;
    return {arena_text_, in_arena_.length};
  }
  // Whether the text lies in the arena, for the code that makes the arena's tree.
  bool TextInArena() const noexcept { return arena_text_ != nullptr; }

 private:
  struct Made : Detail::ArenaExtra {
    Common::String text;
  };
  struct InArena {
    mutable std::atomic<Made*> made;
    uint32_t length;
  };

  const Common::String& MakeString() const;
  // Frees the arena text and the string made from it; the tree is then no longer as it was
  // read.
  void DropArenaText() noexcept;

  union {
    Common::String owned_;
    InArena in_arena_;
  };
  // The units of an arena text, else null.
  const char16_t* arena_text_ = nullptr;
};

namespace Detail {

// The text of a string value; an in-memory holder's is read without making its string.
inline std::u16string_view TextOf(const View::ComplexValue<Common::String>& value) {
  if (typeid(value) == typeid(ComplexValueHolder<Common::String>)) {
    return static_cast<const ComplexValueHolder<Common::String>&>(value).Text();
  }
  return value.Get();
}

}  // namespace Detail
}  // namespace Lyx
