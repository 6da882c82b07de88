// The owned traits of one collection in their order.
#include "enterprise/common/lyx/detail/trait_sequence.h"

#include <cassert>
#include <utility>

#include "enterprise/common/lyx/detail/unit_release.h"
#include "enterprise/common/lyx/trait.h"

namespace Lyx::Detail {
namespace {

// The first index in [first, last) for which `before(index)` is false, assuming the indexes
// for which it is true come first. Each step halves the range, so the search ends whatever
// `before` answers.
template <typename Before>
size_t PartitionPoint(size_t first, size_t last, Before before) {
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    if (before(middle)) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

template <typename V>
void MoveTail(V& from, size_t start, V& to) {
  for (size_t i = start; i < from.size(); ++i) to.push_back(std::move(from[i]));
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(start), from.end());
}

}  // namespace

// Leaves after the first are never empty.
void TraitSequence::Cursor::NextLeaf() {
  leaf_ = leaf_ != nullptr ? leaf_->next : nullptr;
  if (leaf_ == nullptr) {
    at_ = nullptr;
    return;
  }
  at_ = leaf_->traits.data();
  end_ = at_ + leaf_->traits.size();
}

// Only the root leaf is ever empty, so a cursor past a leaf's end moves to the next leaf.
TraitSequence::Cursor::Cursor(const Node* leaf, size_t index) : leaf_(leaf) {
  if (leaf_ == nullptr) return;
  if (index < leaf_->traits.size()) {
    at_ = leaf_->traits.data() + index;
    end_ = leaf_->traits.data() + leaf_->traits.size();
    return;
  }
  NextLeaf();
}

TraitSequence::TraitSequence() = default;
TraitSequence::~TraitSequence() = default;

TraitSequence::Node::~Node() {
  for (TraitPtr& trait : traits) Release(trait);
}

const TraitSequence::Node& TraitSequence::FirstLeaf(const Node& node) const {
  const Node* n = &node;
  while (!n->leaf) n = n->children.front().get();
  return *n;
}

const View::Trait& TraitSequence::First(const Node& node) const { return *FirstLeaf(node).traits.front(); }

void TraitSequence::Reserve(size_t count) {
  assert(root_.leaf && count <= kLeafCapacity && "room reserved beyond one leaf");
  root_.traits.reserve(count);
}

TraitSequence::Cursor TraitSequence::Begin() const { return Cursor(&FirstLeaf(root_), 0); }

const View::Trait* TraitSequence::Last() const {
  const Node* n = &root_;
  while (!n->leaf) n = n->children.back().get();
  return n->traits.empty() ? nullptr : n->traits.back().get();
}

// At an inner node the child to go down is the last whose first trait passes `before` (the
// first child when none does); in the leaf the place is the first trait that fails it. The
// trait before the place then passes and the one after it fails, as in a sorted array.
TraitSequence::Place TraitSequence::Find(TraitTest before) const {
  Place place;
  Node* node = const_cast<Node*>(&root_);  // the place lets Insert change what it points at
  while (!node->leaf) {
    assert(place.height_ < kMaxHeight && "trait sequence deeper than its bound");
    const std::vector<std::unique_ptr<Node>>& children = node->children;
    const size_t after = PartitionPoint(1, children.size(), [&](size_t i) { return before(First(*children[i])); });
    place.steps_[place.height_++] = {node, after - 1};
    node = children[after - 1].get();
  }
  place.leaf_ = node;
  place.index_ = PartitionPoint(0, node->traits.size(), [&](size_t i) { return before(*node->traits[i]); });
  return place;
}

// The place Find gives for a test that every trait passes: down the last child of each level,
// past the last trait of the leaf.
TraitSequence::Place TraitSequence::End() const {
  Place place;
  Node* node = const_cast<Node*>(&root_);  // the place lets Insert change what it points at
  while (!node->leaf) {
    assert(place.height_ < kMaxHeight && "trait sequence deeper than its bound");
    place.steps_[place.height_++] = {node, node->children.size() - 1};
    node = node->children.back().get();
  }
  place.leaf_ = node;
  place.index_ = node->traits.size();
  return place;
}

TraitSequence::Cursor TraitSequence::At(const Place& place) const { return Cursor(place.leaf_, place.index_); }

void TraitSequence::Insert(const Place& place, TraitPtr trait) {
  Node& leaf = *place.leaf_;
  if (leaf.traits.size() < kLeafCapacity) {
    // The only allocation, if any: the vector is unchanged when it fails.
    leaf.traits.insert(leaf.traits.begin() + static_cast<std::ptrdiff_t>(place.index_), std::move(trait));
    ++size_;
    return;
  }

  // A full leaf splits, and so does each full node above it; a full root gets a new level.
  // Every node this takes is made first, so the changes below cannot fail.
  size_t splits = 1;
  while (splits <= place.height_ && place.steps_[place.height_ - splits].node->children.size() == kInnerCapacity) {
    ++splits;
  }
  const bool new_level = splits > place.height_;
  std::array<std::unique_ptr<Node>, kMaxHeight + 2> spare;
  for (size_t i = 0; i < splits; ++i) {
    spare[i] = std::make_unique<Node>();
    if (i == 0) {
      spare[i]->traits.reserve(kLeafCapacity);
    } else {
      spare[i]->leaf = false;
      spare[i]->children.reserve(kInnerCapacity);
    }
  }
  std::vector<std::unique_ptr<Node>> root_children;
  if (new_level) {
    spare[splits] = std::make_unique<Node>();
    root_children.reserve(kInnerCapacity);
  }

  // The leaf keeps its first half; the new trait goes into the half that holds its place.
  const size_t leaf_half = kLeafCapacity / 2;
  std::unique_ptr<Node> right = std::move(spare[0]);
  MoveTail(leaf.traits, leaf_half, right->traits);
  right->next = leaf.next;
  leaf.next = right.get();
  if (place.index_ <= leaf_half) {
    leaf.traits.insert(leaf.traits.begin() + static_cast<std::ptrdiff_t>(place.index_), std::move(trait));
  } else {
    right->traits.insert(right->traits.begin() + static_cast<std::ptrdiff_t>(place.index_ - leaf_half),
                         std::move(trait));
  }
  ++size_;

  // Each new node goes in after the node it split from.
  for (size_t level = 1; level <= place.height_; ++level) {
    const Place::Step& step = place.steps_[place.height_ - level];
    std::vector<std::unique_ptr<Node>>& children = step.node->children;
    const size_t at = step.child + 1;
    if (children.size() < kInnerCapacity) {
      children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(right));
      return;
    }
    const size_t half = kInnerCapacity / 2;
    std::unique_ptr<Node> sibling = std::move(spare[level]);
    MoveTail(children, half, sibling->children);
    if (at <= half) {
      children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(right));
    } else {
      sibling->children.insert(sibling->children.begin() + static_cast<std::ptrdiff_t>(at - half), std::move(right));
    }
    right = std::move(sibling);
  }

  // The root's contents move down into a node of their own, beside the last split's new node.
  std::unique_ptr<Node> left = std::move(spare[splits]);
  left->traits = std::move(root_.traits);
  left->children = std::move(root_.children);
  left->next = root_.next;
  left->leaf = root_.leaf;
  root_.traits.clear();
  root_.next = nullptr;
  root_.leaf = false;
  root_.children = std::move(root_children);
  root_.children.push_back(std::move(left));
  root_.children.push_back(std::move(right));
  ++height_;
}

size_t TraitSequence::RemoveWhile(const Place& place, TraitTest same) {
  size_t removed = 0;
  bool emptied = false;
  Node* leaf = place.leaf_;
  size_t index = place.index_;
  while (leaf != nullptr) {
    auto& traits = leaf->traits;
    size_t end = index;
    while (end < traits.size() && same(*traits[end])) ++end;
    const bool stopped = end < traits.size();
    traits.erase(traits.begin() + static_cast<std::ptrdiff_t>(index), traits.begin() + static_cast<std::ptrdiff_t>(end));
    removed += end - index;
    if (traits.empty() && leaf != &root_) emptied = true;
    if (stopped) break;
    leaf = leaf->next;
    index = 0;
  }
  size_ -= removed;
  if (!emptied) return removed;

  Node* previous_leaf = nullptr;
  Prune(root_, previous_leaf);
  // A root left with one child is replaced by it; one left with none becomes an empty leaf.
  while (!root_.leaf && root_.children.size() == 1) {
    std::unique_ptr<Node> child = std::move(root_.children.front());
    root_.children = std::move(child->children);
    root_.traits = std::move(child->traits);
    root_.leaf = child->leaf;
    root_.next = nullptr;
    --height_;
  }
  if (!root_.leaf && root_.children.empty()) {
    root_.leaf = true;
    height_ = 0;
  }
  return removed;
}

void TraitSequence::Prune(Node& node, Node*& previous_leaf) {
  if (node.leaf) {
    if (previous_leaf != nullptr) previous_leaf->next = &node;
    previous_leaf = &node;
    node.next = nullptr;
    return;
  }
  for (std::unique_ptr<Node>& child : node.children) {
    if (child->leaf ? child->traits.empty() : false) {
      child.reset();
      continue;
    }
    Prune(*child, previous_leaf);
    if (!child->leaf && child->children.empty()) child.reset();
  }
  std::erase(node.children, nullptr);
}

}  // namespace Lyx::Detail
