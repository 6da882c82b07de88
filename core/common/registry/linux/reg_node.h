// The registry's in-memory core: shared, lockable nodes over items that adapt each store, and
// the operations that walk paths, find or create sub-items and delete them.
//
//   std::unique_ptr<IteratorHolder> at = FindItem(root, Sort::KEY, u"Software\\Brimtel");
//   std::shared_ptr<Node> node;
//   if (at) Common::Error e = GetNode(*at, node);
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/string.h"
#include "core/common/unix/mutex.h"

namespace Registry {

enum class Sort : int { KEY = 0, VALUE = 1 };

class ItemIterator;
class ItemProps;

// The store behind one key or value.
class Item {
 public:
  Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  virtual ~Item() = default;
  // Null when the item has no sub-items to list.
  virtual std::unique_ptr<ItemIterator> CreateIterator() = 0;
  // Null when the item has no properties.
  virtual std::unique_ptr<ItemProps> GetProps() = 0;
  // Nothing of the item is written back when it is destroyed.
  virtual void Discard() = 0;
  [[nodiscard]] virtual Common::Error CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) = 0;
  // How many levels of sub-items may still nest below this item; SIZE_MAX when the store sets
  // no bound.
  virtual size_t NestingRoom() { return SIZE_MAX; }
};

// The direct sub-items of one item, in the store's order.
class ItemIterator {
 public:
  ItemIterator() = default;
  ItemIterator(const ItemIterator&) = delete;
  ItemIterator& operator=(const ItemIterator&) = delete;
  virtual ~ItemIterator() = default;
  virtual void Next() = 0;
  virtual bool IsValid() = 0;
  // The stored spelling.
  virtual Common::String GetName() = 0;
  virtual Sort GetSort() = 0;
  [[nodiscard]] virtual Common::Error CreateItem(std::unique_ptr<Item>& out) = 0;
  [[nodiscard]] virtual Common::Error Delete() = 0;
  // False when the store never deletes this sub-item, so nothing is released before Delete
  // reports it.
  virtual bool CanDelete() { return true; }
  // True when the sub-item it stood on has left the store since, so Delete would remove
  // nothing of it.
  virtual bool Vanished() { return false; }
};

// The properties and text of one value.
class ItemProps {
 public:
  ItemProps() = default;
  ItemProps(const ItemProps&) = delete;
  ItemProps& operator=(const ItemProps&) = delete;
  virtual ~ItemProps() = default;
  // Empty when absent.
  virtual Common::String GetProp(const Common::String& name) = 0;
  virtual void SetProp(const Common::String& name, const Common::String& value) = 0;
  virtual Common::String GetText() = 0;
  virtual void SetText(const Common::String& text) = 0;
};

struct StandardTreeLeaf;

// Makes the items of standard-tree leaves.
class ItemFab {
 public:
  ItemFab() = default;
  ItemFab(const ItemFab&) = delete;
  ItemFab& operator=(const ItemFab&) = delete;
  virtual ~ItemFab() = default;
  [[nodiscard]] virtual Common::Error Create(const StandardTreeLeaf& leaf, std::unique_ptr<Item>& out) = 0;
};

class Node;

// A node with an iterator over its item's sub-items. Keeps the node alive, not locked.
struct IteratorHolder {
  std::shared_ptr<Node> Parent;
  std::unique_ptr<ItemIterator> ItemItr;
};

// A node's props, with the node and its parent locked for the holder's whole life (parent
// first): a listing of the parent reads its children's tags under the parent's mutex alone.
class PropsHolder {
 public:
  // Locks the parent, then the node; `props` may be set later through SetProps.
  PropsHolder(std::shared_ptr<Node> node, std::unique_ptr<ItemProps> props);
  // Deletes the props, unlocks the node and its parent, drops the reference.
  ~PropsHolder();
  PropsHolder(const PropsHolder&) = delete;
  PropsHolder& operator=(const PropsHolder&) = delete;
  ItemProps& Props() { return *ItemPropsPtr; }
  void SetProps(std::unique_ptr<ItemProps> props) { ItemPropsPtr = std::move(props); }
  bool HasProps() const { return ItemPropsPtr != nullptr; }

 private:
  std::shared_ptr<Node> Parent;
  std::unique_ptr<ItemProps> ItemPropsPtr;
};

// One loaded key or value. A node holds its parent strongly and its loaded children weakly,
// so a subtree no handle reaches is destroyed at once, bottom-up. Made only through
// std::make_shared. Lock order: a node's mutex before its children's, never the other way.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(Common::String name, std::shared_ptr<Node> parent, std::unique_ptr<Item> item);
  // The item goes first (it may write a file back), then the children map and the parent link.
  // Ancestors that only this node kept end in a loop of the outermost such destructor, so a
  // chain of any length takes no call frame per level.
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Null when the item is gone or lists nothing.
  std::unique_ptr<IteratorHolder> CreateIterator();
  // Null when the item is gone or has no props.
  std::unique_ptr<PropsHolder> GetProps();
  // The live node stored under the exact id.
  std::shared_ptr<Node> GetChild(const Common::String& id);
  void AddChild(const Common::String& id, const std::shared_ptr<Node>& child);

  const Common::String name;
  std::shared_ptr<Node> Parent;  // set once; only the destructor lets go of it
  std::map<Common::String, std::weak_ptr<Node>> children;  // guarded by mutex
  Common::Mutex mutex;
  std::unique_ptr<Item> item;  // guarded by mutex; empty once deleted
};

// "k" or "v", then the name.
Common::String MakeChildId(Sort sort, const Common::String& name);
// The text before the first separator, and the rest after it.
std::pair<Common::String, Common::String> SplitPath(const Common::String& path, char16_t separator);
// The components of a path in one pass: the texts between separators, a separator at the end
// ending the path (a\ is {a}, the empty path and \ are {""}, a\\ is {a, ""}).
std::vector<Common::String> SplitPathComponents(const Common::String& path, char16_t separator);
// Both upper-cased (ICU, default locale), then compared unit by unit.
bool NamesEqual(const Common::String& a, const Common::String& b);
// The low byte of each unit, and each byte widened.
std::string NarrowLow8(const Common::String& text);
Common::String WidenLow8(const std::string& bytes);

// The node of the sub-item at the iterator, found among the loaded children or made. The
// caller holds the node's mutex.
[[nodiscard]] Common::Error GetOrCreateChild(Node& node, ItemIterator& iterator, std::shared_ptr<Node>& out);
// The same under the holder node's mutex: 0xBE0064 when that node was deleted, 0xBE0065 when
// the sub-item's node was.
[[nodiscard]] Common::Error GetNode(IteratorHolder& holder, std::shared_ptr<Node>& out);
// Finds a key or value by name (case aside) below `node`, or creates it; `existed` tells.
[[nodiscard]] Common::Error TryHoldChild(Node& node, Sort sort, const Common::String& name, std::shared_ptr<Node>& out,
                                         bool& existed);
// Whether `levels` more levels of keys fit below the node (true once its item is gone, where
// making anything fails anyway).
bool CanNest(Node& node, size_t levels);
// A holder standing on the sub-item at `path` of the given sort, or null.
std::unique_ptr<IteratorHolder> FindItem(const std::shared_ptr<Node>& node, Sort sort, const Common::String& path);
// Releases the loaded subtree of the sub-item at the holder, then deletes it from its store;
// 0xBE0068, releasing nothing, when that sub-item left the store since the holder stood on it.
[[nodiscard]] Common::Error DeleteAt(IteratorHolder& holder);
// Discards and destroys the items of `node` and its loaded descendants, children first, with a
// work list (any depth).
void ReleaseItems(Node& node);

// Holder steps, each under the holder node's mutex; on a deleted node they do nothing and give
// false and KEY.
void Next(IteratorHolder& holder);
bool IsValid(IteratorHolder& holder);
Sort GetSort(IteratorHolder& holder);
// Empty when the node was deleted.
Common::String GetName(IteratorHolder& holder);

}  // namespace Registry
