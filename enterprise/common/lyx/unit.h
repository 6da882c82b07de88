// Units of the three layers: one value of one of the 17 kinds plus a collection of traits.
//
// Code never asks a unit for its kind: Accept calls the one Visit of the visitor that belongs
// to the unit's kind, with the unit's value interface of the visitor's layer.
//
//   struct Reader : Lyx::View::NullVisitor {
//     using NullVisitor::Visit;
//     void Visit(const Lyx::View::ComplexValue<Common::String>& v) override { text = &v.Get(); }
//     const Common::String* text = nullptr;
//   } reader;
//   unit.Accept(reader);
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {
namespace View {

// Not safe for concurrent use: one thread owns a unit tree at a time; shared trees are only read.
class Unit : private ::Lyx::Detail::NonCopyable {
 public:
  Unit() = default;
  virtual ~Unit() = default;

  // Calls the reader's Visit of this unit's kind with the read-only value; nothing else.
  virtual void Accept(UnitReader& reader) const = 0;
  // The unit's traits, valid while the unit lives.
  virtual const Traits& GetTraits() const = 0;

  // One more than the kind index for an in-memory unit (Lyx::Object, whose kind never
  // changes), 0 for every other unit; lets the object model reach in-memory values directly.
  uint32_t InMemoryTag() const noexcept { return in_memory_tag_; }

  // For in-memory units whose block lies in a unit arena (see Lyx::Detail::NewUnitArena): set
  // by the code that makes the arena's tree, 0 for every other unit.
  static constexpr uint32_t kInArena = 1;
  static constexpr uint32_t kArenaRoot = 2;
  uint32_t ArenaBits() const noexcept { return arena_bits_; }

 protected:
  explicit Unit(uint32_t in_memory_tag) noexcept : in_memory_tag_(in_memory_tag) {}

  void AddArenaBits(uint32_t bits) noexcept { arena_bits_ |= bits; }

 private:
  uint32_t in_memory_tag_ = 0;
  // Lies in what would otherwise be padding, so units keep their size.
  uint32_t arena_bits_ = 0;
};

}  // namespace View

namespace Modification {

class Unit : public View::Unit {
 public:
  Unit() = default;
  using View::Unit::Accept;
  // The same with the value for change in place.
  virtual void Accept(UnitWriter& writer) = 0;

 protected:
  explicit Unit(uint32_t in_memory_tag) noexcept : View::Unit(in_memory_tag) {}
};

}  // namespace Modification

namespace Construction {

// A unit that can also be built. Owned by exactly one holder; deleting it deletes its value,
// its traits and every unit below it.
class Unit : public Modification::Unit {
 public:
  Unit() = default;
  using Modification::Unit::Accept;
  using View::Unit::GetTraits;
  // The same with the value for building (arrays and composites take owned units).
  virtual void Accept(UnitBuilder& builder) = 0;
  // The unit's traits, for change.
  virtual Traits& GetTraits() = 0;

 protected:
  explicit Unit(uint32_t in_memory_tag) noexcept : Modification::Unit(in_memory_tag) {}
};

}  // namespace Construction
}  // namespace Lyx
