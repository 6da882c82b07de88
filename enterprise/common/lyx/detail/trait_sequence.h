// The owned traits of one collection in their order: a B+ tree of short arrays.
//
//   Place place = sequence.Find([&](const View::Trait& t) { return Before(t, trait); });
//   sequence.Insert(place, std::move(trait));
//   for (TraitSequence::Cursor c = sequence.Begin(); c; c.Next()) Use(*c);
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// A test of one trait, borrowed for a call: any callable `bool(const View::Trait&)`.
class TraitTest {
 public:
  template <typename F>
  TraitTest(const F& test)  // NOLINT: made implicitly from a lambda at the call
      : test_(&test), call_([](const void* t, const View::Trait& trait) { return (*static_cast<const F*>(t))(trait); }) {}
  bool operator()(const View::Trait& trait) const { return call_(test_, trait); }

 private:
  const void* test_;
  bool (*call_)(const void*, const View::Trait&);
};

// The order is the caller's: it says where a trait goes. Finding a place and inserting there
// cost O(log n) whatever the caller's test answers; a walk costs O(1) a trait. Up to
// kLeafCapacity traits the sequence is one array. Nothing here compares units.
class TraitSequence {
  struct Node;

 public:
  using TraitPtr = std::unique_ptr<View::Trait>;
  static constexpr size_t kLeafCapacity = 64;
  static constexpr size_t kInnerCapacity = 64;
  // Levels above the leaves. Only a split of a full root adds one, and every split of a node
  // needs about half its capacity of insertions below it first, so 16 levels would take some
  // 31^16 (over 2^79) insertions.
  static constexpr size_t kMaxHeight = 16;

  // A position in the walk; false past the last trait. Valid until the sequence changes.
  class Cursor {
   public:
    Cursor() = default;
    // A walk over the `count` traits at `first`, which stay there while it walks.
    static Cursor Over(const TraitPtr* first, size_t count) {
      Cursor cursor;
      if (count != 0) {
        cursor.at_ = first;
        cursor.end_ = first + count;
      }
      return cursor;
    }
    explicit operator bool() const { return at_ != nullptr; }
    const View::Trait& operator*() const { return **at_; }
    void Next() {
      if (++at_ != end_) return;
      if (leaf_ == nullptr) {
        at_ = nullptr;  // the end of a plain array
        return;
      }
      NextLeaf();
    }

   private:
    friend class TraitSequence;
    Cursor(const Node* leaf, size_t index);
    void NextLeaf();
    // The trait, the end of its array, and the leaf that holds it (null for a plain array).
    const TraitPtr* at_ = nullptr;
    const TraitPtr* end_ = nullptr;
    const Node* leaf_ = nullptr;
  };

  // A place between two traits, with the way down to it. Valid until the sequence changes.
  class Place {
   private:
    friend class TraitSequence;
    struct Step {
      Node* node;
      size_t child;
    };
    std::array<Step, kMaxHeight> steps_{};
    size_t height_ = 0;
    Node* leaf_ = nullptr;
    size_t index_ = 0;
  };

  TraitSequence();
  ~TraitSequence();
  TraitSequence(const TraitSequence&) = delete;
  TraitSequence& operator=(const TraitSequence&) = delete;

  size_t Size() const { return size_; }
  // Makes room for `count` traits (at most kLeafCapacity) in a sequence that is one array, so
  // that inserting up to that many fails for nothing. Throws std::bad_alloc, changing nothing.
  void Reserve(size_t count);
  Cursor Begin() const;
  // The last trait, or null when there is none.
  const View::Trait* Last() const;

  // The place before the first trait for which `before` is false, expecting the traits for
  // which it is true to come first. Whatever `before` answers, the trait before the place (if
  // any) passes it and the trait after it (if any) does not.
  Place Find(TraitTest before) const;
  // After the last trait.
  Place End() const;
  // A walk from the trait after `place`.
  Cursor At(const Place& place) const;

  // Puts `trait` at `place` (found since the last change). Throws std::bad_alloc with the
  // sequence unchanged; `trait` is then deleted.
  void Insert(const Place& place, TraitPtr trait);
  // Deletes the traits after `place` up to the first for which `same` is false; returns their
  // number. Never throws.
  size_t RemoveWhile(const Place& place, TraitTest same);

 private:
  struct Node {
    static void* operator new(std::size_t size) { return AllocateUnitBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { FreeUnitBlock(block, size); }
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Deletes the traits in order, each through the loop of unit releases.
    ~Node();

    // A leaf's traits; only the root leaf is ever empty.
    std::vector<TraitPtr, UnitBlockAllocator<TraitPtr>> traits;
    // An inner node's children, never empty; the capacity is kInnerCapacity, so adding one
    // below it never allocates.
    std::vector<std::unique_ptr<Node>> children;
    // The next leaf of the walk.
    Node* next = nullptr;
    bool leaf = true;
  };

  const Node& FirstLeaf(const Node& node) const;
  const View::Trait& First(const Node& node) const;
  // Drops empty leaves and inner nodes left without children; links the leaves again.
  void Prune(Node& node, Node*& previous_leaf);

  Node root_;
  size_t size_ = 0;
  size_t height_ = 0;
};

}  // namespace Lyx::Detail
