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
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/string.h"

namespace XmlDetail {
// Every tag is preceded by the arena it came from, or nullptr for the heap; the prefix keeps
// the heap's alignment.
inline constexpr size_t kTagPrefix = alignof(std::max_align_t);
class TagArena;
class TreeBuilder;
struct ArenaBlock;
}  // namespace XmlDetail

// A UTF-16 text of a tree. A text the reader made may lie in its document's arena, which
// lives as long as the tag holding the text; every copy or move of a text owns its units,
// so a text taken out of a tag stays valid after the document is gone.
class XmlText {
 public:
  XmlText() noexcept = default;
  // Implicit, as a text stands for its units: `tag.Text = {u"a", u"b"}`.
  XmlText(std::u16string_view text) { Assign(text); }
  XmlText(const char16_t* text) { Assign(text); }
  // Explicit, so that a choice between a string and a text is a string.
  explicit XmlText(const Common::String& text) { Assign(text); }
  XmlText(const XmlText& other) { Assign(other.view()); }
  XmlText(XmlText&& other) { TakeFrom(other); }
  ~XmlText() {
    if (capacity_ != 0) delete[] data_;
  }
  XmlText& operator=(const XmlText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  XmlText& operator=(XmlText&& other) {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  XmlText& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }
  XmlText& operator=(const char16_t* text) { return *this = std::u16string_view(text); }
  XmlText& operator=(const Common::String& text) { return *this = std::u16string_view(text); }

  std::u16string_view view() const noexcept { return {data_, size_}; }
  // Implicit, so that a text goes where a string or a view of one is taken.
  operator std::u16string_view() const noexcept { return view(); }
  operator Common::String() const { return Common::String(data_, size_); }
  Common::String str() const { return Common::String(data_, size_); }

  const char16_t* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t length() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const char16_t* begin() const noexcept { return data_; }
  const char16_t* end() const noexcept { return data_ + size_; }
  char16_t operator[](size_t i) const noexcept { return data_[i]; }
  char16_t front() const noexcept { return data_[0]; }
  char16_t back() const noexcept { return data_[size_ - 1]; }

  void clear() noexcept { size_ = 0; }
  void pop_back() noexcept { --size_; }
  // Drops the first `count` units.
  void erase_front(size_t count);
  XmlText& operator+=(std::u16string_view more);

  friend bool operator==(const XmlText& a, const XmlText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const XmlText& a, std::u16string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const XmlText& a, const char16_t* b) { return a.view() == std::u16string_view(b); }
  friend bool operator==(const XmlText& a, const Common::String& b) noexcept { return a.view() == b; }
  friend bool operator<(const XmlText& a, const XmlText& b) noexcept { return a.view() < b.view(); }

 private:
  friend class XmlDetail::TreeBuilder;
  // Makes this a text over units that outlive it; only the reader does so, over its arena.
  void Borrow(const char16_t* units, size_t size) {
    Free();
    data_ = const_cast<char16_t*>(units);
    size_ = Count(size);
  }
  void Assign(std::u16string_view text);
  // `size` as a stored count; throws std::length_error beyond 32 bits.
  static uint32_t Count(size_t size) {
    if (size > UINT32_MAX) throw std::length_error("XML text too long");
    return static_cast<uint32_t>(size);
  }
  // Owned units are taken over; borrowed ones are copied.
  void TakeFrom(XmlText& other);
  void Free() noexcept;

  char16_t* data_ = nullptr;
  uint32_t size_ = 0;
  // Units owned on the heap; 0 for a borrowed or empty text.
  uint32_t capacity_ = 0;
};

// Printed as UTF-8 in quotes.
std::ostream& operator<<(std::ostream& out, const XmlText& text);

namespace XmlDetail {
// Types whose bytes may move to another address without a move constructor.
template <typename T>
inline constexpr bool kMovesByBytes = std::is_trivially_copyable_v<T> || std::is_same_v<T, XmlText>;
}  // namespace XmlDetail

// A sequence of a tag: its children, its texts or its attributes, at most 2^32 - 1 items.
// Storage the reader made lies in the document's arena; any growth moves it to the heap.
template <typename T>
class XmlList {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  XmlList() noexcept = default;
  XmlList(std::initializer_list<T> items) { Append(items.begin(), items.end()); }
  template <typename U>
  explicit XmlList(const std::vector<U>& items) {
    Append(items.begin(), items.end());
  }
  XmlList(const XmlList& other) { Append(other.begin(), other.end()); }
  XmlList(XmlList&& other) { TakeFrom(other); }
  ~XmlList() { Release(); }
  XmlList& operator=(const XmlList& other) {
    if (this != &other) {
      XmlList copy(other);
      Swap(copy);
    }
    return *this;
  }
  XmlList& operator=(XmlList&& other) {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  XmlList& operator=(std::initializer_list<T> items) {
    XmlList copy(items);
    Swap(copy);
    return *this;
  }
  template <typename U>
  XmlList& operator=(const std::vector<U>& items) {
    XmlList copy(items);
    Swap(copy);
    return *this;
  }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  const T* cbegin() const noexcept { return data_; }
  const T* cend() const noexcept { return data_ + size_; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  T& operator[](size_t i) noexcept { return data_[i]; }
  const T& operator[](size_t i) const noexcept { return data_[i]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  void reserve(size_t wanted) {
    if (wanted > capacity_) Regrow(wanted);
  }
  template <typename U = T>
  void push_back(U&& item) {
    emplace_back(std::forward<U>(item));
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (size_ >= capacity_) {
      // The new item is made first: it may be made from an item of this list.
      T item(std::forward<Args>(args)...);
      Regrow(Grown());
      ::new (static_cast<void*>(data_ + size_)) T(std::move(item));
    } else {
      ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
    }
    return data_[size_++];
  }
  void pop_back() noexcept { data_[--size_].~T(); }
  // Inserts before `position`; returns the new item.
  T* insert(const T* position, T item) {
    const size_t index = static_cast<size_t>(position - data_);
    if (size_ >= capacity_) Regrow(Grown());
    if (index == size_) {
      ::new (static_cast<void*>(data_ + size_)) T(std::move(item));
    } else if constexpr (XmlDetail::kMovesByBytes<T>) {
      std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                   (size_ - index) * sizeof(T));
      ::new (static_cast<void*>(data_ + index)) T(std::move(item));
    } else {
      ::new (static_cast<void*>(data_ + size_)) T(std::move(data_[size_ - 1]));
      for (size_t i = size_ - 1; i > index; --i) data_[i] = std::move(data_[i - 1]);
      data_[index] = std::move(item);
    }
    ++size_;
    return data_ + index;
  }
  // Removes the item at `position`; returns what follows it.
  T* erase(const T* position) {
    const size_t index = static_cast<size_t>(position - data_);
    if constexpr (XmlDetail::kMovesByBytes<T>) {
      data_[index].~T();
      std::memmove(static_cast<void*>(data_ + index), static_cast<const void*>(data_ + index + 1),
                   (size_ - index - 1) * sizeof(T));
    } else {
      for (size_t i = index; i + 1 < size_; ++i) data_[i] = std::move(data_[i + 1]);
      data_[size_ - 1].~T();
    }
    --size_;
    return data_ + index;
  }
  void clear() noexcept {
    for (size_t i = 0; i < size_; ++i) data_[i].~T();
    size_ = 0;
  }
  void swap(XmlList& other) noexcept { Swap(other); }

  friend bool operator==(const XmlList& a, const XmlList& b) { return Equal(a, b.begin(), b.size()); }
  template <typename U>
  friend bool operator==(const XmlList& a, const std::vector<U>& b) {
    return Equal(a, b.data(), b.size());
  }

 private:
  friend class XmlDetail::TreeBuilder;
  // Makes this empty list without storage (a new tag's) a list over items placed at `items`
  // that outlive it (the arena's); it destroys them but frees nothing.
  void Borrow(T* items, size_t size) {
    data_ = items;
    size_ = Count(size);
  }
  static uint32_t Count(size_t size) {
    if (size > UINT32_MAX) throw std::length_error("XML list too long");
    return static_cast<uint32_t>(size);
  }
  template <typename U>
  static bool Equal(const XmlList& a, const U* b, size_t size) {
    if (a.size() != size) return false;
    for (size_t i = 0; i < size; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }
  template <typename It>
  void Append(It first, It last) {
    reserve(size_ + static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  size_t Grown() const noexcept { return size_ < 4 ? 4 : size_t{size_} * 2; }
  void Regrow(size_t wanted) {
    const uint32_t capacity = Count(wanted);
    T* grown = static_cast<T*>(::operator new(capacity * sizeof(T)));
    if constexpr (XmlDetail::kMovesByBytes<T>) {
      if (size_ != 0) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data_), size_ * sizeof(T));
    } else {
      size_t i = 0;
      try {
        for (; i < size_; ++i) ::new (static_cast<void*>(grown + i)) T(std::move(data_[i]));
      } catch (...) {
        while (i > 0) grown[--i].~T();
        ::operator delete(grown);
        throw;
      }
      for (size_t k = 0; k < size_; ++k) data_[k].~T();
    }
    if (capacity_ != 0) ::operator delete(data_);
    data_ = grown;
    capacity_ = capacity;
  }
  void TakeFrom(XmlList& other) {
    if (other.capacity_ == 0) {
      data_ = nullptr;
      size_ = capacity_ = 0;
      Append(other.begin(), other.end());
      other.clear();
      return;
    }
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  void Release() noexcept {
    clear();
    if (capacity_ != 0) ::operator delete(data_);
    data_ = nullptr;
    capacity_ = 0;
  }
  void Swap(XmlList& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data_ = nullptr;
  uint32_t size_ = 0;
  // Items owned on the heap; 0 for items in an arena (or none), which any growth moves out.
  uint32_t capacity_ = 0;
};

// The attributes of a tag: unique names ordered byte-wise (shorter first on a common
// prefix), each with its value, as an ordered map offers them.
class XmlAttributes {
 public:
  using key_type = std::string;
  using mapped_type = XmlText;
  using value_type = std::pair<std::string, XmlText>;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using size_type = size_t;

  XmlAttributes() noexcept = default;
  // Of equal names the first is kept.
  XmlAttributes(std::initializer_list<value_type> items) {
    for (const value_type& item : items) emplace(item.first, item.second);
  }

  size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  iterator begin() noexcept { return items_.begin(); }
  iterator end() noexcept { return items_.end(); }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }

  iterator find(std::string_view name) noexcept {
    iterator at = LowerBound(name);
    return at != end() && at->first == name ? at : end();
  }
  const_iterator find(std::string_view name) const noexcept { return const_cast<XmlAttributes*>(this)->find(name); }
  size_t count(std::string_view name) const noexcept { return find(name) == end() ? 0 : 1; }
  bool contains(std::string_view name) const noexcept { return find(name) != end(); }
  // Throws std::out_of_range when there is no such attribute.
  XmlText& at(std::string_view name);
  const XmlText& at(std::string_view name) const { return const_cast<XmlAttributes*>(this)->at(name); }
  // The value of `name`, made empty when there was none.
  XmlText& operator[](std::string_view name) { return try_emplace(name).first->second; }

  // Adds `name` with `value` unless it is there; the attribute and whether it was added.
  template <typename Value = XmlText>
  std::pair<iterator, bool> try_emplace(std::string_view name, Value&& value = Value()) {
    iterator at = LowerBound(name);
    if (at != end() && at->first == name) return {at, false};
    at = items_.insert(at, value_type(std::string(name), XmlText(std::forward<Value>(value))));
    return {at, true};
  }
  template <typename Name, typename Value>
  std::pair<iterator, bool> emplace(Name&& name, Value&& value) {
    return try_emplace(std::string_view(name), std::forward<Value>(value));
  }
  std::pair<iterator, bool> insert(const value_type& item) { return try_emplace(item.first, item.second); }
  iterator erase(const_iterator position) { return items_.erase(position); }
  size_t erase(std::string_view name) {
    const_iterator at = find(name);
    if (at == end()) return 0;
    items_.erase(at);
    return 1;
  }
  void clear() noexcept { items_.clear(); }

  friend bool operator==(const XmlAttributes& a, const XmlAttributes& b) { return a.items_ == b.items_; }

 private:
  friend class XmlDetail::TreeBuilder;
  iterator LowerBound(std::string_view name) noexcept;

  XmlList<value_type> items_;
};

// `Text` always holds one more text than `Children`: `Text`[i] is the character data before
// `Children`[i], the last text follows the last child. A tag owns its children. Not safe for
// concurrent use.
class XmlTag {
 public:
  // A tag named `name` without attributes or children, with one empty text and no parent.
  explicit XmlTag(std::string name);
  // Deletes every descendant (without recursion, so any depth is fine).
  ~XmlTag() {
    if (!Children.empty()) DeleteDescendants();
  }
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
  XmlAttributes Attributes;
  XmlList<XmlTag*> Children;
  XmlList<XmlText> Text;
  XmlTag* Parent = nullptr;

 private:
  friend class XmlDetail::TreeBuilder;
  // Deletes the children and theirs, childless one by one, and leaves no children.
  void DeleteDescendants();
  struct Bare {};
  struct ShortBare {};
  // A tag without texts, which the reader gives it.
  XmlTag(std::string_view name, Bare) : Name(name) {}
  // The same for a name of at most 15 bytes followed by enough readable bytes for 15: they
  // are copied as a block of a known size, without a call.
  XmlTag(std::string_view name, ShortBare) : Name(name.data(), 15) { Name.erase(name.size()); }
};

// The name of a tag that stands for a comment: its first text is the comment.
inline constexpr const char* kXmlCommentTagName = "!--";

namespace XmlDetail {

// The tags of one document read from a file, with their texts and lists, taken from large
// blocks. The blocks are given up together once the reader has let go (Release) and the last
// of the tags is deleted, so tags may be deleted one by one, on any thread, as tags from the
// heap are. A few megabytes of given-up blocks are kept for the next arenas.
class TagArena {
 public:
  TagArena() = default;
  TagArena(const TagArena&) = delete;
  TagArena& operator=(const TagArena&) = delete;

  // Room for a tag of `size` bytes, aligned as the heap aligns; the reader's thread only.
  // Each tag holds the arena.
  void* Allocate(size_t size) {
    size = (size + kTagPrefix - 1) / kTagPrefix * kTagPrefix;
    void* result = Take(size, kTagPrefix);
    // Only the reader's thread sees the arena while tags are taken, so no atomic step is needed.
    holds_.store(holds_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return result;
  }
  // Room for `size` bytes aligned to `alignment` (at most the heap's), held by no one; the
  // reader's thread only.
  void* Take(size_t size, size_t alignment) {
    const size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(free_)) & (alignment - 1);
    if (left_ < pad + size) return TakeNew(size);
    void* result = free_ + pad;
    free_ += pad + size;
    left_ -= pad + size;
    return result;
  }
  // Ends `count` holds: the reader's or tags'; the last release frees the arena.
  void Release(size_t count = 1);

  // Room for `kept` + `count` units where the reader writes one text at a time, apart from the
  // tags and lists; `room` receives how many units fit. The `kept` units at `kept_at` (room
  // this gave before, or nullptr) move along when a new block is needed. TakeUnits makes the
  // first `count` units of the room the arena's; the reader's thread only.
  char16_t* UnitRoom(const char16_t* kept_at, size_t kept, size_t count, size_t& room) {
    if (units_left_ / sizeof(char16_t) < kept + count) return NewUnitRoom(kept_at, kept, count, room);
    room = units_left_ / sizeof(char16_t);
    return reinterpret_cast<char16_t*>(units_free_);
  }
  // The same without a new block: nullptr (and `room` as it was) when one is needed.
  char16_t* UnitRoomInBlock(size_t kept, size_t count, size_t& room) {
    if (units_left_ / sizeof(char16_t) < kept + count) return nullptr;
    room = units_left_ / sizeof(char16_t);
    return reinterpret_cast<char16_t*>(units_free_);
  }
  void TakeUnits(size_t count) {
    units_free_ += count * sizeof(char16_t);
    units_left_ -= count * sizeof(char16_t);
  }

 private:
  ~TagArena();
  // Take from a new block.
  void* TakeNew(size_t size);
  // UnitRoom in a new block.
  char16_t* NewUnitRoom(const char16_t* kept_at, size_t kept, size_t count, size_t& room);
  // A block of at least `size` bytes, linked to the others.
  char* NewBlock(size_t size, size_t& payload);

  ArenaBlock* blocks_ = nullptr;
  char* free_ = nullptr;
  size_t left_ = 0;
  char* units_free_ = nullptr;
  size_t units_left_ = 0;
  size_t next_block_ = 0;
  // The reader's hold and one per tag.
  std::atomic<size_t> holds_{1};
};

// Puts together the tags, lists and texts of a tree in an arena, for the reader.
class TreeBuilder {
 public:
  // Names up to this size fit in a string without the heap.
  static constexpr size_t kShortName = 15;

  explicit TreeBuilder(TagArena& arena) : arena_(arena) {}

  // `name` is followed by at least 15 readable bytes (which a short name's copy reads).
  XmlTag* NewTag(std::string_view name) {
    if (name.size() <= kShortName) return new (arena_) XmlTag(name, XmlTag::ShortBare{});
    return new (arena_) XmlTag(name, XmlTag::Bare{});
  }
  // A copy of `units` in the arena, valid while a tag of the arena lives.
  std::u16string_view NewUnits(std::u16string_view units);
  // The lists of a tag made by NewTag, each set once, made in the arena from `count` items:
  // children, texts (each over units that the arena holds) and attributes (ordered here by
  // name; the names must be unique, and each is followed by at least 15 readable bytes).
  void SetChildren(XmlTag& tag, XmlTag* const* items, size_t count);
  void SetTexts(XmlTag& tag, const std::u16string_view* items, size_t count);
  // The same for the one text of a tag without children.
  void SetText(XmlTag& tag, std::u16string_view units) {
    XmlText* text = ::new (arena_.Take(sizeof(XmlText), alignof(XmlText))) XmlText();
    text->data_ = const_cast<char16_t*>(units.data());
    text->size_ = XmlText::Count(units.size());
    tag.Text.Borrow(text, 1);
  }
  // Inline, as the reader sets the attributes of each tag in its loop.
  [[gnu::always_inline]] void SetAttributes(XmlTag& tag, std::pair<std::string_view, std::u16string_view>* items,
                                            size_t count) {
    if (count == 0) return;
    // Attributes mostly come in order already.
    bool ordered = true;
    for (size_t i = 1; i < count && ordered; ++i) ordered = NameBefore(items[i - 1].first, items[i].first);
    if (!ordered) Sort(items, count);
    using Item = XmlAttributes::value_type;
    auto* list = static_cast<Item*>(arena_.Take(count * sizeof(Item), alignof(Item)));
    size_t made = 0;
    try {
      for (; made < count; ++made) {
        const std::string_view name = items[made].first;
        Item* item;
        if (name.size() <= kShortName) {
          // Copied as a block of a known size, without a call.
          item = ::new (static_cast<void*>(list + made))
              Item(std::piecewise_construct, std::forward_as_tuple(name.data(), kShortName), std::tuple<>());
          item->first.erase(name.size());
        } else {
          item = ::new (static_cast<void*>(list + made))
              Item(std::piecewise_construct, std::forward_as_tuple(name), std::tuple<>());
        }
        // The value is new and empty: it takes the units as they are.
        item->second.data_ = const_cast<char16_t*>(items[made].second.data());
        item->second.size_ = XmlText::Count(items[made].second.size());
      }
    } catch (...) {
      while (made > 0) list[--made].~Item();
      throw;
    }
    tag.Attributes.items_.Borrow(list, count);
  }

 private:
  // Byte-wise order of two short names, without a library call.
  static bool NameBefore(std::string_view a, std::string_view b) noexcept {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
  }
  static void Sort(std::pair<std::string_view, std::u16string_view>* items, size_t count);

  TagArena& arena_;
};

}  // namespace XmlDetail

inline void* XmlTag::operator new(size_t size, XmlDetail::TagArena& arena) {
  char* raw = static_cast<char*>(arena.Allocate(XmlDetail::kTagPrefix + size));
  *reinterpret_cast<XmlDetail::TagArena**>(raw) = &arena;
  return raw + XmlDetail::kTagPrefix;
}

