// The XML element tree.
#include "core/xml/xml_tag.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// Every tag is preceded by the arena it came from, or nullptr for the heap; the prefix keeps
// the heap's alignment.
constexpr size_t kPrefix = alignof(std::max_align_t);
static_assert(kPrefix >= sizeof(XmlDetail::TagArena*));

constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 1024 * 1024;

XmlDetail::TagArena*& OwnerOf(void* block) {
  return *reinterpret_cast<XmlDetail::TagArena**>(static_cast<char*>(block) - kPrefix);
}

}  // namespace

namespace XmlDetail {

struct TagArena::Block {
  Block* next;
};

void* TagArena::Allocate(size_t size) {
  size = (size + kPrefix - 1) / kPrefix * kPrefix;
  if (left_ < size) {
    // Blocks double up to a limit, so a small document takes little and a large one few.
    const size_t payload = std::max(next_block_ == 0 ? kFirstBlock : next_block_, size);
    next_block_ = std::min(payload * 2, kLargestBlock);
    char* raw = static_cast<char*>(::operator new(kPrefix + payload));
    Block* block = reinterpret_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    free_ = raw + kPrefix;
    left_ = payload;
  }
  void* result = free_;
  free_ += size;
  left_ -= size;
  // Only the reader's thread sees the arena while tags are taken, so no atomic step is needed.
  holds_.store(holds_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return result;
}

void TagArena::Release() {
  if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

TagArena::~TagArena() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

}  // namespace XmlDetail

void* XmlTag::operator new(size_t size) {
  char* raw = static_cast<char*>(::operator new(kPrefix + size));
  void* tag = raw + kPrefix;
  OwnerOf(tag) = nullptr;
  return tag;
}

void* XmlTag::operator new(size_t size, XmlDetail::TagArena& arena) {
  char* raw = static_cast<char*>(arena.Allocate(kPrefix + size));
  void* tag = raw + kPrefix;
  OwnerOf(tag) = &arena;
  return tag;
}

void XmlTag::operator delete(void* block) {
  if (block == nullptr) return;
  XmlDetail::TagArena* owner = OwnerOf(block);
  if (owner == nullptr) {
    ::operator delete(static_cast<char*>(block) - kPrefix);
    return;
  }
  owner->Release();
}

void XmlTag::operator delete(void* block, XmlDetail::TagArena& /*arena*/) { XmlTag::operator delete(block); }

XmlTag::XmlTag(std::string name) : Name(std::move(name)), Text(1) {}

XmlTag::~XmlTag() {
  // Descendants are unlinked onto a work list and deleted childless, so the depth of the tree
  // costs no stack.
  std::vector<XmlTag*> pending;
  pending.swap(Children);
  while (!pending.empty()) {
    XmlTag* tag = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
    tag->Children.clear();
    delete tag;
  }
}

Common::String XmlTag::getString(const std::string& name, const Common::String& fallback) const {
  const auto found = Attributes.find(name);
  return found == Attributes.end() ? fallback : found->second;
}

void XmlTag::setString(const std::string& name, const Common::String& value) { Attributes[name] = value; }

void XmlTag::insertChild(size_t position, XmlTag* child) {
  if (position > Text.size()) position = Text.size();
  child->Parent = this;
  const size_t index = position == 0 ? 0 : position - 1;
  Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(index), child);
  Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(position), Common::String());
}

bool XmlTag::removeChild(XmlTag* child) {
  size_t index = 0;
  while (index < Children.size() && Children[index] != child) ++index;
  if (index == Children.size()) return false;
  if (index + 1 < Text.size()) {
    Common::String& a = Text[index];
    Common::String b = std::move(Text[index + 1]);
    const bool b_is_last = index + 2 == Text.size();
    if (!a.empty() && a.back() == u' ') {
      if ((!b.empty() && b.front() == u' ') || (b.empty() && b_is_last)) a.pop_back();
    } else if (a.empty() && index == 0 && !b.empty() && b.front() == u' ') {
      b.erase(0, 1);
    }
    a += b;
    Text.erase(Text.begin() + static_cast<std::ptrdiff_t>(index + 1));
  }
  Children.erase(Children.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}
