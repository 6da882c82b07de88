// The item kinds of the registry: the fixed standard tree, directories of registry files and
// the XML elements inside a registry file.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/common/registry/linux/reg_node.h"
#include "core/common/unix/mutex.h"
#include "core/include/file/dir.h"
#include "core/xml/xml_tag.h"

namespace Registry {

// A registry directory: its path ('/'-separated) and the text around a key's name in the name
// of its file.
struct StandardTreeLeaf {
  Common::String DirPath;
  Common::String FilePrefix;
  Common::String FileSuffix;
};

// A node of the fixed skeleton: inner (children in insertion order) or a leaf.
struct StandardTreeNode {
  explicit StandardTreeNode(Common::String name) : Name(std::move(name)) {}
  StandardTreeNode(Common::String name, StandardTreeLeaf leaf) : Name(std::move(name)), Content(std::move(leaf)) {}
  bool IsLeaf() const { return std::holds_alternative<StandardTreeLeaf>(Content); }
  // Adds a leaf under a backslash path, making inner nodes on the way; the same path twice
  // gives two leaves. On a leaf it throws std::bad_variant_access and adds nothing.
  void Add(const Common::String& path, const StandardTreeLeaf& leaf);

  Common::String Name;
  std::variant<std::vector<std::unique_ptr<StandardTreeNode>>, StandardTreeLeaf> Content;
};

// An inner node of the standard tree; nothing can be created or deleted in it.
class MemItem : public Item {
 public:
  // Both borrowed; they outlive the item.
  MemItem(const StandardTreeNode& node, ItemFab& fab) : node_(node), fab_(fab) {}
  std::unique_ptr<ItemIterator> CreateIterator() override;
  std::unique_ptr<ItemProps> GetProps() override { return nullptr; }
  void Discard() override {}
  // 0xBE0060.
  Common::Error CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) override;

 private:
  const StandardTreeNode& node_;
  ItemFab& fab_;
};

// The root item of a registry instance: owns the standard tree and the fab.
class RootItem : public MemItem {
 public:
  RootItem(std::unique_ptr<StandardTreeNode> tree, std::unique_ptr<ItemFab> fab);
  // The fab goes first, then the tree.
  ~RootItem() override;

 private:
  std::unique_ptr<StandardTreeNode> StandardTreeHolder;
  std::unique_ptr<ItemFab> Fab;
};

// Makes the directory item of a leaf below its base directory (owned).
class CommonDirItemFab : public ItemFab {
 public:
  explicit CommonDirItemFab(std::unique_ptr<rio_dir> base) : base_(std::move(base)) {}
  // Opens the leaf's directory, creating it and its ancestors when missing; 0xBE0066 when it
  // cannot be opened, or the creation's error.
  Common::Error Create(const StandardTreeLeaf& leaf, std::unique_ptr<Item>& out) override;

 private:
  std::unique_ptr<rio_dir> base_;
};

// A directory whose files are keys: each file named prefix + key + suffix is one registry file.
class CommonDirItem : public Item {
 public:
  CommonDirItem(std::unique_ptr<rio_dir> dir, Common::String prefix, Common::String suffix);
  std::unique_ptr<ItemIterator> CreateIterator() override;
  std::unique_ptr<ItemProps> GetProps() override { return nullptr; }
  void Discard() override {}
  // KEY: a registry file that comes into being at its write-back; 0xBE0060 for a name that is
  // not one file name ("/" in it, "." or ".."), or with VALUE.
  Common::Error CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) override;
  // The file's root element and the keys in it.
  size_t NestingRoom() override;

  rio_dir& Dir() { return *Dir_; }
  // The key name of a file name: without prefix and suffix when it has both.
  Common::String KeyName(const Common::String& file_name) const;
  // A registry file's item over a second directory object; `is_new` for a key being created.
  Common::Error MakeFileItem(const Common::String& file_name, const Common::String& key_name, bool is_new,
                             std::unique_ptr<Item>& out);

 private:
  std::unique_ptr<rio_dir> Dir_;
  Common::String prefix_;
  Common::String suffix_;
};

// Serial numbers of the elements of one registry file's tree. A number is never given twice,
// so an element made where a deleted one was is told from it. Safe from any thread.
class ElementSerials {
 public:
  // The element's number, given when first asked for.
  uint64_t Of(const XmlTag& element);
  // Drops the numbers of the element and of everything below it, before they are deleted.
  void Forget(const XmlTag& element);

 private:
  Common::Mutex mutex_;
  uint64_t next_ = 1;
  std::map<const XmlTag*, uint64_t> serials_;
};

// What the element items of one registry file share; owned by the file's item.
struct TagFileState {
  std::atomic<bool> dirty{false};
  ElementSerials serials;
};

// One element of a registry file's tree (not owned) at `depth` (the root element is at 1), and
// the file's shared state (not owned).
class TagItem : public Item {
 public:
  TagItem(XmlTag& element, TagFileState& file, uint32_t depth) : element_(element), file_(file), depth_(depth) {}
  std::unique_ptr<ItemIterator> CreateIterator() override;
  std::unique_ptr<ItemProps> GetProps() override;
  void Discard() override {}
  // A new "key" or "value" element as the last child; 0xBE0060 when it would lie deeper than a
  // file may nest.
  Common::Error CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) override;
  size_t NestingRoom() override;

 private:
  XmlTag& element_;
  TagFileState& file_;
  uint32_t depth_;
};

// Element names and attributes of registry files.
inline constexpr const char* kRegistryElement = "registry";
inline constexpr const char* kKeyElement = "key";
inline constexpr const char* kValueElement = "value";
inline constexpr const char* kNameAttribute = "name";
inline constexpr const char* kTypeAttribute = "type";

// The root element of a new registry file.
std::unique_ptr<XmlTag> NewRegistryTag(const Common::String& name);
// A new "key" or "value" element named `name`, appended as the parent's last child.
XmlTag* NewKeyTag(XmlTag& parent, const Common::String& name);
XmlTag* NewValueTag(XmlTag& parent, const Common::String& name);

}  // namespace Registry
