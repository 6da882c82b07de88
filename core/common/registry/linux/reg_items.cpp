// The item kinds: standard-tree nodes, registry directories and registry file elements.
#include "core/common/registry/linux/reg_items.h"

#include <utility>

#include "core/common/file_object.h"
#include "core/common/registry/linux/reg_errors.h"
#include "core/common/registry/linux/reg_file.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"
#include "core/file/dir_helpers.h"
#include "core/xml/xml.h"

namespace Registry {

using Common::RegistryError::kCannotCreateHere;
using Common::RegistryError::kDirectoryFailed;
using Common::RegistryError::kElementNotChild;

// Descends one path component per call and makes inner nodes on the way. Adding "A\B" and then
// "A\C" gives one node A with the leaves B and C. The node must not be a leaf, so no path may run
// on through the end of another.
void StandardTreeNode::Add(const Common::String& path, const StandardTreeLeaf& leaf) {
  if (IsLeaf()) Common::SafeAssert("!tree.IsLeaf()", __FILE__, __LINE__);
  auto& children = std::get<std::vector<std::unique_ptr<StandardTreeNode>>>(Content);
  auto [first, rest] = SplitPath(path, u'\\');
  if (first.empty()) Common::SafeAssert("!name.empty()", __FILE__, __LINE__);
  // The last component becomes a leaf without a search for its name, so each path is to be added
  // once.
  if (rest.empty()) {
    children.push_back(std::make_unique<StandardTreeNode>(first, leaf));
    return;
  }
  StandardTreeNode* next = nullptr;
  for (const auto& child : children) {
    if (child->Name == first) {
      next = child.get();
      break;
    }
  }
  if (next == nullptr) {
    children.push_back(std::make_unique<StandardTreeNode>(first));
    next = children.back().get();
  }
  next->Add(rest, leaf);
}

namespace {

// std::get throws for a leaf, so callers test IsLeaf first.
const std::vector<std::unique_ptr<StandardTreeNode>>& ChildrenOf(const StandardTreeNode& node) {
  return std::get<std::vector<std::unique_ptr<StandardTreeNode>>>(node.Content);
}

class MemIterator : public ItemIterator {
 public:
  // Refers to the node's own vector, so the tree and the factory must outlive the iterator.
  MemIterator(const StandardTreeNode& node, ItemFab& fab) : children_(ChildrenOf(node)), fab_(fab) {}
  void Next() override {
    if (index_ < children_.size()) ++index_;
  }
  bool IsValid() override { return index_ < children_.size(); }
  Common::String GetName() override { return IsValid() ? children_[index_]->Name : Common::String(); }
  Sort GetSort() override { return Sort::KEY; }
  Common::Error CreateItem(std::unique_ptr<Item>& out) override {
    if (!IsValid()) return MakeError(Common::RegistryError::kItemDeleted, COMMON_ERROR_LOCATION());
    const StandardTreeNode& child = *children_[index_];
    // The fixed tree ends at a leaf, where the factory makes the item from the leaf's data. An
    // inner node gives another MemItem over the same tree.
    if (child.IsLeaf()) return fab_.Create(std::get<StandardTreeLeaf>(child.Content), out);
    out = std::make_unique<MemItem>(child, fab_);
    return Common::Success;
  }
  // The standard tree is not changed through items: neither this nor MemItem::CreateSubitem
  // touches it, and both answer with the same code.
  Common::Error Delete() override { return MakeError(kCannotCreateHere, COMMON_ERROR_LOCATION()); }
  bool CanDelete() override { return false; }

 private:
  const std::vector<std::unique_ptr<StandardTreeNode>>& children_;
  ItemFab& fab_;
  size_t index_ = 0;
};

}  // namespace

std::unique_ptr<ItemIterator> MemItem::CreateIterator() {
  // A leaf gives null rather than an empty iterator, so callers must test for it.
  if (node_.IsLeaf()) return nullptr;
  return std::make_unique<MemIterator>(node_, fab_);
}

Common::Error MemItem::CreateSubitem(Sort, const Common::String&, std::unique_ptr<Item>&) {
  return MakeError(kCannotCreateHere, COMMON_ERROR_LOCATION());
}

// The base is initialised before the members, so *tree and *fab are read before the moves empty
// the two pointers. Moving a unique_ptr leaves its object in place, so the references in the base
// stay good.
RootItem::RootItem(std::unique_ptr<StandardTreeNode> tree, std::unique_ptr<ItemFab> fab)
    : MemItem(*tree, *fab), StandardTreeHolder(std::move(tree)), Fab(std::move(fab)) {}

// The base part is destroyed last and still refers to both objects, so nothing may go through it
// once they are gone.
RootItem::~RootItem() {
  Fab.reset();
  StandardTreeHolder.reset();
}

// Walks leaf.DirPath below the base directory, making folders that are missing, and gives an item
// over the last one. `out` is set only on success.
Common::Error CommonDirItemFab::Create(const StandardTreeLeaf& leaf, std::unique_ptr<Item>& out) {
  if (!base_) return MakeError(kDirectoryFailed, COMMON_ERROR_LOCATION());
  // Opening "." gives a directory object of its own, which the walk can replace step by step while
  // base_ stays as it is.
  std::unique_ptr<rio_dir> dir(base_->OpenDir(u"."));
  // Whether `dir` is null decides the outcome; the error is taken so that it does not stay pending
  // on the base used by later calls.
  TakeFileObjectError(*base_);
  if (!dir) return MakeError(kDirectoryFailed, COMMON_ERROR_LOCATION());
  Common::String rest = leaf.DirPath;
  while (!rest.empty()) {
    auto [component, remainder] = SplitPath(rest, u'/');
    rest = std::move(remainder);
    // Empty components are passed over, so "a//b" leads to the same folder as "a/b".
    if (component.empty()) continue;
    std::unique_ptr<rio_dir> sub(dir->OpenDir(component.c_str()));
    if (!sub) {
      // The outcome of CreateDir is not tested. When another process makes the folder first,
      // creating it fails but the second open succeeds, and that open decides.
      dir->CreateDir(component.c_str(), nullptr);
      sub.reset(dir->OpenDir(component.c_str()));
    }
    TakeFileObjectError(*dir);
    if (!sub) return MakeError(kDirectoryFailed, COMMON_ERROR_LOCATION());
    // Releases the parent, so only the folder reached so far is held.
    dir = std::move(sub);
  }
  Common::Error made = EnsureDirectoryExists(dir.get(), nullptr);
  if (made.IsFailure()) return made;
  out = std::make_unique<CommonDirItem>(std::move(dir), leaf.FilePrefix, leaf.FileSuffix);
  return Common::Success;
}

CommonDirItem::CommonDirItem(std::unique_ptr<rio_dir> dir, Common::String prefix, Common::String suffix)
    : Dir_(std::move(dir)), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {
  if (!Dir_) Common::SafeAssert("Dir.get()", __FILE__, __LINE__);
}

// Undoes the prefix_ + name + suffix_ of CreateSubitem. With prefix "reg_" and suffix ".xml",
// "reg_Key1.xml" has 12 characters and gives the 4 from offset 4, "Key1". A name that does not fit
// the pattern is returned whole, so such a file is listed under its full name.
Common::String CommonDirItem::KeyName(const Common::String& file_name) const {
  // Keeps prefix and suffix from sharing characters: with "ab" and "ba", the name "aba" would
  // match both, and the length 3 - 2 - 2 below would wrap around.
  if (file_name.size() < prefix_.size() + suffix_.size()) return file_name;
  if (file_name.compare(0, prefix_.size(), prefix_) != 0) return file_name;
  if (file_name.compare(file_name.size() - suffix_.size(), suffix_.size(), suffix_) != 0) return file_name;
  return file_name.substr(prefix_.size(), file_name.size() - prefix_.size() - suffix_.size());
}

// The accessor takes its directory over, so it gets a second object for the same folder. FileItem
// reads the file while being made and returns no error: this succeeds even for an unreadable file,
// whose changes are later traced as not written back.
Common::Error CommonDirItem::MakeFileItem(const Common::String& file_name, const Common::String& key_name,
                                          bool is_new, std::unique_ptr<Item>& out) {
  std::unique_ptr<rio_dir> second(Dir_->OpenDir(u"."));
  Common::Error error = TakeFileObjectError(*Dir_);
  if (!second) return error.IsFailure() ? error : MakeError(kDirectoryFailed, COMMON_ERROR_LOCATION());
  out = std::make_unique<FileItem>(CreateCommonFileAccessor(std::move(second), file_name), key_name, is_new);
  return Common::Success;
}

namespace {

class DirIterator : public ItemIterator {
 public:
  // The first entry may already be an empty file, so the skipping starts here. entries_ may be
  // null, which IsValid reports as the end. The iterator refers to the item, which must outlive
  // it.
  explicit DirIterator(CommonDirItem& item) : item_(item), entries_(item.Dir().GetIterator()) {
    TakeFileObjectError(item.Dir());
    SkipEmptyFiles();
  }
  void Next() override {
    if (!entries_) return;
    entries_->Next();
    SkipEmptyFiles();
  }
  // There is no separate sign for the end of the listing: a pending failure ends the iteration,
  // whatever caused it.
  bool IsValid() override { return entries_ && !entries_->HasPendingFailure(); }
  Common::String GetName() override { return IsValid() ? item_.KeyName(FileName()) : Common::String(); }
  Sort GetSort() override { return Sort::KEY; }
  Common::Error CreateItem(std::unique_ptr<Item>& out) override {
    if (!IsValid()) return MakeError(Common::RegistryError::kItemDeleted, COMMON_ERROR_LOCATION());
    // The file name finds the file, while the key name is what its root element must carry. With
    // is_new false, a file that vanished or was emptied meanwhile is not made again merely by
    // being opened.
    return item_.MakeFileItem(FileName(), GetName(), false, out);
  }
  // Reports the removal's outcome.
  Common::Error Delete() override {
    if (!IsValid()) return MakeError(Common::RegistryError::kItemDeleted, COMMON_ERROR_LOCATION());
    // Removal goes by the file name, as the key name may lack the prefix and suffix.
    const Common::String name = FileName();
    item_.Dir().Remove(name.c_str());
    return TakeFileObjectError(item_.Dir());
  }

 private:
  // An empty file is no key: a writer makes the file it locks before its rename fills it.
  void SkipEmptyFiles() {
    while (entries_ && !entries_->HasPendingFailure()) {
      const bool empty = entries_->GetType() == EntryType::kRegular && entries_->GetSize() == 0;
      // The failure has to be taken here, or IsValid would end the whole listing at this one
      // entry.
      if (entries_->HasPendingFailure()) {
        TakeFileObjectError(*entries_);  // not examined: listed as any other entry
        return;
      }
      if (!empty) return;
      entries_->Next();
    }
  }

  // Needs a non-null entries_, so callers check IsValid first.
  Common::String FileName() {
    const char16_t* name = entries_->GetName();
    return name == nullptr ? Common::String() : Common::String(name);
  }

  CommonDirItem& item_;
  std::unique_ptr<i_dir::iterator> entries_;
};

}  // namespace

std::unique_ptr<ItemIterator> CommonDirItem::CreateIterator() { return std::make_unique<DirIterator>(*this); }

namespace {

// A name that stands for one entry of a directory: not empty, not "." or "..", no "/" or 0.
bool IsOneFileName(const Common::String& name) {
  return !name.empty() && name != u"." && name != u".." && name.find(u'/') == Common::String::npos &&
         name.find(u'\0') == Common::String::npos;
}

}  // namespace

// Opens as well as creates: a file already there under the name is read as usual. is_new matters
// only when the file is missing or empty, where it has the key written back even without a change.
Common::Error CommonDirItem::CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) {
  if (sort == Sort::VALUE) return MakeError(kCannotCreateHere, COMMON_ERROR_LOCATION());
  // Both names are tested below. Testing only file_name would let the key name ".." pass behind a
  // prefix; testing only the key name would let an empty one pass when prefix and suffix are empty
  // too.
  const Common::String file_name = prefix_ + name + suffix_;
  // The key name is one file name itself (or empty), whatever prefix and suffix surround it.
  if ((!name.empty() && !IsOneFileName(name)) || !IsOneFileName(file_name)) {
    return MakeError(kCannotCreateHere, REGISTRY_LOCATION("CreateSubitem"));
  }
  return MakeFileItem(file_name, name, true, out);
}

// The root element of a file takes the first level, so the full depth is open here, while the
// file's own item at depth 1 reports one less.
size_t CommonDirItem::NestingRoom() { return kMaxXmlDepth; }

namespace {

// A position among an element's children. Each step runs under the node lock, but the list can
// change between steps: the iterator keeps the child it stands on, known by address and serial
// number, besides its index, finds it again when it moved, and never reads past the end of the
// list. When that child left, it stands on what took its place but deletes nothing until Next.
class TagIterator : public ItemIterator {
 public:
  // `depth` is that of the element whose children are listed; items made for the children get one
  // more.
  TagIterator(XmlTag& element, TagFileState& file, uint32_t depth) : element_(element), file_(file), depth_(depth) {
    StandAt(0);
  }
  void Next() override {
    if (Current() == nullptr) return;
    StandAt(index_ + 1);
  }
  bool IsValid() override { return Current() != nullptr; }
  Common::String GetName() override {
    XmlTag* child = Current();
    return child == nullptr ? Common::String() : child->getString(kNameAttribute, Common::String());
  }
  Sort GetSort() override {
    XmlTag* child = Current();
    // Whatever is not a value element counts as KEY, and so does the position past the end.
    return child != nullptr && child->Name == kValueElement ? Sort::VALUE : Sort::KEY;
  }
  Common::Error CreateItem(std::unique_ptr<Item>& out) override {
    XmlTag* child = Current();
    if (child == nullptr) return MakeError(kElementNotChild, COMMON_ERROR_LOCATION());
    out = std::make_unique<TagItem>(*child, file_, depth_ + 1);
    return Common::Success;
  }
  // Removes exactly the child it stood on; 0xBE0068 when that child is no longer there.
  Common::Error Delete() override {
    file_.dirty = true;
    // Uses Exact rather than Current, which would settle on the neighbour and have the wrong child
    // removed.
    XmlTag* child = replaced_ ? nullptr : Exact();
    if (child == nullptr || !element_.removeChild(child)) return MakeError(kElementNotChild, REGISTRY_LOCATION("Delete"));
    // removeChild only detaches, so the tag is freed here. The serial numbers go first: Forget
    // walks the subtree, and a new element at a freed address must get a new number.
    file_.serials.Forget(*child);
    delete child;
    // With children A, B, C and B removed at index 1, the iterator now stands on C, still at index
    // 1, and a further Delete would remove C.
    StandAt(index_);
    return Common::Success;
  }
  // Unlike Current, this does not move on to the neighbour when the child is gone. After Current
  // has done so, replaced_ still tells of it.
  bool Vanished() override { return replaced_ || (current_ != nullptr && Exact() == nullptr); }

 private:
  // Keeps address and serial number together, as Exact needs both. Past the end the position is a
  // null child with serial 0.
  void StandAt(size_t index) {
    index_ = index;
    current_ = index_ < element_.Children.size() ? element_.Children[index_] : nullptr;
    serial_ = current_ == nullptr ? 0 : file_.serials.Of(*current_);
    replaced_ = false;
  }
  // current_ may already be freed, so it is compared but not dereferenced; the serial number is
  // looked up for `child`, which comes from the list.
  bool IsCurrent(const XmlTag* child) { return child == current_ && file_.serials.Of(*child) == serial_; }
  // The child stood on, found again by address and serial number; null when it left the list.
  XmlTag* Exact() {
    if (current_ == nullptr) return nullptr;
    const auto& children = element_.Children;
    // An unchanged list costs one comparison. The search below runs when the position no longer
    // matches, for example when a child at index 2 moved to 1 because an earlier sibling left.
    if (index_ < children.size() && IsCurrent(children[index_])) return current_;
    for (size_t i = 0; i < children.size(); ++i) {
      if (IsCurrent(children[i])) {
        index_ = i;
        return current_;
      }
    }
    return nullptr;
  }
  // The child stood on, or what took its place when it was removed.
  XmlTag* Current() {
    if (XmlTag* exact = Exact()) return exact;
    const bool left = current_ != nullptr;
    StandAt(index_);
    // Set after StandAt, which clears it. It stays false at the end of the list, where nothing
    // took the place.
    replaced_ = left && current_ != nullptr;
    return current_;
  }

  XmlTag& element_;
  TagFileState& file_;
  uint32_t depth_;
  size_t index_ = 0;
  XmlTag* current_ = nullptr;
  uint64_t serial_ = 0;
  // The child stood on left and current_ is what took its place.
  bool replaced_ = false;
};

class TagProps : public ItemProps {
 public:
  // Writes go straight into the element, which must outlive this object, and set the flag shared
  // by the whole file, which FileItem tests in WriteBack.
  TagProps(XmlTag& element, std::atomic<bool>& dirty) : element_(element), dirty_(dirty) {}
  Common::String GetProp(const Common::String& name) override {
    return element_.getString(NarrowLow8(name), Common::String());
  }
  void SetProp(const Common::String& name, const Common::String& value) override {
    element_.setString(NarrowLow8(name), value);
    dirty_ = true;
  }
  Common::String GetText() override { return element_.Text.empty() ? Common::String() : element_.Text[0]; }
  void SetText(const Common::String& text) override {
    dirty_ = true;
    // An element may have no text yet, so the first entry is made on demand. Only that entry is
    // used, and it is also the one that the merge compares and writes.
    if (element_.Text.empty()) {
      element_.Text.push_back(text);
    } else {
      element_.Text[0] = text;
    }
  }

 private:
  XmlTag& element_;
  std::atomic<bool>& dirty_;
};

}  // namespace

// A number is given on first sight, and next_ only counts up here. If the element at an address
// had 7 and was forgotten and freed, a new element there gets a higher number, so an iterator that
// kept 7 does not take it for the old one.
uint64_t ElementSerials::Of(const XmlTag& element) {
  Common::ScopedLock guard(mutex_);
  const auto [at, made] = serials_.try_emplace(&element, next_);
  if (made) ++next_;
  return at->second;
}

// Covers the element and everything below it. It must run before the subtree is freed, as it reads
// the Children of each tag.
void ElementSerials::Forget(const XmlTag& element) {
  Common::ScopedLock guard(mutex_);
  std::vector<const XmlTag*> pending{&element};
  while (!pending.empty()) {
    const XmlTag* tag = pending.back();
    pending.pop_back();
    serials_.erase(tag);
    pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
  }
}

std::unique_ptr<ItemIterator> TagItem::CreateIterator() { return std::make_unique<TagIterator>(element_, file_, depth_); }

std::unique_ptr<ItemProps> TagItem::GetProps() { return std::make_unique<TagProps>(element_, file_.dirty); }

// Appends without looking for a child of that name. Of several values or several keys with one
// name, only the last can reach the file, since Collect keeps one per name.
Common::Error TagItem::CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) {
  // The child would get depth_ + 1, so kMaxXmlDepth is the greatest depth an element made here can
  // have. NestingRoom answers 0 in the same case.
  if (depth_ >= kMaxXmlDepth) return MakeError(kCannotCreateHere, REGISTRY_LOCATION("CreateSubitem"));
  XmlTag* child = sort == Sort::VALUE ? NewValueTag(element_, name) : NewKeyTag(element_, name);
  file_.dirty = true;
  out = std::make_unique<TagItem>(*child, file_, depth_ + 1);
  return Common::Success;
}

// The comparison comes first because a negative difference would wrap around in size_t.
size_t TagItem::NestingRoom() { return depth_ >= kMaxXmlDepth ? 0 : kMaxXmlDepth - depth_; }

// Serves both as the empty tree of a missing or unreadable file and as the root of the merged tree
// written back. The name set here is the one that the FileItem constructor compares when the file
// is read again.
std::unique_ptr<XmlTag> NewRegistryTag(const Common::String& name) {
  auto tag = std::make_unique<XmlTag>(kRegistryElement);
  tag->setString(kNameAttribute, name);
  return tag;
}

namespace {

// The parent owns the tag after insertChild; the returned pointer is borrowed and lasts only as
// long as the child does.
XmlTag* AppendNamed(XmlTag& parent, const char* element, const Common::String& name) {
  auto tag = std::make_unique<XmlTag>(element);
  tag->setString(kNameAttribute, name);
  XmlTag* raw = tag.release();
  parent.insertChild(parent.Text.size(), raw);
  return raw;
}

}  // namespace

// Marks nothing as changed: TagItem::CreateSubitem sets the flag itself, while MergeElements also
// builds its output through this function and has no flag to set.
XmlTag* NewKeyTag(XmlTag& parent, const Common::String& name) { return AppendNamed(parent, kKeyElement, name); }

XmlTag* NewValueTag(XmlTag& parent, const Common::String& name) { return AppendNamed(parent, kValueElement, name); }

}  // namespace Registry
