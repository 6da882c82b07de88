// The serializer interface that takes a whole list at once, and the iterator it walks.
//
//   if (void* found = serializer.DynamicCast("PN13Serialization24ContainerAwareSerializerE")) {
//     Serialization::ValueIterator elements(list.begin(), list.end());
//     static_cast<Serialization::ContainerAwareSerializer*>(found)->WriteVector(key, elements);
//   }
#pragma once
#include <string>
#include <type_traits>
#include <utility>

#include "enterprise/common/strings/utf8.h"

#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Serialization {

// The key name of every element of a list.
inline constexpr char kItemKeyName[] = "item";

// Walks one list for a container-aware serializer; used by one thread, while the list is
// unchanged.
class ContainerIterator {
 public:
  ContainerIterator() = default;
  ContainerIterator(const ContainerIterator&) = delete;
  ContainerIterator& operator=(const ContainerIterator&) = delete;
  virtual ~ContainerIterator() = default;

  // True while the iterator stands on an element.
  virtual bool HasCurrent() const = 0;
  // One element on.
  virtual void Next() = 0;
  // Writes the current element under the key "item"; the serializer's errors pass through.
  virtual void WriteCurrent(Serializer& serializer) = 0;
};

// The type name under which a serializer offers ContainerAwareSerializer through DynamicCast.
inline constexpr char kContainerAwareSerializerType[] = "PN13Serialization24ContainerAwareSerializerE";

// Offered through DynamicCast by a serializer that writes containers whole. The slots keep
// this order: vector, list, the unused one, map.
class ContainerAwareSerializer {
 public:
  virtual ~ContainerAwareSerializer() = default;
  // Writes the list that `elements` walks as the vector named by `key`.
  virtual void WriteVector(const Key& key, ContainerIterator& elements) = 0;
  // The same for a list.
  virtual void WriteList(const Key& key, ContainerIterator& elements) = 0;
  // Kept for the slot order; writers never call it and it writes nothing.
  virtual void Unused(const Key&, ContainerIterator&) {}
  // Writes the map that `entries` walks: one value per entry, named after the entry's key.
  virtual void WriteMap(const Key& key, ContainerIterator& entries) = 0;
};

// The container-aware interface of `serializer`, or null.
inline ContainerAwareSerializer* FindContainerAware(Serializer& serializer) {
  return static_cast<ContainerAwareSerializer*>(serializer.DynamicCast(kContainerAwareSerializerType));
}

// How one element of type T is written under a key; specialised per element type.
template <typename T, typename Enable = void>
struct ItemWriter;

// A text element is a UTF-16 string value.
template <>
struct ItemWriter<std::u16string> {
  static void Write(Serializer& serializer, const Key& key, const std::u16string& value) {
    serializer.Write(key, value);
  }
};

// The range [current, end) of a list, borrowed: the list must outlive the iterator.
template <typename Iterator>
class ValueIterator final : public ContainerIterator {
 public:
  ValueIterator(Iterator current, Iterator end) : current_(current), end_(end) {}

  bool HasCurrent() const override { return current_ != end_; }
  void Next() override { ++current_; }
  void WriteCurrent(Serializer& serializer) override {
    using Element = std::remove_cvref_t<decltype(*current_)>;
    ItemWriter<Element>::Write(serializer, Key(kItemKeyName, false), *current_);
  }

 private:
  Iterator current_;
  Iterator end_;
};

// The entries [current, end) of a sorted map keyed by text, borrowed: each entry's value is
// written under a key named after the entry's key (UTF-16 keys as UTF-8), flag word 0 and no
// meta-information.
template <typename Iterator>
class MapIterator final : public ContainerIterator {
 public:
  MapIterator(Iterator current, Iterator end) : current_(current), end_(end) {}

  bool HasCurrent() const override { return current_ != end_; }
  void Next() override { ++current_; }
  void WriteCurrent(Serializer& serializer) override {
    using Mapped = std::remove_cvref_t<decltype(current_->second)>;
    ItemWriter<Mapped>::Write(serializer, Key(KeyName(current_->first).c_str(), false), current_->second);
  }

 private:
  static std::string KeyName(const std::string& key) { return key; }
  static std::string KeyName(const std::u16string& key) { return ::ConvertToUtf8(key); }

  Iterator current_;
  Iterator end_;
};

}  // namespace Serialization
