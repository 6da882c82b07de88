// The key of one item of the item tree: its local ID, its item type and a key tag of extra
// (GUID, value) components.
//
//   Vesk::Qeb::ItemKey key(u"C:", "disk");
//   key.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(volume_guid, "7"));
//
// The key tag is the entries' texts "#" GUID "{" escaped value "}", sorted by GUID text and
// unique by it; in a value, every byte from its first "#", "{" or "}" on is written twice. A
// key is a plain value: it may be read from several threads, changed by one.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"

namespace Vesk::Qeb {

class ItemKeyTagEntry {
 public:
  ItemKeyTagEntry(const Common::Guid& guid, std::string value) : guid_(guid), value_(std::move(value)) {}
  Common::Guid GetGuid() const { return guid_; }
  const std::string& GetValue() const { return value_; }

 private:
  Common::Guid guid_;
  std::string value_;
};

// Receives the entries of a key tag; returning true stops the enumeration.
class ItemKeyTagConsumer {
 public:
  ItemKeyTagConsumer() = default;
  ItemKeyTagConsumer(const ItemKeyTagConsumer&) = delete;
  ItemKeyTagConsumer& operator=(const ItemKeyTagConsumer&) = delete;
  virtual ~ItemKeyTagConsumer() = default;
  virtual bool Consume(const ItemKeyTagEntry& entry) = 0;
};

class ItemKey {
 public:
  ItemKey() = default;
  ItemKey(Common::String local_id, std::string item_type)
      : local_id_(std::move(local_id)), item_type_(std::move(item_type)) {}

  Common::String GetLocalID() const { return local_id_; }
  const std::string& GetItemType() const { return item_type_; }
  // The key tag text, for comparison and tests; it changes only through AddKeyTagEntry.
  const std::string& GetKeyTag() const { return key_tag_; }

  // Adds the entry in GUID-text order; false, and no change, when its GUID is present.
  bool AddKeyTagEntry(const ItemKeyTagEntry& entry);
  // The same as AddKeyTagEntry of each entry in turn (a GUID already present, or met before in
  // `entries`, is refused), in one pass: O(n log n) in the entries and the tag. Returns how many
  // were added.
  size_t AddKeyTagEntries(const std::vector<ItemKeyTagEntry>& entries);
  // Hands the entries to `consumer` in key-tag order until it returns true; its exceptions
  // pass through. A GUID text that does not parse gives the zero GUID.
  void EnumerateKeyTag(ItemKeyTagConsumer& consumer) const;

  // Item type, then local ID (16-bit units), then key tag, each compared as unsigned units.
  friend bool operator==(const ItemKey& a, const ItemKey& b) {
    return a.item_type_ == b.item_type_ && a.local_id_ == b.local_id_ && a.key_tag_ == b.key_tag_;
  }
  friend bool operator<(const ItemKey& a, const ItemKey& b);

 private:
  Common::String local_id_;
  std::string item_type_;
  std::string key_tag_;
};

}  // namespace Vesk::Qeb
