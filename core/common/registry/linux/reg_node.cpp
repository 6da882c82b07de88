// The registry node tree: path walks, finding or creating sub-items, deleting subtrees.
#include "core/common/registry/linux/reg_node.h"

#include <utility>
#include <vector>

#include "core/common/icu_text_services.h"
#include "core/common/registry/linux/reg_errors.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"

namespace Registry {

using Common::RegistryError::kElementNotChild;
using Common::RegistryError::kItemDeleted;
using Common::RegistryError::kNodeDeleted;
using Lock = Common::ScopedLock<Common::Mutex>;

PropsHolder::PropsHolder(std::shared_ptr<Node> node, std::unique_ptr<ItemProps> props)
    : Parent(std::move(node)), ItemPropsPtr(std::move(props)) {
  if (Parent->Parent) Parent->Parent->mutex.Lock();
  Parent->mutex.Lock();
}

PropsHolder::~PropsHolder() {
  ItemPropsPtr.reset();
  Parent->mutex.Unlock();
  if (Parent->Parent) Parent->Parent->mutex.Unlock();
}

Node::Node(Common::String name_, std::shared_ptr<Node> parent, std::unique_ptr<Item> item_)
    : name(std::move(name_)), Parent(std::move(parent)), item(std::move(item_)) {
  if (!item) Common::SafeAssert("ItemPtr.get()", __FILE__, __LINE__);
}

Node::~Node() {
  item.reset();
  children.clear();
  // Set while the outermost destructor of this thread lets go of parents one by one.
  thread_local std::vector<std::shared_ptr<Node>>* releasing = nullptr;
  if (releasing != nullptr) {
    releasing->push_back(std::move(Parent));
    return;
  }
  std::vector<std::shared_ptr<Node>> parents;
  parents.push_back(std::move(Parent));
  releasing = &parents;
  while (!parents.empty()) {
    std::shared_ptr<Node> parent = std::move(parents.back());
    parents.pop_back();
    parent.reset();  // a parent that ends here hands its own parent to the list
  }
  releasing = nullptr;
}

std::unique_ptr<IteratorHolder> Node::CreateIterator() {
  Lock guard(mutex);
  if (!item) return nullptr;
  std::unique_ptr<ItemIterator> iterator = item->CreateIterator();
  if (!iterator) return nullptr;
  auto holder = std::make_unique<IteratorHolder>();
  holder->Parent = weak_from_this().lock();
  if (!holder->Parent) Common::SafeAssert("Parent", __FILE__, __LINE__);
  holder->ItemItr = std::move(iterator);
  return holder;
}

std::unique_ptr<PropsHolder> Node::GetProps() {
  std::shared_ptr<Node> self = weak_from_this().lock();
  if (!self) {
    Common::SafeAssert("parent", __FILE__, __LINE__);
    return nullptr;
  }
  // The holder takes the parent's mutex, then this node's, before the item is looked at.
  auto holder = std::make_unique<PropsHolder>(std::move(self), nullptr);
  if (!item) return nullptr;
  holder->SetProps(item->GetProps());
  if (!holder->HasProps()) return nullptr;
  return holder;
}

std::shared_ptr<Node> Node::GetChild(const Common::String& id) {
  Lock guard(mutex);
  const auto found = children.find(id);
  return found == children.end() ? nullptr : found->second.lock();
}

void Node::AddChild(const Common::String& id, const std::shared_ptr<Node>& child) {
  Lock guard(mutex);
  if (GetChild(id)) Common::SafeAssert("!GetChild(id)", __FILE__, __LINE__);
  children[id] = child;
}

Common::String MakeChildId(Sort sort, const Common::String& name) {
  switch (sort) {
    case Sort::KEY: return u"k" + name;
    case Sort::VALUE: return u"v" + name;
  }
  Common::SafeAssert("sort == KEY || sort == VALUE", __FILE__, __LINE__);
  return u"k" + name;
}

std::pair<Common::String, Common::String> SplitPath(const Common::String& path, char16_t separator) {
  const size_t at = path.find(separator);
  if (at == Common::String::npos) return {path, Common::String()};
  return {path.substr(0, at), path.substr(at + 1)};
}

std::vector<Common::String> SplitPathComponents(const Common::String& path, char16_t separator) {
  std::vector<Common::String> components;
  size_t start = 0;
  for (;;) {
    const size_t at = path.find(separator, start);
    if (at == Common::String::npos) {
      components.push_back(path.substr(start));
      return components;
    }
    components.push_back(path.substr(start, at - start));
    start = at + 1;
    if (start == path.size()) return components;
  }
}

bool NamesEqual(const Common::String& a, const Common::String& b) {
  Common::String upper_a = a, upper_b = b;
  Common::ToUpper(upper_a);
  Common::ToUpper(upper_b);
  return upper_a == upper_b;
}

std::string NarrowLow8(const Common::String& text) {
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  return bytes;
}

Common::String WidenLow8(const std::string& bytes) {
  Common::String text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return text;
}

namespace {

Common::String MakeChildIdAt(ItemIterator& iterator) { return MakeChildId(iterator.GetSort(), iterator.GetName()); }

// Stands on a live child that its store does not list yet (a registry file that comes into
// being at its write-back), so that its instance finds it again by name.
class PinnedIterator : public ItemIterator {
 public:
  PinnedIterator(Common::String name, Sort sort) : name_(std::move(name)), sort_(sort) {}
  void Next() override { valid_ = false; }
  bool IsValid() override { return valid_; }
  Common::String GetName() override { return name_; }
  Sort GetSort() override { return sort_; }
  // The node is found among the live children; it is gone when this is reached.
  Common::Error CreateItem(std::unique_ptr<Item>&) override { return MakeError(kNodeDeleted, COMMON_ERROR_LOCATION()); }
  // Nothing is stored yet: releasing the node's item is the whole deletion.
  Common::Error Delete() override { return Common::Success; }

 private:
  Common::String name_;
  Sort sort_;
  bool valid_ = true;
};

// A live child of `node` (whose mutex the caller holds) of that sort whose name matches.
std::shared_ptr<Node> FindLiveChild(Node& node, Sort sort, const Common::String& name) {
  const Common::String prefix = MakeChildId(sort, Common::String());
  for (const auto& [id, weak] : node.children) {
    if (id.compare(0, prefix.size(), prefix) != 0 || !NamesEqual(id.substr(prefix.size()), name)) continue;
    std::shared_ptr<Node> child = weak.lock();
    if (!child) continue;
    Lock child_guard(child->mutex);
    if (child->item) return child;
  }
  return nullptr;
}

}  // namespace

Common::Error GetOrCreateChild(Node& node, ItemIterator& iterator, std::shared_ptr<Node>& out) {
  const Common::String id = MakeChildIdAt(iterator);
  if (std::shared_ptr<Node> live = node.GetChild(id)) {
    out = std::move(live);
    return Common::Success;
  }
  std::unique_ptr<Item> item;
  Common::Error error = iterator.CreateItem(item);
  if (error.IsFailure() || !item) return error;
  auto child = std::make_shared<Node>(iterator.GetName(), node.shared_from_this(), std::move(item));
  node.AddChild(id, child);
  out = std::move(child);
  return Common::Success;
}

Common::Error GetNode(IteratorHolder& holder, std::shared_ptr<Node>& out) {
  Node& node = *holder.Parent;
  Lock guard(node.mutex);
  if (!node.item) return MakeError(kItemDeleted, COMMON_ERROR_LOCATION());
  std::shared_ptr<Node> child;
  Common::Error error = GetOrCreateChild(node, *holder.ItemItr, child);
  if (error.IsFailure()) return error;
  if (!child) return Common::Success;
  Lock child_guard(child->mutex);
  if (!child->item) return MakeError(kNodeDeleted, COMMON_ERROR_LOCATION());
  out = std::move(child);
  return Common::Success;
}

Common::Error TryHoldChild(Node& node, Sort sort, const Common::String& name, std::shared_ptr<Node>& out,
                           bool& existed) {
  Lock guard(node.mutex);
  const Common::String id = MakeChildId(sort, name);
  std::unique_ptr<ItemIterator> iterator = node.item ? node.item->CreateIterator() : nullptr;
  if (!iterator) return MakeError(kItemDeleted, COMMON_ERROR_LOCATION());
  for (; iterator->IsValid(); iterator->Next()) {
    if (iterator->GetSort() != sort || !NamesEqual(iterator->GetName(), name)) continue;
    Common::Error error = GetOrCreateChild(node, *iterator, out);
    if (error.IsFailure()) return error;
    existed = true;
    return Common::Success;
  }
  if (std::shared_ptr<Node> live = FindLiveChild(node, sort, name)) {
    out = std::move(live);
    existed = true;
    return Common::Success;
  }
  std::unique_ptr<Item> item;
  Common::Error error = node.item->CreateSubitem(sort, name, item);
  if (!item) return error;
  auto child = std::make_shared<Node>(name, node.shared_from_this(), std::move(item));
  node.AddChild(id, child);
  out = std::move(child);
  existed = false;
  return Common::Success;
}

void Next(IteratorHolder& holder) {
  Lock guard(holder.Parent->mutex);
  if (holder.Parent->item) holder.ItemItr->Next();
}

bool IsValid(IteratorHolder& holder) {
  Lock guard(holder.Parent->mutex);
  return holder.Parent->item && holder.ItemItr->IsValid();
}

Sort GetSort(IteratorHolder& holder) {
  Lock guard(holder.Parent->mutex);
  if (!holder.Parent->item || !holder.ItemItr->IsValid()) return Sort::KEY;
  return holder.ItemItr->GetSort();
}

Common::String GetName(IteratorHolder& holder) {
  Lock guard(holder.Parent->mutex);
  if (!holder.Parent->item || !holder.ItemItr->IsValid()) return Common::String();
  return holder.ItemItr->GetName();
}

bool CanNest(Node& node, size_t levels) {
  Lock guard(node.mutex);
  return !node.item || node.item->NestingRoom() >= levels;
}

std::unique_ptr<IteratorHolder> FindItem(const std::shared_ptr<Node>& node, Sort sort, const Common::String& path) {
  const std::vector<Common::String> components = SplitPathComponents(path, u'\\');
  std::shared_ptr<Node> current = node;
  for (size_t i = 0; i < components.size(); ++i) {
    const Common::String& first = components[i];
    const bool last = i + 1 == components.size();
    if (first.empty()) Common::SafeAssert("!name.empty()", __FILE__, __LINE__);
    // A value is addressed by a single name, never by a path.
    if (!last && sort == Sort::VALUE) return nullptr;
    const Sort wanted = last ? sort : Sort::KEY;
    std::unique_ptr<IteratorHolder> holder = current->CreateIterator();
    if (!holder) return nullptr;
    bool found = false;
    for (; IsValid(*holder); Next(*holder)) {
      if (GetSort(*holder) == wanted && NamesEqual(GetName(*holder), first)) {
        found = true;
        break;
      }
    }
    if (!found) {
      std::shared_ptr<Node> live;
      {
        Lock guard(current->mutex);
        live = current->item ? FindLiveChild(*current, wanted, first) : nullptr;
      }
      if (!live) return nullptr;
      if (!last) {
        current = std::move(live);
        continue;
      }
      holder->ItemItr = std::make_unique<PinnedIterator>(live->name, wanted);
      return holder;
    }
    if (last) return holder;
    std::shared_ptr<Node> child;
    if (GetNode(*holder, child).IsFailure() || !child) return nullptr;
    current = std::move(child);
  }
  return nullptr;
}

void ReleaseItems(Node& node) {
  // Items are taken top-down, each under its node's lock, so nothing new is made below a node
  // once it is visited; they end afterwards, every one after those below it, while elements they
  // point into are still there.
  std::vector<std::unique_ptr<Item>> taken;
  std::vector<std::shared_ptr<Node>> pending;
  const auto take = [&](Node& at) {
    Lock guard(at.mutex);
    if (!at.item) return;
    for (auto& [id, weak] : at.children) {
      if (std::shared_ptr<Node> child = weak.lock()) pending.push_back(std::move(child));
    }
    at.item->Discard();
    taken.push_back(std::move(at.item));
  };
  take(node);
  while (!pending.empty()) {
    std::shared_ptr<Node> next = std::move(pending.back());
    pending.pop_back();
    take(*next);
  }
  while (!taken.empty()) taken.pop_back();
}

Common::Error DeleteAt(IteratorHolder& holder) {
  Node& node = *holder.Parent;
  Lock guard(node.mutex);
  if (!node.item) return MakeError(kItemDeleted, REGISTRY_LOCATION("Delete"));
  // What the store never deletes is not released first, so a refused deletion loses nothing.
  if (!holder.ItemItr->CanDelete()) return holder.ItemItr->Delete();
  // Whatever took the place of a vanished sub-item is not the one to release.
  if (holder.ItemItr->Vanished()) return MakeError(kElementNotChild, REGISTRY_LOCATION("Delete"));
  const Common::String id = MakeChildIdAt(*holder.ItemItr);
  if (std::shared_ptr<Node> child = node.GetChild(id)) {
    bool has_item;
    {
      Lock child_guard(child->mutex);
      has_item = child->item != nullptr;
    }
    if (!has_item) return MakeError(kItemDeleted, REGISTRY_LOCATION("Delete"));
    ReleaseItems(*child);
  }
  return holder.ItemItr->Delete();
}

}  // namespace Registry
