// The object-model serializer.
#include "enterprise/common/lyx/serialize/lyx_serializer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/serialize/message_formatting.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Serialization {
namespace {

using ::Serialization::Key;
using ::Serialization::MetaInfo;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5a3c1e0f7d9b2400ull;

[[noreturn]] void ThrowSerializerError(uint32_t text_key, std::string_view argument0, std::string_view argument1,
                                       const char* function, uint32_t line) {
  const Common::String text =
      Detail::FormatMessageWithTwoNarrowArguments(Common::LookupLocalizedText(text_key), argument0, argument1);
  throw ::Lyx::Detail::MakeObjectModelError(kErrorSerialization, text.c_str(),
                                            COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A trait or member name that went through UTF-16 and back: malformed UTF-8 is replaced.
StaticName RoundTripName(const char* text) {
  const std::string_view view(text == nullptr ? "" : text);
  if (IsAscii(view)) return StaticName::Owning(view);
  Common::String wide;
  Common::Utf8ToUtf16(wide, view.data(), view.size());
  std::string narrow;
  Common::Utf16ToUtf8(narrow, wide.data(), wide.size());
  return StaticName::Owning(narrow);
}

// The text up to its first NUL as UTF-16 into `wide`; ASCII, the most of names and texts, is
// copied in one go.
void WidenInto(Common::String& wide, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (!IsAscii(text)) {
    Common::Utf8ToUtf16(wide, text.data(), text.size());
    return;
  }
  wide.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

Common::String Widen(std::string_view text) {
  Common::String wide;
  WidenInto(wide, text);
  return wide;
}

// Widen for the short texts of trait values (type names, key names), in the thread's buffer:
// valid until the next call on the thread. The buffer keeps its capacity, so a text copied into
// a unit right away costs no allocation of its own.
const Common::String& WidenName(std::string_view text) {
  thread_local Common::String wide;
  WidenInto(wide, text);
  return wide;
}

// Whether `factory` makes in-memory units: the traits and properties made here are then made
// directly, a trait's value in the trait's own block.
bool IsInMemory(const Construction::UnitFactory& factory) {
  return typeid(factory) == typeid(Construction::InMemoryUnitFactory);
}

using ::Lyx::Detail::UnitArena;
using ::Lyx::Detail::UnitArenaScope;

// A tree is made in an arena from this many units on: its chunks are then mostly filled, while
// many small trees kept apart would each hold a chunk.
constexpr size_t kArenaFromUnits = 128;

// The arena of `tree` when `unit` is one of its units, else null: outside units get nothing
// of it, so that they never hold a block that goes with the arena.
[[gnu::always_inline]] inline UnitArena* ArenaOf(const Detail::TreeArena& tree, const View::Unit& unit) {
  if (tree.arena == nullptr || unit.ArenaBits() == 0) return nullptr;
  // Without units of other arenas taken in, every unit of an arena is of this one.
  if (!tree.foreign) return tree.arena;
  return ::Lyx::Detail::InUnitArena(&unit, tree.arena) ? tree.arena : nullptr;
}

// The arena for a unit about to be made for `tree`, once the tree has enough units.
UnitArena* ArenaForNew(Detail::TreeArena& tree) {
  if (tree.arena == nullptr && tree.enabled && ++tree.units >= kArenaFromUnits) {
    tree.arena = ::Lyx::Detail::NewUnitArena();
  }
  return tree.arena;
}

// Has the one-step release of `arena` run `destroy(object)`; when that cannot be recorded, the
// tree is destroyed as any other instead.
void AddCleanup(UnitArena* arena, void* object, void (*destroy)(void*)) noexcept {
  try {
    ::Lyx::Detail::AddArenaCleanup(arena, object, destroy);
  } catch (...) {
    ::Lyx::Detail::MarkUnitArenaChanged(arena);
  }
}

template <typename T>
void AddDestructor(UnitArena* arena, T& object) noexcept {
  AddCleanup(arena, &object, [](void* cleaned) { static_cast<T*>(cleaned)->~T(); });
}

// An outside unit or property that a holder of the arena's tree takes over: the one-step release
// deletes it.
template <typename T>
void HoldOutside(UnitArena* arena, T* object) noexcept {
  AddCleanup(arena, object, [](void* held) { delete static_cast<T*>(held); });
}

// Whether the text of a name lies inside the name itself (a short text that it owns).
bool FitsInside(const StaticName& name) {
  const auto text = reinterpret_cast<uintptr_t>(name.GetText());
  const auto begin = reinterpret_cast<uintptr_t>(&name);
  return text >= begin && text < begin + sizeof(StaticName);
}

// A name of the arena's tree whose copied text lies outside it.
void AdoptName(UnitArena* arena, const StaticName& name) noexcept {
  if (!name.OwnsText() || FitsInside(name)) return;
  AddDestructor(arena, const_cast<StaticName&>(name));
}

// Joins a unit made in `arena` to it and registers what its value holds outside it.
template <typename H>
void Adopt(UnitArena* arena, Object<H>& unit) noexcept {
  ::Lyx::Detail::UnitArenaAccess::Join(unit);
  H& value = unit.ValueForBuilding();
  if constexpr (std::is_same_v<H, ComplexValueHolder<Common::String>>) {
    if (value.Get().capacity() > Common::String().capacity()) AddDestructor(arena, value);
  } else if constexpr (std::is_same_v<H, ComplexValueHolder<ByteArray>>) {
    if (value.Get().capacity() != 0) AddDestructor(arena, value);
  } else if constexpr (std::is_same_v<H, ComplexValueHolder<Common::Error>>) {
    AddDestructor(arena, value);
  }
}

void AdoptUnit(UnitArena* arena, Construction::Unit& unit) noexcept {
  ::Lyx::Detail::WithObject(unit, [arena](const auto& object) {
    Adopt(arena, const_cast<std::remove_cvref_t<decltype(object)>&>(object));
  });
}

// A new unit of `tree` that the factory's `make()` makes: in the tree's arena once it has one.
template <typename Make>
std::unique_ptr<Construction::Unit> MakeTreeUnit(Detail::TreeArena& tree, Make make) {
  UnitArena* arena = ArenaForNew(tree);
  std::unique_ptr<Construction::Unit> unit;
  {
    const UnitArenaScope scope(arena);
    unit = make();
  }
  if (arena != nullptr) AdoptUnit(arena, *unit);
  return unit;
}

// Adds the trait `name` whose value is an Object<H> made from `args`, or the factory's unit
// `make()` for other factories. `arena` is that of `unit`, and the caller's scope is it.
template <typename H, typename Make, typename... A>
void AddMadeTraitIn(Construction::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory,
                    UnitArena* arena, Make make, A&&... args) {
  if (!IsInMemory(factory)) {
    Util::AddTrait(unit, name, make(), factory);
    return;
  }
  std::unique_ptr<TraitHolder> trait = TraitHolder::With<H>(name, std::forward<A>(args)...);
  if (arena != nullptr) {
    Adopt(arena, static_cast<Object<H>&>(trait->MutableValue()));
    AdoptName(arena, trait->Name());
  }
  unit.GetTraits().Add(std::move(trait));
}

template <typename H, typename Make, typename... A>
void AddMadeTrait(Construction::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory,
                  Detail::TreeArena& tree, Make make, A&&... args) {
  UnitArena* arena = IsInMemory(factory) ? ArenaOf(tree, unit) : nullptr;
  const UnitArenaScope scope(arena);
  AddMadeTraitIn<H>(unit, name, factory, arena, make, std::forward<A>(args)...);
}

// Adds the trait `name` with the unit `value`. A unit of the arena's tree that would go into an
// outside unit goes as a copy; an outside unit that goes into the tree is held for its release.
void AttachTrait(Construction::Unit& unit, const StaticName& name, std::unique_ptr<Construction::Unit> value,
                 const Construction::UnitFactory& factory, Detail::TreeArena& tree) {
  UnitArena* arena = ArenaOf(tree, unit);
  if (arena == nullptr) {
    if (value != nullptr && ArenaOf(tree, *value) != nullptr) value = Util::Copy(*value, factory);
    Util::AddTrait(unit, name, std::move(value), factory);
    return;
  }
  Construction::Unit* outside = value != nullptr && ArenaOf(tree, *value) == nullptr ? value.get() : nullptr;
  {
    const UnitArenaScope scope(arena);
    std::unique_ptr<TraitHolder> trait = std::make_unique<TraitHolder>(name, std::move(value));
    AdoptName(arena, trait->Name());
    unit.GetTraits().Add(std::move(trait));
  }
  if (outside != nullptr) HoldOutside(arena, outside);
}

void AddTextTrait(Construction::Unit& unit, const StaticName& name, const Common::String& text,
                  const Construction::UnitFactory& factory, Detail::TreeArena& tree) {
  AddMadeTrait<ComplexValueHolder<Common::String>>(
      unit, name, factory, tree, [&] { return factory.CreateString(text); }, text);
}

void AddNilTrait(Construction::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory,
                 Detail::TreeArena& tree) {
  AddMadeTrait<NilValueHolder>(unit, name, factory, tree, [&] { return factory.CreateNil(); });
}

// One trait of a meta-information list, its name and text converted.
struct PreparedTrait {
  StaticName name;
  Common::String text;
  bool nil = false;
};

// A list with its traits converted; the list is held, so that its address is not reused while
// it is here.
struct PreparedList {
  MetaInfo list;
  std::vector<PreparedTrait> traits;
};

// The traits of `info` converted, from the lists this thread met last; null for a list with a
// trait of another kind.
const std::vector<PreparedTrait>* Prepare(const MetaInfo& info) {
  // A record's tree meets a few dozen lists.
  constexpr size_t kSlots = 256;
  thread_local std::vector<PreparedList> lists(kSlots);
  const uint64_t address = reinterpret_cast<uintptr_t>(info.get());
  PreparedList& slot = lists[(address * 0x9e3779b97f4a7c15ull >> 32) % kSlots];
  if (slot.list == info) return &slot.traits;
  std::vector<PreparedTrait> traits;
  traits.reserve(info->size());
  for (const ::Serialization::MetaInfoTrait& entry : *info) {
    const std::string_view kind(entry.ValueKind == nullptr ? "" : entry.ValueKind);
    if (kind == ::Serialization::kStringValue) {
      traits.push_back({RoundTripName(entry.Name), Widen(entry.Value == nullptr ? "" : entry.Value), false});
    } else if (kind == ::Serialization::kNilValue) {
      traits.push_back({RoundTripName(entry.Name), Common::String(), true});
    } else {
      return nullptr;
    }
  }
  slot.traits = std::move(traits);
  slot.list = info;
  return &slot.traits;
}

// `arena` is that of `unit`.
void AddMetaTraits(Construction::Unit& unit, const MetaInfo& info, const Construction::UnitFactory& factory,
                   Detail::TreeArena& tree, UnitArena* arena) {
  if (info == nullptr) return;
  if (const std::vector<PreparedTrait>* prepared = Prepare(info)) {
    if (prepared->empty()) return;
    const UnitArenaScope scope(arena);
    for (const PreparedTrait& trait : *prepared) {
      if (trait.nil) {
        AddMadeTraitIn<NilValueHolder>(unit, trait.name, factory, arena, [&] { return factory.CreateNil(); });
      } else {
        AddMadeTraitIn<ComplexValueHolder<Common::String>>(
            unit, trait.name, factory, arena, [&] { return factory.CreateString(trait.text); }, trait.text);
      }
    }
    return;
  }
  // Another kind of trait is reported by outside code: out of the arena's scope.
  for (const ::Serialization::MetaInfoTrait& entry : *info) {
    const std::string_view kind(entry.ValueKind == nullptr ? "" : entry.ValueKind);
    std::unique_ptr<Construction::Unit> value;
    if (kind == ::Serialization::kStringValue) {
      value = factory.CreateString(WidenName(entry.Value == nullptr ? "" : entry.Value));
    } else if (kind == ::Serialization::kNilValue) {
      value = factory.CreateNil();
    } else {
      Common::SafeAssert("false && \"Unknown trait value type!\"", __FILE__, 151);
      continue;
    }
    AttachTrait(unit, RoundTripName(entry.Name), std::move(value), factory, tree);
  }
}

void AddStringTrait(Construction::Unit& unit, const StaticName& name, std::string_view text,
                    const Construction::UnitFactory& factory, Detail::TreeArena& tree) {
  AddTextTrait(unit, name, WidenName(text), factory, tree);
}

// The construction array of an array unit, or null.
class ArrayCaster final : public Construction::NullVisitor {
 public:
  using Construction::NullVisitor::Visit;
  void Visit(Construction::ArrayValue& value) override { found = &value; }
  Construction::ArrayValue* found = nullptr;
};

}  // namespace

namespace Detail {

TreeArena::~TreeArena() { ::Lyx::Detail::DeleteUnitArena(arena); }

namespace {

void AddTraitsOfKey(Construction::Unit& unit, const Key& key, const Construction::UnitFactory& factory,
                    TreeArena& tree) {
  if (key.Flags == 0 && key.TypeInfo == nullptr && key.FieldInfo == nullptr) return;
  UnitArena* arena = IsInMemory(factory) ? ArenaOf(tree, unit) : nullptr;
  if (key.Flags != 0) {
    const unsigned long long flags = key.Flags;
    const UnitArenaScope scope(arena);
    AddMadeTraitIn<ScalarValueHolder<unsigned long long>>(
        unit, Names::kVersionTrait, factory, arena, [&] { return factory.CreateQWord(flags); }, flags);
  }
  AddMetaTraits(unit, key.TypeInfo, factory, tree, arena);
  AddMetaTraits(unit, key.FieldInfo, factory, tree, arena);
}

}  // namespace

void AddKeyTraits(Construction::Unit& unit, const Key& key, const Construction::UnitFactory& factory) {
  TreeArena none;
  AddTraitsOfKey(unit, key, factory, none);
}

// One open object whose kind is known. It turns what is written into it into one unit and
// hands that unit to its parent when the object closes.
class ProcessingNode {
 public:
  ProcessingNode(ProcessingNode* parent, Key key, const Construction::UnitFactory& factory, TreeArena& tree)
      : parent_(parent), key_(std::move(key)), factory_(&factory), tree_(&tree) {}
  virtual ~ProcessingNode() = default;
  ProcessingNode(const ProcessingNode&) = delete;
  ProcessingNode& operator=(const ProcessingNode&) = delete;

  std::unique_ptr<Construction::Unit> TakeUnit() { return std::move(unit_); }
  // The kind, by which a node that Finalize left as good as new is kept for the next object.
  virtual NodeKind Kind() const = 0;
  // The node of another object with the same kind, after Finalize succeeded.
  void Reopen(ProcessingNode* parent, Key&& key) {
    parent_ = parent;
    key_ = std::move(key);
    unit_.reset();
  }
  void Reopen(ProcessingNode* parent, const Key& key) {
    parent_ = parent;
    key_ = key;
    unit_.reset();
  }
  // Takes the unit of a member; a failure deletes it.
  virtual void Process(const Key& member_key, std::unique_ptr<Construction::Unit> unit) = 0;
  const Key& GetKey() const { return key_; }
  // Makes the node's unit and hands it to the parent with the key's traits. A node without a
  // parent keeps its unit.
  virtual void Finalize() {
    if (parent_ == nullptr) return;
    if (unit_ == nullptr) {
      ThrowSerializerError(Common::Texts::kLyxSerializerObjectWithoutValue, key_.Name, "", "Finalize", 214);
    }
    AddTraitsOfKey(*unit_, key_, *factory_, *tree_);
    parent_->Process(key_, std::move(unit_));
  }

 protected:
  // A new unit of the tree that the factory's `make()` makes: in the tree's arena once it has one.
  template <typename Make>
  std::unique_ptr<Construction::Unit> MakeUnit(Make make) {
    return MakeTreeUnit(*tree_, make);
  }
  std::unique_ptr<Construction::Unit> MakeNil() {
    return MakeUnit([this] { return factory_->CreateNil(); });
  }
  // Sets a property of `unit`'s composite `value`, the `member` it takes over: an outside one is
  // held for the arena's release.
  void SetProperty(Construction::Unit& unit, Construction::CompositeValue& value, const StaticName& name,
                   std::unique_ptr<Construction::Unit> member) {
    UnitArena* arena = ArenaOf(*tree_, unit);
    if (arena == nullptr) {
      if (member != nullptr && ArenaOf(*tree_, *member) != nullptr) member = Util::Copy(*member, *factory_);
      value.Set(factory_->CreateProperty(name, std::move(member)));
      return;
    }
    Construction::Unit* outside = member != nullptr && ArenaOf(*tree_, *member) == nullptr ? member.get() : nullptr;
    {
      const UnitArenaScope scope(arena);
      std::unique_ptr<PropertyHolder> property = std::make_unique<PropertyHolder>(name, std::move(member));
      AdoptName(arena, property->Name());
      value.Set(std::move(property));
    }
    if (outside != nullptr) HoldOutside(arena, outside);
  }

  ProcessingNode* parent_;
  Key key_;
  std::unique_ptr<Construction::Unit> unit_;
  const Construction::UnitFactory* factory_;
  TreeArena* tree_;
};

namespace {

// Each later member replaces the unit; names are ignored.
class BridgeNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;
  NodeKind Kind() const override { return NodeKind::kBridge; }
  void Process(const Key&, std::unique_ptr<Construction::Unit> unit) override { unit_ = std::move(unit); }
};

class CompositeNode final : public ProcessingNode {
 public:
  CompositeNode(ProcessingNode* parent, Key key, const Construction::UnitFactory& factory, TreeArena& tree)
      : ProcessingNode(parent, std::move(key), factory, tree) {
    // Records rarely have more members; one block instead of one per doubling.
    members_.reserve(kMembersReserved);
  }

  // Finalize leaves no members behind.
  NodeKind Kind() const override { return NodeKind::kComposite; }

  void Process(const Key& member_key, std::unique_ptr<Construction::Unit> unit) override {
    if (unit == nullptr) {
      Common::SafeAssert("value.get()", __FILE__, 176);
      return;
    }
    members_.push_back(Member{StaticName::Owning(member_key.Name), std::move(unit), nullptr});
  }

  // Takes a member made as an in-memory property with its value in the property's block.
  void ProcessProperty(std::unique_ptr<PropertyHolder> property) {
    members_.push_back(Member{StaticName(), nullptr, std::move(property)});
  }

  void Finalize() override {
    if (!CollapsePolymorph()) {
      std::unique_ptr<Construction::Unit> composite = MakeUnit([this] { return factory_->CreateComposite(); });
      Construction::CompositeValue* value = ::Lyx::Detail::AsComposite(*composite);
      UnitArena* arena = ArenaOf(*tree_, *composite);
      // In name order each property is appended without a search; of one name the later
      // member still replaces the earlier. With room for all, no property is moved.
      CompositeValueHolder* holder = CompositeValueHolder::From(*value);
      if (holder != nullptr) {
        const UnitArenaScope scope(arena);
        holder->Reserve(members_.size());
      }
      const bool in_memory = IsInMemory(*factory_);
      if (members_.size() <= kSortedInPlace) {
        // A record's few members: their positions are sorted, the members stay where they are.
        std::array<uint8_t, kSortedInPlace> order;
        SortPositions(order.data());
        for (size_t i = 0; i < members_.size(); ++i) SetMember(*value, members_[order[i]], in_memory, arena);
      } else {
        SortMembers();
        for (Member& member : members_) SetMember(*value, member, in_memory, arena);
      }
      // A replaced property was deleted, maybe with an outside unit held for the release.
      if (arena != nullptr && holder->Properties().size() != members_.size()) {
        ::Lyx::Detail::MarkUnitArenaChanged(arena);
      }
      members_.clear();
      unit_ = std::move(composite);
    }
    ProcessingNode::Finalize();
  }

 private:
  // A unit and its name, or a property made already.
  struct Member {
    StaticName name;
    std::unique_ptr<Construction::Unit> unit;
    std::unique_ptr<PropertyHolder> property;

    const StaticName& Name() const { return property != nullptr ? property->Name() : name; }
  };

  // An in-memory property takes the member's name over instead of copying it. In a composite
  // of the arena's tree, outside members are held for its release.
  void SetMember(Construction::CompositeValue& value, Member& member, bool in_memory, UnitArena* arena) const {
    if (member.property != nullptr) {
      PropertyHolder* outside = arena != nullptr && ArenaOf(*tree_, member.property->GetValue()) == nullptr
                                    ? member.property.get()
                                    : nullptr;
      value.Set(std::move(member.property));
      if (outside != nullptr) HoldOutside(arena, outside);
    } else if (arena != nullptr) {
      Construction::Unit* outside =
          member.unit != nullptr && ArenaOf(*tree_, *member.unit) == nullptr ? member.unit.get() : nullptr;
      std::unique_ptr<PropertyHolder> property;
      {
        const UnitArenaScope scope(arena);
        property = std::make_unique<PropertyHolder>(std::move(member.name), std::move(member.unit));
      }
      AdoptName(arena, property->Name());
      value.Set(std::move(property));
      if (outside != nullptr) HoldOutside(arena, outside);
    } else if (in_memory) {
      if (member.unit != nullptr && ArenaOf(*tree_, *member.unit) != nullptr) {
        member.unit = Util::Copy(*member.unit, *factory_);
      }
      value.Set(std::make_unique<PropertyHolder>(std::move(member.name), std::move(member.unit)));
    } else {
      value.Set(factory_->CreateProperty(member.name, std::move(member.unit)));
    }
  }

  // Stable: members of one name keep their order.
  void SortMembers() {
    const auto less = [](const Member& a, const Member& b) { return CompareNames(a.Name(), b.Name()) < 0; };
    std::stable_sort(members_.begin(), members_.end(), less);
  }

  // The positions of at most kSortedInPlace members in name order, stable: an insertion sort.
  void SortPositions(uint8_t* order) const {
    const auto less = [this](uint8_t a, uint8_t b) {
      return CompareNames(members_[a].Name(), members_[b].Name()) < 0;
    };
    for (size_t i = 0; i < members_.size(); ++i) {
      const uint8_t moved = static_cast<uint8_t>(i);
      size_t at = i;
      for (; at > 0 && less(moved, order[at - 1]); --at) order[at] = order[at - 1];
      order[at] = moved;
    }
  }

  // Exactly the members "ClassID" and a composite "Object": the object carries its class.
  bool CollapsePolymorph() {
    if (members_.size() != 2) return false;
    Member* class_id = nullptr;
    Member* object = nullptr;
    for (Member& member : members_) {
      const std::string_view name = member.Name().GetView();
      if (name == Names::kClassId) class_id = &member;
      if (name == Names::kObject) object = &member;
    }
    if (class_id == nullptr || object == nullptr || object->unit == nullptr) return false;
    if (::Lyx::Detail::AsComposite(*object->unit) == nullptr) return false;
    std::unique_ptr<Construction::Unit> result = std::move(object->unit);
    AttachTrait(*result, Names::kIsPolymorphTrait, std::move(class_id->unit), *factory_, *tree_);
    members_.clear();
    unit_ = std::move(result);
    return true;
  }

  static constexpr size_t kMembersReserved = 8;
  static constexpr size_t kSortedInPlace = 32;
  std::vector<Member> members_;
};

class ContainerNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;
  NodeKind Kind() const override { return NodeKind::kContainer; }

  void Process(const Key&, std::unique_ptr<Construction::Unit> unit) override {
    if (unit == nullptr) {
      Common::SafeAssert("value.get()", __FILE__, 170);
      return;
    }
    elements_.push_back(std::move(unit));
  }

  void Finalize() override {
    std::unique_ptr<Construction::Unit> array = MakeUnit([this] { return factory_->CreateArray(); });
    AddStringTrait(*array, Names::kIsContainerTrait, key_.Name, *factory_, *tree_);
    if (UnitArena* arena = ArenaOf(*tree_, *array)) {
      // With room for all, no element is moved; outside elements are held for the release.
      ArrayValueHolder& holder = static_cast<Object<ArrayValueHolder>&>(*array).ValueForBuilding();
      {
        const UnitArenaScope scope(arena);
        holder.Reserve(elements_.size());
      }
      for (std::unique_ptr<Construction::Unit>& element : elements_) {
        Construction::Unit* outside = ArenaOf(*tree_, *element) == nullptr ? element.get() : nullptr;
        holder.PushBack(std::move(element));
        if (outside != nullptr) HoldOutside(arena, outside);
      }
    } else {
      ArrayCaster caster;
      array->Accept(caster);
      for (std::unique_ptr<Construction::Unit>& element : elements_) {
        if (ArenaOf(*tree_, *element) != nullptr) element = Util::Copy(*element, *factory_);
        caster.found->PushBack(std::move(element));
      }
    }
    elements_.clear();
    unit_ = std::move(array);
    ProcessingNode::Finalize();
  }

 private:
  std::vector<std::unique_ptr<Construction::Unit>> elements_;
};

class OptionalTypeNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;
  NodeKind Kind() const override { return NodeKind::kOptional; }

  void Process(const Key& member_key, std::unique_ptr<Construction::Unit> unit) override {
    const std::string_view name = member_key.Name;
    if (name == Names::kIsNull || name == Names::kIsInit) {
      // The flag's own name as the trait's, without a copy.
      flag_name_ = name == Names::kIsNull ? &kIsNullName : &kIsInitName;
      flag_unit_ = std::move(unit);
      return;
    }
    if (name != Names::kValue) {
      unit.reset();
      ThrowSerializerError(Common::Texts::kLyxSerializerUnexpectedOptionalMember, key_.Name, member_key.Name,
                           "Process", 521);
    }
    if (unit != nullptr && Util::HasTrait(*unit, Names::kIsOptionalTrait)) {
      // An optional inside an optional keeps its own marks one level down.
      std::unique_ptr<Construction::Unit> composite = MakeUnit([this] { return factory_->CreateComposite(); });
      SetProperty(*composite, *::Lyx::Detail::AsComposite(*composite), Names::kValueProperty, std::move(unit));
      AddNilTrait(*composite, Names::kIsRecursiveTrait, *factory_, *tree_);
      value_ = std::move(composite);
      return;
    }
    value_ = std::move(unit);
  }

  void Finalize() override {
    std::unique_ptr<Construction::Unit> value = value_ != nullptr ? std::move(value_) : MakeNil();
    AddStringTrait(*value, Names::kIsOptionalTrait, key_.Name, *factory_, *tree_);
    // Without a flag member no flag trait is added.
    if (flag_unit_ != nullptr) AttachTrait(*value, *flag_name_, std::move(flag_unit_), *factory_, *tree_);
    unit_ = std::move(value);
    ProcessingNode::Finalize();
  }

 private:
  static inline const StaticName kIsNullName{Names::kIsNull};
  static inline const StaticName kIsInitName{Names::kIsInit};
  const StaticName* flag_name_ = nullptr;
  std::unique_ptr<Construction::Unit> flag_unit_;
  std::unique_ptr<Construction::Unit> value_;
};

class SmartPtrNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;
  NodeKind Kind() const override { return NodeKind::kSmartPtr; }

  void Process(const Key& member_key, std::unique_ptr<Construction::Unit> unit) override {
    if (member_key.Name == Names::kClassId) {
      class_unit_ = std::move(unit);
    } else {
      object_unit_ = std::move(unit);
    }
  }

  void Finalize() override {
    std::unique_ptr<Construction::Unit> object =
        object_unit_ != nullptr ? std::move(object_unit_) : MakeNil();
    AddStringTrait(*object, Names::kIsReferenceTrait, key_.Name, *factory_, *tree_);
    if (class_unit_ != nullptr) {
      AttachTrait(*object, Names::kIsPolymorphTrait, std::move(class_unit_), *factory_, *tree_);
    }
    unit_ = std::move(object);
    ProcessingNode::Finalize();
  }

 private:
  std::unique_ptr<Construction::Unit> class_unit_;
  std::unique_ptr<Construction::Unit> object_unit_;
};

class RawPtrNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;
  NodeKind Kind() const override { return NodeKind::kRawPtr; }

  void Process(const Key& member_key, std::unique_ptr<Construction::Unit> unit) override {
    if (member_key.Name == Names::kPtrMark) {
      mark_unit_ = std::move(unit);
      return;
    }
    if (member_key.Name == Names::kPtrValue) {
      value_unit_ = std::move(unit);
      return;
    }
    unit.reset();
    ThrowSerializerError(Common::Texts::kLyxSerializerUnexpectedPointerMember, key_.Name, member_key.Name, "Process",
                         414);
  }

  void Finalize() override {
    std::unique_ptr<Construction::Unit> value = value_unit_ != nullptr ? std::move(value_unit_) : MakeNil();
    AddStringTrait(*value, Names::kIsReferenceTrait, Names::kRawPtr, *factory_, *tree_);
    // Without a mark member no "ptr_mark" trait is added.
    if (mark_unit_ != nullptr) AttachTrait(*value, Names::kPtrMarkTrait, std::move(mark_unit_), *factory_, *tree_);
    unit_ = std::move(value);
    ProcessingNode::Finalize();
  }

 private:
  std::unique_ptr<Construction::Unit> mark_unit_;
  std::unique_ptr<Construction::Unit> value_unit_;
};

// The reserved object names and the kinds of their nodes, and which bytes begin one: most
// object names are passed over by their first byte alone.
struct NodeTable {
  std::map<std::string, NodeKind, std::less<>> kinds;
  std::array<bool, 256> first_bytes{};

  // The kind of the reserved `name`, else kComposite.
  NodeKind Find(std::string_view name) const {
    if (name.empty() || !first_bytes[static_cast<unsigned char>(name[0])]) return NodeKind::kComposite;
    const auto found = kinds.find(name);
    return found == kinds.end() ? NodeKind::kComposite : found->second;
  }
};

NodeTable BuildNodeTable() {
  NodeTable table;
  table.kinds = {
      {Names::kVector, NodeKind::kContainer},      {Names::kMap, NodeKind::kContainer},
      {Names::kMultimap, NodeKind::kContainer},    {Names::kSet, NodeKind::kContainer},
      {Names::kList, NodeKind::kContainer},        {Names::kRawPtr, NodeKind::kRawPtr},
      {Names::kSharedPtr, NodeKind::kSmartPtr},    {Names::kAutoPtr, NodeKind::kSmartPtr},
      {Names::kOptionalType, NodeKind::kOptional}, {Names::kOptional, NodeKind::kOptional},
      {Names::kCheckedType, NodeKind::kOptional},
  };
  for (const auto& entry : table.kinds) table.first_bytes[static_cast<unsigned char>(entry.first[0])] = true;
  return table;
}

// Guards the table's building; published tables are read without it.
Common::LazySemaphoreMutex g_node_table_lock;
std::atomic<const NodeTable*> g_node_table{nullptr};

const NodeTable& GetNodeTable() {
  const NodeTable* table = g_node_table.load(std::memory_order_acquire);
  if (table != nullptr) return *table;
  Common::ScopedLock guard(g_node_table_lock);
  table = g_node_table.load(std::memory_order_relaxed);
  if (table == nullptr) {
    // A failed build leaves the static unmade, so a later use tries again.
    static const NodeTable built = BuildNodeTable();
    table = &built;
    g_node_table.store(table, std::memory_order_release);
  }
  return *table;
}

}  // namespace

std::unique_ptr<ProcessingNode> MakeNode(NodeKind kind, ProcessingNode* parent, Key&& key,
                                         const Construction::UnitFactory& factory, TreeArena& tree) {
  switch (kind) {
    case NodeKind::kComposite:
      return std::make_unique<CompositeNode>(parent, std::move(key), factory, tree);
    case NodeKind::kBridge:
      return std::make_unique<BridgeNode>(parent, std::move(key), factory, tree);
    case NodeKind::kContainer:
      return std::make_unique<ContainerNode>(parent, std::move(key), factory, tree);
    case NodeKind::kOptional:
      return std::make_unique<OptionalTypeNode>(parent, std::move(key), factory, tree);
    case NodeKind::kSmartPtr:
      return std::make_unique<SmartPtrNode>(parent, std::move(key), factory, tree);
    case NodeKind::kRawPtr:
      return std::make_unique<RawPtrNode>(parent, std::move(key), factory, tree);
  }
  return nullptr;
}

}  // namespace Detail

LYXSerializer::LYXSerializer(const Construction::UnitFactory& factory, std::unique_ptr<Construction::Unit>& slot)
    : root_(std::make_unique<Detail::BridgeNode>(nullptr, Key("", false), factory, tree_)),
      pending_key_("", false),
      slot_(&slot),
      factory_(&factory),
      in_memory_(IsInMemory(factory)) {
  tree_.enabled = in_memory_;
  RegisterInterface(Names::kLyxAwareSerializerType, static_cast<LyxAwareSerializer*>(this));
}

LYXSerializer::~LYXSerializer() = default;

Detail::ProcessingNode& LYXSerializer::Parent() { return stack_.empty() ? *root_ : *stack_.back(); }

template <typename K>
void LYXSerializer::PushNode(Detail::NodeKind kind, K&& key) {
  std::vector<std::unique_ptr<Detail::ProcessingNode>>& spare = spare_[static_cast<size_t>(kind)];
  std::unique_ptr<Detail::ProcessingNode> node;
  if (!spare.empty()) {
    node = std::move(spare.back());
    spare.pop_back();
    node->Reopen(&Parent(), std::forward<K>(key));
  } else {
    node = Detail::MakeNode(kind, &Parent(), Key(std::forward<K>(key)), *factory_, tree_);
  }
  stack_.push_back(std::move(node));
}

void LYXSerializer::OpenPending(PendingNode kind) {
  if (!has_pending_) return;
  // The pending key is taken over: it is not read again until the next BeginObject sets it.
  PushNode(kind == PendingNode::kComposite ? Detail::NodeKind::kComposite : Detail::NodeKind::kBridge,
           std::move(pending_key_));
  has_pending_ = false;
}

template <typename Make>
std::unique_ptr<Construction::Unit> LYXSerializer::MakeUnit(Make make) {
  return MakeTreeUnit(tree_, make);
}

std::unique_ptr<Construction::Unit> LYXSerializer::Close(std::unique_ptr<Construction::Unit> root) noexcept {
  UnitArena* arena = tree_.arena;
  const bool in_arena = root != nullptr && ArenaOf(tree_, *root) != nullptr;
  tree_.arena = nullptr;
  tree_.units = 0;
  tree_.foreign = false;
  if (arena == nullptr) return root;
  if (in_arena) {
    ::Lyx::Detail::WithObject(*root, [](const auto& object) {
      ::Lyx::Detail::UnitArenaAccess::MakeRoot(const_cast<std::remove_cvref_t<decltype(object)>&>(object));
    });
    ::Lyx::Detail::SealUnitArena(arena);
  } else {
    // An outside root holds nothing of the arena, and no node holds anything: all that was made
    // in it is deleted already.
    ::Lyx::Detail::DeleteUnitArena(arena);
  }
  return root;
}

void LYXSerializer::Hand(const Key& key, std::unique_ptr<Construction::Unit> unit) {
  Detail::AddTraitsOfKey(*unit, key, *factory_, tree_);
  OpenPending(key.Name.empty() ? PendingNode::kBridge : PendingNode::kComposite);
  if (stack_.empty()) {
    *slot_ = Close(std::move(unit));
    return;
  }
  stack_.back()->Process(key, std::move(unit));
}

template <typename H, typename V, typename Make>
void LYXSerializer::HandValue(const Key& key, const V& value, Make make) {
  // "ClassID" and "Object" may become a polymorphic composite's parts: they stay units of their own.
  const bool composite_member =
      in_memory_ && (has_pending_ ? !key.Name.empty()
                                  : !stack_.empty() && stack_.back()->Kind() == Detail::NodeKind::kComposite);
  const std::string_view name = key.Name;
  if (!composite_member || name == Names::kClassId || name == Names::kObject) {
    Hand(key, MakeUnit(make));
    return;
  }
  UnitArena* arena = ArenaForNew(tree_);
  std::unique_ptr<PropertyHolder> property;
  {
    const UnitArenaScope scope(arena);
    property = PropertyHolder::WithOwnedName<H>(name, value);
  }
  if (arena != nullptr) {
    Adopt(arena, static_cast<Object<H>&>(property->GetValue()));
    AdoptName(arena, property->Name());
  }
  Detail::AddTraitsOfKey(property->GetValue(), key, *factory_, tree_);
  OpenPending(PendingNode::kComposite);
  static_cast<Detail::CompositeNode&>(*stack_.back()).ProcessProperty(std::move(property));
}

// The holder types are those of the in-memory factory's units.
void LYXSerializer::Write(const Key& key, bool value) {
  HandValue<ScalarValueHolder<bool>>(key, value, [&] { return factory_->CreateBoolean(value); });
}
void LYXSerializer::Write(const Key& key, uint8_t value) {
  const unsigned char byte = value;
  HandValue<ScalarValueHolder<unsigned char>>(key, byte, [&] { return factory_->CreateByte(value); });
}
void LYXSerializer::Write(const Key& key, const Common::Guid& value) {
  HandValue<ComplexValueHolder<Common::Guid>>(key, value, [&] { return factory_->CreateGuid(value); });
}
void LYXSerializer::Write(const Key& key, const Common::Error& value) {
  Hand(key, MakeUnit([&] { return factory_->CreateError(value); }));
}
void LYXSerializer::Write(const Key& key, const std::u16string& value) {
  HandValue<ComplexValueHolder<Common::String>>(key, value, [&] { return factory_->CreateString(value); });
}
void LYXSerializer::Write(const Key& key, const uint32_t& value) {
  const unsigned int word = value;
  HandValue<ScalarValueHolder<unsigned int>>(key, word, [&] { return factory_->CreateDWord(value); });
}
void LYXSerializer::Write(const Key& key, const double& value) {
  HandValue<ScalarValueHolder<double>>(key, value, [&] { return factory_->CreateDouble(value); });
}
void LYXSerializer::Write(const Key& key, const uint64_t& value) {
  const unsigned long long word = value;
  HandValue<ScalarValueHolder<unsigned long long>>(key, word, [&] { return factory_->CreateQWord(value); });
}
void LYXSerializer::Write(const Key& key, const int32_t& value) {
  const int word = value;
  HandValue<ScalarValueHolder<int>>(key, word, [&] { return factory_->CreateSDWord(value); });
}
void LYXSerializer::Write(const Key& key, const int64_t& value) {
  const long long word = value;
  HandValue<ScalarValueHolder<long long>>(key, word, [&] { return factory_->CreateSQWord(value); });
}
// A short text is widened in the thread's buffer, so the unit's copy is its one allocation; the
// buffer is not made to keep the room of a long one.
void LYXSerializer::Write(const Key& key, const std::string& value) {
  constexpr size_t kShortText = 256;
  Common::String long_text;
  const Common::String& wide = value.size() <= kShortText ? WidenName(value) : (long_text = Widen(value));
  HandValue<ComplexValueHolder<Common::String>>(key, wide, [&] { return factory_->CreateString(wide); });
}
void LYXSerializer::Write(const Key& key, const int16_t& value) {
  const short word = value;
  HandValue<ScalarValueHolder<short>>(key, word, [&] { return factory_->CreateSWord(value); });
}
void LYXSerializer::Write(const Key& key, const uint16_t& value) {
  const unsigned short word = value;
  HandValue<ScalarValueHolder<unsigned short>>(key, word, [&] { return factory_->CreateWord(value); });
}
void LYXSerializer::Write(const Key& key, const std::vector<uint8_t>& value) {
  Hand(key, MakeUnit([&] { return factory_->CreateBlob(value); }));
}

void LYXSerializer::Write(const Key& key, const ::Serialization::SharedBlob& value) {
  // Null Data holds no bytes whatever Size says.
  if (value.Size == 0 || value.Data == nullptr) {
    Hand(key, MakeUnit([&] { return factory_->CreateBlob(ByteArray()); }));
    return;
  }
  ByteArray bytes(value.Data.get(), value.Data.get() + value.Size);
  Hand(key, MakeUnit([&] { return factory_->CreateBlob(bytes); }));
}

void LYXSerializer::WriteUnit(const Key& key, const View::Unit* unit) {
  if (unit == nullptr) {
    std::unique_ptr<Construction::Unit> empty = MakeUnit([this] { return factory_->CreateNil(); });
    AddNilTrait(*empty, Names::kIsEmptyTrait, *factory_, tree_);
    Hand(key, std::move(empty));
    return;
  }
  // Outside code reads the source: the copy is made out of the tree's arena.
  std::unique_ptr<Construction::Unit> copy = Util::Copy(*unit, *factory_);
  // A source that visits no value copies to nothing; it is written as a nil unit.
  if (copy == nullptr) copy = MakeUnit([this] { return factory_->CreateNil(); });
  Hand(key, std::move(copy));
}

void LYXSerializer::TakeUnit(const Key& key, std::unique_ptr<Construction::Unit> unit) {
  if (unit == nullptr) {
    WriteUnit(key, nullptr);
    return;
  }
  // A tree of another arena: units of an arena are then told apart by their chunks.
  if (unit->ArenaBits() != 0) tree_.foreign = true;
  Hand(key, std::move(unit));
}

const Construction::UnitFactory& LYXSerializer::GetUnitFactory() { return *factory_; }

void LYXSerializer::GetData(std::vector<uint8_t>& data) { data.clear(); }

::Serialization::SharedBlob LYXSerializer::GetSharedData() { return ::Serialization::SharedBlob(); }

Key LYXSerializer::GetCurrentKey() {
  if (has_pending_) return pending_key_;
  if (!stack_.empty()) return stack_.back()->GetKey();
  return root_->GetKey();
}

void LYXSerializer::BeginObject(const Key& key) {
  const Detail::NodeKind reserved = Detail::GetNodeTable().Find(key.Name);
  if (reserved == Detail::NodeKind::kComposite) {
    OpenPending(PendingNode::kComposite);
    pending_key_ = key;
    has_pending_ = true;
    return;
  }
  OpenPending(PendingNode::kBridge);
  PushNode(reserved, key);
}

void LYXSerializer::EndObject(const Key&) {
  OpenPending(PendingNode::kComposite);
  if (!stack_.empty()) {
    stack_.back()->Finalize();
    std::unique_ptr<Detail::ProcessingNode> done = std::move(stack_.back());
    stack_.pop_back();
    // Nodes are kept for the next objects of their kind: no node and member list made per object.
    // One that finds no room is dropped, so that the outermost unit is still handed over.
    try {
      spare_[static_cast<size_t>(done->Kind())].push_back(std::move(done));
    } catch (const std::bad_alloc&) {
    }
    if (!stack_.empty()) return;
  }
  std::unique_ptr<Construction::Unit> result = Close(root_->TakeUnit());
  if (result.get() != slot_->get()) *slot_ = std::move(result);
}

void LYXSerializer::SetFlags(uint64_t flags) { flags_ = flags; }

uint64_t LYXSerializer::GetFlags() { return flags_; }

std::unique_ptr<::Serialization::Serializer> CreateSerializer(const Construction::UnitFactory& factory,
                                                              std::unique_ptr<Construction::Unit>& slot) {
  slot.reset();
  return std::make_unique<LYXSerializer>(factory, slot);
}

}  // namespace Lyx::Serialization
