// Walks over two arrays side by side (paired by position) and two composites side by side
// (paired by property name), calling a walker for every pair and every item without partner.
//
//   struct Counter : Lyx::Util::ArrayElementsWalker { ... bool Pair(...) override { ++pairs; return false; } };
//   Lyx::Util::WalkElementPairs(left_array, right_array, counter);
#pragma once
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Each operation returns true to stop the walk; the walker keeps the outcome in its fields.
class ArrayElementsWalker : private ::Lyx::Detail::NonCopyable {
 public:
  ArrayElementsWalker() = default;
  virtual ~ArrayElementsWalker() = default;

  // Both arrays have an element at this index.
  virtual bool Pair(const View::Unit& left, const View::Unit& right) = 0;
  // A left element at an index beyond the right array's end.
  virtual bool LeftOverflow(const View::Unit& left) = 0;
  // A right element at an index beyond the left array's end.
  virtual bool RightOverflow(const View::Unit& right) = 0;
};

class CompositePropertyWalker : private ::Lyx::Detail::NonCopyable {
 public:
  CompositePropertyWalker() = default;
  virtual ~CompositePropertyWalker() = default;

  // Both composites have a property of this name.
  virtual bool Pair(const View::Property& left, const View::Property& right) = 0;
  // The right composite has no property of this name.
  virtual bool LeftOnly(const View::Property& left) = 0;
  // The left composite has no property of this name.
  virtual bool RightOnly(const View::Property& right) = 0;
};

// Pair for the indexes both arrays have, in index order; then the overflow of the longer side
// in index order (only one side ever has any). Stops at the first true answer. Nothing is
// allocated; exceptions of the walker or the arrays pass through.
void WalkElementPairs(const View::ArrayValue& left, const View::ArrayValue& right, ArrayElementsWalker& walker);

// Every left property in the left composite's order: Pair with the right property of its name,
// or LeftOnly; then RightOnly for every right property whose name the left one lacks, in the
// right composite's order. Stops at the first true answer. Names are looked up, not scanned.
void WalkPropertyPairs(const View::CompositeValue& left, const View::CompositeValue& right,
                       CompositePropertyWalker& walker);

}  // namespace Lyx::Util
