// One element of an XML document tree: name, attributes, child elements and the texts
// around them.
//
//   XmlTag* root = new XmlTag("registry");
//   root->setString("name", u"Jobs");
//   root->insertChild(root->Text.size(), new XmlTag("key"));
//   delete root;  // deletes the whole tree
#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/common/string.h"

namespace XmlDetail {
class TagArena;
}

// `Text` always holds one more text than `Children`: `Text`[i] is the character data before
// `Children`[i], the last text follows the last child. A tag owns its children. Not safe for
// concurrent use.
class XmlTag {
 public:
  // A tag named `name` without attributes or children, with one empty text and no parent.
  explicit XmlTag(std::string name);
  // Deletes every descendant (without recursion, so any depth is fine).
  ~XmlTag();
  XmlTag(const XmlTag&) = delete;
  XmlTag& operator=(const XmlTag&) = delete;

  // `new XmlTag` takes a tag from the heap, `new (arena) XmlTag` from a document's arena;
  // `delete` gives either back where it came from.
  static void* operator new(size_t size);
  static void* operator new(size_t size, XmlDetail::TagArena& arena);
  static void operator delete(void* block);
  static void operator delete(void* block, XmlDetail::TagArena& arena);

  // The attribute `name`, or `fallback` when there is none.
  Common::String getString(const std::string& name, const Common::String& fallback) const;
  // Creates the attribute or replaces its value.
  void setString(const std::string& name, const Common::String& value);
  // Inserts `child` (taken over) before `Text`[position] (0 <= position <= Text.size()): it
  // becomes child position - 1 (0 for 0), followed by a new empty text at `position`.
  void insertChild(size_t position, XmlTag* child);
  // Unlinks `child` and joins the texts around it; false when it is not a child. The caller
  // owns the child afterwards; its `Parent` is left as it was.
  bool removeChild(XmlTag* child);

  std::string Name;
  // Ordered byte-wise (shorter first on a common prefix).
  std::map<std::string, Common::String> Attributes;
  std::vector<XmlTag*> Children;
  std::vector<Common::String> Text;
  XmlTag* Parent = nullptr;
};

// The name of a tag that stands for a comment: its first text is the comment.
inline constexpr const char* kXmlCommentTagName = "!--";

namespace XmlDetail {

// The tags of one document read from a file, taken from large blocks. The blocks are freed
// together once the reader has let go (Release) and the last of the tags is deleted, so tags
// may be deleted one by one, on any thread, as tags from the heap are.
class TagArena {
 public:
  TagArena() = default;
  TagArena(const TagArena&) = delete;
  TagArena& operator=(const TagArena&) = delete;

  // Room for `size` bytes, aligned as the heap aligns; the reader's thread only.
  void* Allocate(size_t size);
  // Ends the hold of the reader (or of one tag); the last release frees the arena.
  void Release();

 private:
  ~TagArena();

  struct Block;
  Block* blocks_ = nullptr;
  char* free_ = nullptr;
  size_t left_ = 0;
  size_t next_block_ = 0;
  // The reader's hold and one per tag.
  std::atomic<size_t> holds_{1};
};

}  // namespace XmlDetail
