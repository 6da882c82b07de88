// Items of the item tree and their unit form: "ID" (the key's unit), "DisplayedName",
// "PathElement", "Parents" (an array of key units), "Attributes" (any unit, only when the item
// has some), "FullPath" and the trait "Is" = "Vesk::Qeb::Item".
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Qeb {

inline constexpr uint32_t kErrorItemUnitUnreadable = 0x14B000B;

// Immutable once made; may be shared between threads.
class Item {
 public:
  Item() = default;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  virtual ~Item() = default;

  virtual ItemKey GetKey() const = 0;
  virtual Common::String GetPathElement() const = 0;
  virtual Common::String GetDisplayedName() const = 0;
  // Null when the item has no attributes.
  virtual std::shared_ptr<const Lyx::View::Unit> GetAttributes() const = 0;
  virtual std::vector<ItemKey> GetParents() const = 0;
  // A copy that shares the attributes unit.
  virtual std::unique_ptr<Item> Clone() const = 0;
};

class ReadOnlyItem final : public Item {
 public:
  ReadOnlyItem(ItemKey key, Common::String path_element, std::vector<ItemKey> parents, Common::String displayed_name,
               std::shared_ptr<const Lyx::View::Unit> attributes)
      : path_element_(std::move(path_element)),
        parents_(std::move(parents)),
        key_(std::move(key)),
        displayed_name_(std::move(displayed_name)),
        attributes_(std::move(attributes)) {}

  ItemKey GetKey() const override { return key_; }
  Common::String GetPathElement() const override { return path_element_; }
  Common::String GetDisplayedName() const override { return displayed_name_; }
  std::shared_ptr<const Lyx::View::Unit> GetAttributes() const override { return attributes_; }
  std::vector<ItemKey> GetParents() const override { return parents_; }
  std::unique_ptr<Item> Clone() const override {
    return std::make_unique<ReadOnlyItem>(key_, path_element_, parents_, displayed_name_, attributes_);
  }

 private:
  Common::String path_element_;
  std::vector<ItemKey> parents_;
  ItemKey key_;
  Common::String displayed_name_;
  std::shared_ptr<const Lyx::View::Unit> attributes_;
};

// A new composite made by `factory`; "FullPath" is the path element, after `base_path` and
// one "/" when `base_path` is not empty. Factory errors pass through.
std::unique_ptr<Lyx::Construction::Unit> Item2Unit(const Item& item, const Common::String& base_path,
                                                   const Lyx::Construction::UnitFactory& factory);

// The item of a unit of that form, its attributes copied with `factory`; "FullPath" is not
// read. Any Common::Error of the reading becomes the reason of a thrown 0x14B000B.
std::unique_ptr<Item> Unit2Item(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Qeb
