// The XML element tree.
#include "core/xml/xml_tag.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <ostream>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

// The bytes in front of each block's payload and each tag; in front of a tag they hold the pointer
// to its arena.
constexpr size_t kPrefix = XmlDetail::kTagPrefix;
static_assert(kPrefix >= sizeof(XmlDetail::TagArena*));

constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 1024 * 1024;
// Given-up blocks kept for later arenas, at most this many bytes in all.
constexpr size_t kSpareLimit = 8 * 1024 * 1024;

// Reads or sets the slot kPrefix bytes before a tag. Null there marks a tag with a heap allocation
// of its own.
XmlDetail::TagArena*& OwnerOf(void* block) {
  return *reinterpret_cast<XmlDetail::TagArena**>(static_cast<char*>(block) - kPrefix);
}

}  // namespace

namespace XmlDetail {

// A block's header; its payload follows at kPrefix.
struct ArenaBlock {
  // Links the block into one list at a time: an arena's blocks, the spare list or the list about
  // to be freed.
  ArenaBlock* next;
  size_t payload;
};
static_assert(sizeof(ArenaBlock) <= kPrefix);

namespace {

// Guards g_spare and g_spare_bytes, which arenas on all threads share.
std::mutex g_spare_mutex;
ArenaBlock* g_spare = nullptr;
size_t g_spare_bytes = 0;

// The smallest kept block of at least `payload` bytes, or nullptr.
ArenaBlock* TakeSpare(size_t payload) {
  std::lock_guard<std::mutex> lock(g_spare_mutex);
  // Holds the link that leads to the best block, not the block itself, so unlinking the head needs
  // no special case.
  ArenaBlock** best = nullptr;
  for (ArenaBlock** at = &g_spare; *at != nullptr; at = &(*at)->next)
    if ((*at)->payload >= payload && (best == nullptr || (*at)->payload < (*best)->payload)) best = at;
  if (best == nullptr) return nullptr;
  ArenaBlock* block = *best;
  *best = block->next;
  g_spare_bytes -= block->payload;
  return block;
}

}  // namespace

// An arena asking for small sizes gets 16 KiB, 32 KiB and so on up to 1 MiB. A request for 2 MiB
// gets a block of that size, and the next one falls back to 1 MiB.
char* TagArena::NewBlock(size_t size, size_t& payload_size) {
  // Blocks double up to a limit, so a small document takes little and a large one few.
  const size_t payload = std::max(next_block_ == 0 ? kFirstBlock : next_block_, size);
  next_block_ = std::min(payload * 2, kLargestBlock);
  ArenaBlock* block = TakeSpare(payload);
  if (block == nullptr) {
    block = static_cast<ArenaBlock*>(::operator new(kPrefix + payload));
    block->payload = payload;
  }
  block->next = blocks_;
  blocks_ = block;
  // A spare block may be larger than asked for, so the caller learns the real size.
  payload_size = block->payload;
  return reinterpret_cast<char*>(block) + kPrefix;
}

// Moves the `kept` units of an unfinished text to the front of a new block. `room` counts those
// units too, and units_free_ stays at the block's start. With 10 kept and 6 more wanted, 64 bytes
// are requested; a first block of 16 KiB gives a room of 8192 units.
char16_t* TagArena::NewUnitRoom(const char16_t* kept_at, size_t kept, size_t count, size_t& room) {
  const size_t wanted = kept + count;
  // Keeps the byte count in the multiplication below from wrapping round to a small block.
  if (wanted > SIZE_MAX / (2 * sizeof(char16_t))) throw std::bad_alloc();
  // Twice what is wanted, so that a long text moves to new blocks a few times only.
  char* block = NewBlock(2 * wanted * sizeof(char16_t), units_left_);
  if (kept != 0) std::memcpy(block, kept_at, kept * sizeof(char16_t));
  units_free_ = block;
  room = units_left_ / sizeof(char16_t);
  return reinterpret_cast<char16_t*>(units_free_);
}

void* TagArena::TakeNew(size_t size) {
  // A block begins aligned as the heap aligns.
  void* result = NewBlock(size, left_);
  // The rest of the previous block is given up here. NewBlock has set left_ to at least `size`, so
  // the subtraction cannot wrap.
  free_ = static_cast<char*>(result) + size;
  left_ -= size;
  return result;
}


// Drops `count` holds at once. fetch_sub returns the value before the subtraction, so equality
// means these were the last ones. The acquire-release order makes other threads' earlier use of
// the arena happen before its deletion. The caller must not touch the arena afterwards unless it
// has another hold.
void TagArena::Release(size_t count) {
  if (holds_.fetch_sub(count, std::memory_order_acq_rel) == count) delete this;
}

// Sorts the blocks into spare and surplus under the lock, but frees the surplus after it, so other
// threads do not wait for the heap. With 7.5 MiB kept, a 1 MiB block is freed, while a 256 KiB one
// after it is still kept.
TagArena::~TagArena() {
  ArenaBlock* freed = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_spare_mutex);
    while (blocks_ != nullptr) {
      ArenaBlock* block = blocks_;
      blocks_ = block->next;
      ArenaBlock*& list = g_spare_bytes + block->payload <= kSpareLimit ? g_spare : freed;
      if (&list == &g_spare) g_spare_bytes += block->payload;
      block->next = list;
      list = block;
    }
  }
  while (freed != nullptr) {
    ArenaBlock* next = freed->next;
    ::operator delete(freed);
    freed = next;
  }
}

}  // namespace XmlDetail

void* XmlTag::operator new(size_t size) {
  char* raw = static_cast<char*>(::operator new(kPrefix + size));
  void* tag = raw + kPrefix;
  OwnerOf(tag) = nullptr;
  return tag;
}

// A tag in an arena only gives up its hold; its memory goes when the arena does.
void XmlTag::operator delete(void* block) {
  if (block == nullptr) return;
  XmlDetail::TagArena* owner = OwnerOf(block);
  if (owner == nullptr) {
    ::operator delete(static_cast<char*>(block) - kPrefix);
    return;
  }
  owner->Release();
}

// The language calls this form when a constructor throws during placement into an arena.
void XmlTag::operator delete(void* block, XmlDetail::TagArena& /*arena*/) { XmlTag::operator delete(block); }

void XmlText::Assign(std::u16string_view text) {
  const uint32_t size = Count(text.size());
  if (size <= capacity_) {
    // The units may be this text's own.
    if (size != 0) std::memmove(data_, text.data(), size * sizeof(char16_t));
    size_ = size;
    return;
  }
  // A capacity of 0 means borrowed or no units, so any non-empty text lands here and borrowed
  // units are never overwritten. The old units are freed only after the copy, since `text` may
  // view them.
  char16_t* units = new char16_t[size];
  std::memcpy(units, text.data(), size * sizeof(char16_t));
  Free();
  data_ = units;
  size_ = size;
  capacity_ = size;
}

// Borrowed units belong to someone else and are copied; owned ones change hands. The old data_ is
// overwritten without being freed, so this text must own nothing on entry.
void XmlText::TakeFrom(XmlText& other) {
  if (other.capacity_ == 0) {
    data_ = nullptr;
    size_ = capacity_ = 0;
    Assign(other.view());
    other.size_ = 0;
    return;
  }
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
}

void XmlText::Free() noexcept {
  if (capacity_ != 0) delete[] data_;
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void XmlText::erase_front(size_t count) {
  if (count > size_) count = size_;
  if (capacity_ == 0) {
    // Borrowed units stay where they are.
    data_ += count;
    size_ -= static_cast<uint32_t>(count);
    return;
  }
  // Owned units are shifted down because data_ must remain the address that delete[] expects.
  std::memmove(data_, data_ + count, (size_ - count) * sizeof(char16_t));
  size_ -= static_cast<uint32_t>(count);
}

XmlText& XmlText::operator+=(std::u16string_view more) {
  if (more.empty()) return *this;
  const uint32_t size = Count(size_ + more.size());
  if (size <= capacity_) {
    std::memmove(data_ + size_, more.data(), more.size() * sizeof(char16_t));
    size_ = size;
    return *this;
  }
  // Doubling keeps repeated appends cheap: adding 1 unit to 3 gives a capacity of 6, adding 10
  // gives 13. The product is formed in size_t and capped so that it cannot wrap in 32 bits.
  const uint32_t capacity = std::max(size, static_cast<uint32_t>(std::min<size_t>(2 * size_t{size_}, UINT32_MAX)));
  char16_t* units = new char16_t[capacity];
  if (size_ != 0) std::memcpy(units, data_, size_ * sizeof(char16_t));
  std::memcpy(units + size_, more.data(), more.size() * sizeof(char16_t));
  // Freed only now, because `more` may be a part of this same text.
  Free();
  data_ = units;
  size_ = size;
  capacity_ = capacity;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const XmlText& text) {
  std::string bytes = "u\"";
  const std::u16string_view units = text.view();
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i skips
      // the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
    }
    // A surrogate without its partner has no UTF-8 form, so it is escaped like the control
    // characters.
    if (c < 0x20 || c == '"' || c == '\\' || (c >= 0xD800 && c <= 0xDFFF)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\x%X", static_cast<unsigned>(c));
      bytes += escape;
    } else if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  bytes.push_back('"');
  return out << bytes;
}

// The items must stay sorted by name for this binary search. A missing name yields the place where
// it would belong.
XmlAttributes::iterator XmlAttributes::LowerBound(std::string_view name) noexcept {
  return std::lower_bound(begin(), end(), name,
                          [](const value_type& item, std::string_view key) {
                            return std::string_view(item.first) < key;
                          });
}

XmlText& XmlAttributes::at(std::string_view name) {
  const iterator found = find(name);
  if (found == end()) throw std::out_of_range("no such attribute");
  return found->second;
}

// Text starts with one entry and keeps one more than Children: Text[i] stands before child i and
// Text[i + 1] after it.
XmlTag::XmlTag(std::string name) : Name(std::move(name)) { Text.emplace_back(); }

void XmlTag::DeleteDescendants() {
  // Descendants are unlinked onto a work list and deleted childless, so the depth of the tree
  // costs no stack.
  std::vector<XmlTag*> pending(std::make_reverse_iterator(Children.end()), std::make_reverse_iterator(Children.begin()));
  Children.clear();
  // Tags of one arena let go of it in one step.
  XmlDetail::TagArena* arena = nullptr;
  size_t holds = 0;
  while (!pending.empty()) {
    XmlTag* tag = pending.back();
    pending.pop_back();
    // Children are queued last first, so that tags go in document order, the order a reader
    // placed them in memory; the next tag is fetched while this one goes.
    for (size_t i = tag->Children.size(); i > 0; --i) pending.push_back(tag->Children[i - 1]);
    tag->Children.clear();
    if (!pending.empty()) __builtin_prefetch(pending.back());
    // Read before the tag goes, since the slot lies in the tag's own allocation.
    XmlDetail::TagArena* owner = OwnerOf(tag);
    if (owner == nullptr) {
      delete tag;
      continue;
    }
    // Only the destructor runs; the hold that operator delete would drop is counted in `holds`
    // instead.
    tag->~XmlTag();
    if (owner != arena) {
      if (arena != nullptr) arena->Release(holds);
      arena = owner;
      holds = 0;
    }
    ++holds;
  }
  if (arena != nullptr) arena->Release(holds);
}

Common::String XmlTag::getString(const std::string& name, const Common::String& fallback) const {
  const auto found = Attributes.find(name);
  // An attribute that is present but empty returns its empty value, not the fallback.
  return found == Attributes.end() ? fallback : found->second.str();
}

void XmlTag::setString(const std::string& name, const Common::String& value) { Attributes[name] = value; }

// `position` counts texts: 0 puts the child before the leading text, 1 right after it, and
// anything past the end appends. With "a"<x/>"b", position 1 gives "a"<new/><x/>"b" and position 2
// gives "a"<x/>"b"<new/>. The new empty text keeps Text one longer than Children.
void XmlTag::insertChild(size_t position, XmlTag* child) {
  if (position > Text.size()) position = Text.size();
  child->Parent = this;
  const size_t index = position == 0 ? 0 : position - 1;
  Children.insert(Children.begin() + index, child);
  Text.insert(Text.begin() + position, XmlText());
}

// Unlinks the child without deleting it, so the caller owns it from then on. Returns false,
// changing nothing, if it is not a child of this tag.
bool XmlTag::removeChild(XmlTag* child) {
  size_t index = 0;
  while (index < Children.size() && Children[index] != child) ++index;
  if (index == Children.size()) return false;
  if (index + 1 < Text.size()) {
    XmlText& a = Text[index];
    XmlText& b = Text[index + 1];
    const bool b_is_last = index + 2 == Text.size();
    // Joining the texts on both sides must not leave a doubled or outer space: "a "<x/>" b"
    // becomes "a b", "a "<x/> at the end becomes "a", and a leading <x/>" b" becomes "b".
    if (!a.empty() && a.back() == u' ') {
      if ((!b.empty() && b.front() == u' ') || (b.empty() && b_is_last)) a.pop_back();
    } else if (a.empty() && index == 0 && !b.empty() && b.front() == u' ') {
      b.erase_front(1);
    }
    a += b.view();
    Text.erase(Text.begin() + index + 1);
  }
  Children.erase(Children.begin() + index);
  return true;
}

namespace XmlDetail {

namespace {

// Copies `count` units, N <= count <= 2N, as the first and the last N, which overlap in the
// middle.
template <size_t N>
void CopyEnds(char16_t* to, const char16_t* from, size_t count) {
  // Both ends are read before either is written, so the ranges may overlap. For N = 4 and 6 units,
  // the parts are units 0 to 3 and 2 to 5.
  char16_t head[N], tail[N];
  std::memcpy(head, from, sizeof head);
  std::memcpy(tail, from + count - N, sizeof tail);
  std::memcpy(to, head, sizeof head);
  std::memcpy(to + count - N, tail, sizeof tail);
}

// Copies `count` units; the short texts most documents hold are copied without a call.
void CopyUnits(char16_t* to, const char16_t* from, size_t count) {
  if (count >= 8 && count <= 16) {
    CopyEnds<8>(to, from, count);
  } else if (count >= 4 && count < 8) {
    CopyEnds<4>(to, from, count);
  } else if (count >= 2 && count < 4) {
    const char16_t a = from[0], b = from[1], c = from[count - 2], d = from[count - 1];
    to[0] = a;
    to[1] = b;
    to[count - 2] = c;
    to[count - 1] = d;
  } else if (count == 1) {
    to[0] = from[0];
  } else {
    std::memcpy(to, from, count * sizeof(char16_t));
  }
}

}  // namespace

// The returned view lives as long as the arena. Empty input takes no memory.
std::u16string_view TreeBuilder::NewUnits(std::u16string_view units) {
  if (units.empty()) return {};
  auto* copy = static_cast<char16_t*>(arena_.Take(units.size() * sizeof(char16_t), alignof(char16_t)));
  CopyUnits(copy, units.data(), units.size());
  return {copy, units.size()};
}

void TreeBuilder::SetChildren(XmlTag& tag, XmlTag* const* items, size_t count) {
  if (count == 0) return;
  auto* list = static_cast<XmlTag**>(arena_.Take(count * sizeof(XmlTag*), alignof(XmlTag*)));
  std::memcpy(list, items, count * sizeof(XmlTag*));
  tag.Children.Borrow(list, count);
}

// Only the XmlText objects are new; their units are borrowed, so `items` must view memory that
// lives as long as the tag uses it, as views from NewUnits do while the arena lives.
void TreeBuilder::SetTexts(XmlTag& tag, const std::u16string_view* items, size_t count) {
  auto* list = static_cast<XmlText*>(arena_.Take(count * sizeof(XmlText), alignof(XmlText)));
  for (size_t i = 0; i < count; ++i) {
    XmlText* text = ::new (static_cast<void*>(list + i)) XmlText();
    text->Borrow(items[i].data(), items[i].size());
  }
  tag.Text.Borrow(list, count);
}

// Equal names end up next to each other, but in no particular order, since std::sort is not
// stable.
void TreeBuilder::Sort(std::pair<std::string_view, std::u16string_view>* items, size_t count) {
  std::sort(items, items + count, [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
}

}  // namespace XmlDetail
