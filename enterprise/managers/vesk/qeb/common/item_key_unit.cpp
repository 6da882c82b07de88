// The unit form of an item key.
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"

#include <set>
#include <string>
#include <utility>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/array_visitor.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/composite_visitor.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/class_names.h"

namespace Vesk::Qeb {
namespace {

const Lyx::StaticName kItemType("ItemType");
const Lyx::StaticName kLocalId("LocalID");
const Lyx::StaticName kPrimaryKey("PrimaryKey");
const Lyx::StaticName kIs("Is");
const Lyx::StaticName kBrowsingSession("BrowsingSession");

Common::String Utf16(const std::string& text) {
  Common::String out;
  Common::Utf8ToUtf16(out, text.data(), text.size());
  return out;
}

// The string value of `unit`, read straight from an in-memory one; another kind throws the
// type mismatch.
const Common::String& StringOf(const Lyx::View::Unit& unit) {
  if (const auto* held = Lyx::Object<Lyx::ComplexValueHolder<Common::String>>::From(unit)) return held->GetValue().Get();
  return *Lyx::Util::GetValue<Common::String>(unit);
}

// Names copied from one literal share its text and are equal without a look at it.
bool SameName(const Lyx::StaticName& a, const Lyx::StaticName& b) { return a.GetText() == b.GetText() || a == b; }

// Writes each entry as a string property named by its GUID text.
class ContextSerializer final : public ItemKeyTagConsumer {
 public:
  ContextSerializer(Lyx::Construction::Unit& composite, const Lyx::Construction::UnitFactory& factory)
      : composite_(composite), factory_(factory) {}
  bool Consume(const ItemKeyTagEntry& entry) override {
    Lyx::Util::AddProperty(composite_, Lyx::StaticName::Owning(entry.GetGuid().ToString()),
                           factory_.CreateString(Utf16(entry.GetValue())), factory_);
    return false;
  }

 private:
  Lyx::Construction::Unit& composite_;
  const Lyx::Construction::UnitFactory& factory_;
};

// Adds every property but "ItemType" and "LocalID" to the key as an entry; of one GUID the
// first property in the composite's order wins.
class ContextDeserializer final : public Lyx::View::CompositeVisitor, public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  explicit ContextDeserializer(ItemKey& key) : key_(key) {}
  using Lyx::View::CompositeVisitor::Visit;
  void Visit(const Lyx::View::CompositeValue& composite) override {
    composite.ForEach(*this);
    AddEntries();
  }
  // All at once: a composite of many entries costs n log n, not n squared.
  void AddEntries() {
    if (!entries_.empty()) key_.AddKeyTagEntries(entries_);
  }
  bool Process(const Lyx::View::Property& property) override {
    const Lyx::StaticName& name = property.GetName();
    if (name == kItemType || name == kLocalId) return false;
    std::string value = ConvertToUtf8(StringOf(property.GetValue()));
    Common::Guid guid;
    Common::ParseGuidOrZero(guid, name.GetText());
    entries_.emplace_back(guid, std::move(value));
    return false;
  }

 private:
  ItemKey& key_;
  std::vector<ItemKeyTagEntry> entries_;
};

// Reads the elements of an array into a list, each value once, the first occurrence in its
// place; a unit of another kind throws the type mismatch (array expected).
template <typename T>
class ListInitializerBase : public Lyx::View::ArrayVisitor, public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  using Lyx::View::ArrayVisitor::Visit;
  void Visit(const Lyx::View::ArrayValue& array) override {
    list.reserve(static_cast<size_t>(array.Size()));
    array.ForEach(*this);
  }
  bool Process(const Lyx::View::Unit& element) override {
    T value = Read(element);
    if (Seen(value)) return false;
    list.push_back(std::move(value));
    return false;
  }
  std::vector<T> list;

 protected:
  virtual T Read(const Lyx::View::Unit& element) const = 0;

 private:
  // Short lists are searched; from kSearchedAtMost values on, a set stands for the search of
  // the list: the same answer in log n. Records `value` as seen when it was not.
  bool Seen(const T& value) {
    if (list.size() < kSearchedAtMost) {
      for (const T& held : list) {
        if (!(held < value) && !(value < held)) return true;
      }
      return false;
    }
    if (seen_.empty()) seen_.insert(list.begin(), list.end());
    return !seen_.insert(value).second;
  }

  static constexpr size_t kSearchedAtMost = 16;
  std::set<T> seen_;
};

class ItemKeyListInitializer final : public ListInitializerBase<ItemKey> {
 protected:
  ItemKey Read(const Lyx::View::Unit& element) const override { return Unit2ItemKey(element); }
};

class ItemTypeIDListInitializer final : public ListInitializerBase<std::string> {
 protected:
  std::string Read(const Lyx::View::Unit& element) const override { return ConvertToUtf8(StringOf(element)); }
};

}  // namespace

std::unique_ptr<Lyx::Construction::Unit> ItemKeys2Unit(const std::vector<ItemKey>& keys,
                                                       const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> array = factory.CreateArray();
  Lyx::Construction::ArrayValue& elements = Lyx::GetArrayValue(*array);
  for (const ItemKey& key : keys) elements.PushBack(ItemKey2Unit(key, factory));
  return array;
}

std::vector<ItemKey> Unit2ItemKeys(const Lyx::View::Unit& unit) {
  ItemKeyListInitializer initializer;
  if (const auto* held = Lyx::Object<Lyx::ArrayValueHolder>::From(unit)) {
    // An in-memory array's elements, read directly.
    const Lyx::ArrayValueHolder::ElementList& elements = held->GetValue().Elements();
    initializer.list.reserve(elements.size());
    for (const auto& element : elements) initializer.Process(*element);
  } else {
    unit.Accept(initializer);
  }
  return std::move(initializer.list);
}

std::vector<std::string> Unit2ItemTypeIDs(const Lyx::View::Unit& unit) {
  ItemTypeIDListInitializer initializer;
  unit.Accept(initializer);
  return std::move(initializer.list);
}

void AddBrowsingSession(Lyx::Construction::Unit& context, const Common::Guid& session,
                        const Lyx::Construction::UnitFactory& factory) {
  Lyx::Util::AddProperty(context, kBrowsingSession, factory.CreateGuid(session), factory);
}

std::shared_ptr<Lyx::Construction::Unit> MakeTypePattern(const Lyx::Construction::UnitFactory& factory,
                                                         const Common::String& class_name) {
  std::shared_ptr<Lyx::Construction::Unit> pattern = factory.CreateComposite();
  Lyx::Util::AddTrait(*pattern, kIs, factory.CreateString(class_name), factory);
  return pattern;
}

std::shared_ptr<Lyx::Construction::Unit> MakeItemTypePattern(const Lyx::Construction::UnitFactory& factory) {
  return MakeTypePattern(factory, kItemTypeClass);
}

std::unique_ptr<Lyx::Construction::Unit> ItemKey2Unit(const ItemKey& key, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateComposite();
  Lyx::Util::AddProperty(*unit, kItemType, factory.CreateString(Utf16(key.GetItemType())), factory);
  Lyx::Util::AddProperty(*unit, kLocalId, factory.CreateString(key.GetLocalID()), factory);
  Lyx::Util::AddTrait(*unit, kPrimaryKey, factory.CreateNil(), factory);
  Lyx::Util::AddTrait(*unit, kIs, factory.CreateString(kItemKeyClass), factory);
  ContextSerializer entries(*unit, factory);
  key.EnumerateKeyTag(entries);
  return unit;
}

namespace {

// The parts of a key's composite found in one walk: "ItemType", "LocalID" and, in the
// composite's order, every other property.
class KeyParts final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  // Reads an in-memory composite's properties directly, any other through its walk; false
  // when the unit is no composite.
  bool Collect(const Lyx::View::Unit& unit) {
    if (const auto* held = Lyx::Object<Lyx::CompositeValueHolder>::From(unit)) {
      for (const auto& property : held->GetValue().Properties()) Take(*property);
      return true;
    }
    const Lyx::View::CompositeValue* composite = Lyx::Detail::AsComposite(unit);
    if (composite == nullptr) return false;
    composite->ForEach(*this);
    return true;
  }
  bool Process(const Lyx::View::Property& property) override {
    Take(property);
    return false;
  }
  const Lyx::View::Unit* item_type = nullptr;
  const Lyx::View::Unit* local_id = nullptr;
  std::vector<const Lyx::View::Property*> others;

 private:
  void Take(const Lyx::View::Property& property) {
    const Lyx::StaticName& name = property.GetName();
    if (SameName(name, kItemType)) {
      item_type = &property.GetValue();
    } else if (SameName(name, kLocalId)) {
      local_id = &property.GetValue();
    } else {
      others.push_back(&property);
    }
  }
};

}  // namespace

ItemKey Unit2ItemKey(const Lyx::View::Unit& unit) {
  // One walk over the composite; a unit that lacks a part takes the searches below, which fail
  // with their own errors.
  if (KeyParts parts; parts.Collect(unit)) {
    if (parts.item_type != nullptr && parts.local_id != nullptr) {
      ItemKey key(StringOf(*parts.local_id), ConvertToUtf8(StringOf(*parts.item_type)));
      if (parts.others.empty()) return key;
      ContextDeserializer entries(key);
      for (const Lyx::View::Property* property : parts.others) entries.Process(*property);
      entries.AddEntries();
      return key;
    }
  }
  const Lyx::View::Property& item_type = Lyx::Util::GetProperty(unit, kItemType);
  const Lyx::View::Property& local_id = Lyx::Util::GetProperty(unit, kLocalId);
  ItemKey key(StringOf(local_id.GetValue()), ConvertToUtf8(StringOf(item_type.GetValue())));
  ContextDeserializer entries(key);
  unit.Accept(entries);
  return key;
}

}  // namespace Vesk::Qeb
