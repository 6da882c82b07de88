// nlohmann::json's to_json and from_json of the backup plan's records: one generic pair over
// each record's member list, as nlohmann's own type macros expand, with the plan's wrapper
// forms as JSON objects.
#include "bench/backup_plan_peer.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/peer_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/record_members.h"

namespace Bench::BackupPlanPeer {
namespace {

using json = nlohmann::json;
using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

// Turns a backup plan into a JSON tree and back. Put and Take pick a branch by the member's type
// at compile time; records go field by field through RowsOf and recurse into the same pair, while
// units take their own route through UnitToJson and JsonToUnit. Both directions must agree on
// every key and wrapper object that is read back, so a change in a Put branch needs its twin in
// Take. Absent keys and schedule classes outside the listed ones end in an exception.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

using PeerText::GuidFrom;
using PeerText::GuidText;
using PeerText::Narrow;
using PeerText::Wide;

// Units: the content as JSON, traits as "@name" keys (a value with traits becomes an object
// holding it under "value").
json UnitToJson(const Lyx::View::Unit& unit);

// Leaves the JSON of one visited unit in `value`. Nested units do not reuse the writer: the array
// and composite cases call UnitToJson, which makes a new one for each element or property.
class JsonWriter {
 public:
  void Visit(const Lyx::View::NilValue&) { value = nullptr; }
  template <typename T>
  void Visit(const Lyx::View::ScalarValue<T>& v) {
    value = v.Get();
  }
  // Bytes become a JSON binary value, not an array of numbers, so JsonToUnit can tell them from an
  // array unit and make a blob again.
  void Visit(const Lyx::View::ComplexValue<Lyx::ByteArray>& v) { value = json::binary(v.Get()); }
  void Visit(const Lyx::View::ComplexValue<Common::Guid>& v) { value = GuidText(v.Get()); }
  void Visit(const Lyx::View::ComplexValue<Common::String>& v) { value = Narrow(v.Get()); }
  void Visit(const Lyx::View::ComplexValue<Common::Error>& v) { value = v.Get().GetCode(); }
  void Visit(const Lyx::View::ArrayValue& v) {
    struct Elements final : Lyx::ItemProcessor<const Lyx::View::Unit> {
      bool Process(const Lyx::View::Unit& element) override {
        array.push_back(UnitToJson(element));
        return false;
      }
      json array = json::array();
    } elements;
    v.ForEach(elements);
    value = std::move(elements.array);
  }
  void Visit(const Lyx::View::CompositeValue& v) {
    struct Properties final : Lyx::ItemProcessor<const Lyx::View::Property> {
      bool Process(const Lyx::View::Property& property) override {
        // A repeated property name overwrites the earlier entry. The object sorts its keys, so the
        // order of the properties in the unit is not kept.
        object[property.GetName().GetText()] = UnitToJson(property.GetValue());
        return false;
      }
      json object = json::object();
    } properties;
    v.ForEach(properties);
    value = std::move(properties.object);
  }

  json value;
};

json UnitToJson(const Lyx::View::Unit& unit) {
  JsonWriter writer;
  Lyx::View::Detail::UnitVisitorAdaptor<JsonWriter> reader(writer);
  unit.Accept(reader);
  struct Traits final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait& trait) override {
      // The first trait on a non-object value wraps it: 5 with trait Is becomes {"value": 5,
      // "@Is": ...}. A second trait finds an object and is added beside the first. A composite is
      // an object already, so its traits sit among its properties, told apart by the "@".
      if (!value->is_object()) *value = json::object({{"value", std::move(*value)}});
      (*value)["@" + std::string(trait.GetName().GetView())] = UnitToJson(trait.GetValue());
      return false;
    }
    json* value = nullptr;
  } traits;
  // The processor edits the writer's value in place, so the pointer must be set before ForEach and
  // the content must have been written by Accept before that.
  traits.value = &writer.value;
  unit.GetTraits().ForEach(traits);
  // A member of a local object is not moved implicitly on return; without std::move the whole
  // subtree would be copied at each level.
  return std::move(writer.value);
}

// Gets from a plain unit to its array interface, since the factory hands out arrays as units too.
// The using line keeps the base's other Visit overloads visible, which the override would
// otherwise hide. `found` is borrowed, so JsonToUnit uses it only while it holds the unit.
class ArrayFinder final : public Lyx::Construction::NullVisitor {
 public:
  using Lyx::Construction::NullVisitor::Visit;
  void Visit(Lyx::Construction::ArrayValue& value) override { found = &value; }
  Lyx::Construction::ArrayValue* found = nullptr;
};

// The unit of a JSON twin: texts, booleans, unsigned numbers as dwords, arrays and composites.
UnitPtr JsonToUnit(const json& value) {
  const Lyx::Construction::UnitFactory& factory = Factory();
  UnitPtr unit;
  // {"value": x, "@trait": ...} is a value with traits.
  const json* content = &value;
  // find() gives end() on a value that is not an object, so it may run before the is_object()
  // test.
  if (const auto held = value.find("value"); value.is_object() && held != value.end()) {
    // An object is taken as a wrapped value only when it has "value", at least one more key, and
    // no other key without "@". {"value": 1, "@Is": "T"} is the number 1 with a trait; {"value":
    // 1} and {"value": 1, "b": 2} are composites.
    bool only_traits = true;
    for (const auto& [name, member] : value.items()) only_traits = only_traits && (name == "value" || name[0] == '@');
    if (only_traits && value.size() > 1) content = &*held;
  }
  switch (content->type()) {
    case json::value_t::null:
      unit = factory.CreateNil();
      break;
    case json::value_t::boolean:
      unit = factory.CreateBoolean(content->get<bool>());
      break;
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
      unit = factory.CreateDWord(content->get<uint32_t>());
      break;
    case json::value_t::number_float:
      unit = factory.CreateDouble(content->get<double>());
      break;
    case json::value_t::string:
      unit = factory.CreateString(Wide(content->get_ref<const std::string&>()));
      break;
    case json::value_t::binary:
      unit = factory.CreateBlob(content->get_binary());
      break;
    case json::value_t::array: {
      unit = factory.CreateArray();
      ArrayFinder finder;
      unit->Accept(finder);
      for (const json& element : *content) finder.found->PushBack(JsonToUnit(element));
      break;
    }
    case json::value_t::object:
      unit = factory.CreateComposite();
      for (const auto& [name, member] : content->items()) {
        // Trait keys are left for the last step, or they would also become properties of the
        // composite.
        if (!name.empty() && name[0] == '@') continue;
        Lyx::Detail::AsComposite(*unit)->Set(
            factory.CreateProperty(Lyx::StaticName::Owning(name.c_str()), JsonToUnit(member)));
      }
      break;
    case json::value_t::discarded:
      throw std::invalid_argument("a discarded JSON value");
  }
  // Traits are looked up in the outer value, not in `content`: for a wrapped value the inner part
  // does not hold them. For a composite both are the same object.
  if (value.is_object()) {
    for (const auto& [name, trait] : value.items()) {
      if (name.empty() || name[0] != '@') continue;
      // The +1 drops the "@" that UnitToJson put before the name. The trait's own value is a unit
      // and may carry traits in turn.
      Lyx::Util::AddTrait(*unit, Lyx::StaticName::Owning(name.c_str() + 1), JsonToUnit(trait), factory);
    }
  }
  return unit;
}

// The generic pair: Put writes a value into `j`, Take reads it back.
template <typename T>
void Put(json& j, const T& value);
template <typename T>
void Take(const json& j, T& value);

// Either source gives a tuple of rows with a Key and a member Pointer, which PutRecord and
// TakeRecord expand with std::apply. A type that has both uses its member rows.
template <typename T>
constexpr auto RowsOf() {
  if constexpr (Serialization::Described<T>) {
    return Serialization::MemberRows<T>();
  } else {
    return Serialization::Table<T>::kFields;
  }
}

template <typename T>
concept Record = Serialization::Described<T> || Serialization::Tabled<T>;

template <typename T>
struct IsSequence : std::false_type {};
// Byte vectors are not sequences here, which keeps them one binary value. kName is the wrapper
// key: a vector of 1 and 2 is written as {"vector": [1, 2]}.
template <typename X, typename A>
struct IsSequence<std::vector<X, A>> : std::bool_constant<!std::is_same_v<X, uint8_t>> {
  static constexpr const char* kName = "vector";
};
template <typename X, typename A>
struct IsSequence<std::list<X, A>> : std::true_type {
  static constexpr const char* kName = "list";
};

template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename L, typename A>
struct IsMap<std::map<K, V, L, A>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename X>
struct IsOptional<Core::Optional<X>> : std::true_type {};

// The polymorphic families: the classes each can hold, by flag.
template <typename Family>
struct Classes;
template <>
struct Classes<ScheduleManagement::Alarm> {
  // kName is the key that holds the pointer's node in both directions. A class left out of List
  // makes PutPolymorphic and TakePolymorphic throw when they meet it.
  static constexpr const char* kName = "Alarm";
  using List =
      std::tuple<ScheduleManagement::TimeAlarm, ScheduleManagement::OnceAlarm, ScheduleManagement::StartupAlarm>;
};
template <>
struct Classes<ScheduleManagement::Condition> {
  static constexpr const char* kName = "Condition";
  using List = std::tuple<ScheduleManagement::TimeIntervalCondition, ScheduleManagement::OnceADayCondition>;
};
template <>
struct Classes<ScheduleManagement::Calendar> {
  static constexpr const char* kName = "Calendar";
  using List = std::tuple<ScheduleManagement::DailyCalendar, ScheduleManagement::WeeklyCalendar>;
};

// Classes is only declared for other types, so naming its kName there fails substitution and the
// concept is false, with no compile error.
template <typename T>
concept Family = requires { Classes<T>::kName; };

template <typename T>
concept FamilyPointer = requires { typename T::element_type; } && Family<typename T::element_type>;

template <typename T>
void PutRecord(json& j, const T& value) {
  j = json::object();
  // The comma fold handles the fields in row order. Indexing creates a null entry for the key and
  // Put fills it; a record without fields stays an empty object thanks to the assignment above.
  std::apply([&](const auto&... field) { (Put(j[field.Key], value.*field.Pointer), ...); }, RowsOf<T>());
}

template <typename T>
void TakeRecord(const json& j, T& value) {
  // at() throws when a key is absent, and the fields read before it keep their new values. Extra
  // keys in the JSON are ignored.
  std::apply([&](const auto&... field) { (Take(j.at(field.Key), value.*field.Pointer), ...); }, RowsOf<T>());
}

template <typename Base>
void PutPolymorphic(json& j, const std::shared_ptr<Base>& value) {
  j = json::object();
  json& node = j[Classes<Base>::kName];
  node = json::object();
  // A null pointer leaves an empty node, such as {"Alarm": {}}, which TakePolymorphic recognises
  // by empty().
  if (value == nullptr) return;
  node["polyType"] = value->GetType();
  // The flag is read through the base pointer and stored beside "impl", not inside it, so
  // TakePolymorphic restores it in a step of its own.
  if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) node["OnceADayFlag"] = value->OnceADayFlag;
  bool written = false;
  std::apply(
      [&](auto... kind) {
        // Each tag serves only to carry a type, but it is a real object passed by value, so the
        // classes in List must be default constructible and copyable.
        auto one = [&](auto tag) {
          using K = decltype(tag);
          // The static_cast below relies on this test: GetType() must equal K::kType before the
          // object is treated as a K. `written` stops the later kinds, so a OnceAlarm is passed
          // over by the first kind, written by the second and skipped by the third.
          if (written || value->GetType() != K::kType) return;
          PutRecord(node["impl"], static_cast<const K&>(*value));
          written = true;
        };
        (one(kind), ...);
      },
      typename Classes<Base>::List{});
  if (!written) throw std::invalid_argument("a schedule class the peer does not know");
}

template <typename Base>
void TakePolymorphic(const json& j, std::shared_ptr<Base>& value) {
  const json& node = j.at(Classes<Base>::kName);
  if (node.empty()) {
    value = nullptr;
    return;
  }
  const uint32_t type = node.at("polyType").get<uint32_t>();
  bool read = false;
  std::apply(
      [&](auto... kind) {
        auto one = [&](auto tag) {
          using K = decltype(tag);
          if (read || type != K::kType) return;
          // The object is filled completely before it is handed to `value`, so an exception from a
          // bad node leaves the caller's pointer as it was.
          auto made = std::make_shared<K>();
          TakeRecord(node.at("impl"), *made);
          if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) {
            made->OnceADayFlag = node.at("OnceADayFlag").get<bool>();
          }
          value = std::move(made);
          read = true;
        };
        (one(kind), ...);
      },
      typename Classes<Base>::List{});
  if (!read) throw std::invalid_argument("a schedule class the peer does not know");
}

json KeyToJson(const Vesk::Qeb::ItemKey& key) {
  return json{{"LocalID", Narrow(key.GetLocalID())}, {"ItemType", key.GetItemType()}};
}

Vesk::Qeb::ItemKey KeyFrom(const json& j) {
  // get_ref reads the text without a copy and throws if the JSON value is not a string.
  return Vesk::Qeb::ItemKey(Wide(j.at("LocalID").get_ref<const std::string&>()),
                            j.at("ItemType").get_ref<const std::string&>());
}

// `j` should arrive null, as the callers here pass it: indexing by a key turns null into an object
// but throws on a number or an array. The unit, item and family branches stand before the record
// fallback, so these types never reach its static_assert.
template <typename T>
void Put(json& j, const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
    j = value;
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    j = Narrow(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    j = value;
  } else if constexpr (std::is_same_v<T, Common::Guid>) {
    j = GuidText(value);
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    j = json::binary(value);
  } else if constexpr (Serialization::NamedEnum<T>) {
    const uint32_t number = static_cast<uint32_t>(value);
    const char* name = "";
    // The search does not stop at a match, so if two names share a number the last one is written.
    for (const Serialization::EnumName& entry : Serialization::EnumTable<T>::kNames) {
      if (entry.Value == number) name = entry.Name;
    }
    j = json{{Serialization::EnumTable<T>::kTypeName, name}};
  } else if constexpr (IsOptional<T>::value) {
    // The number 7 becomes {"optional_type": {"is_null": false, "value": 7}}. A null optional has
    // no "value" key at all, so Take must test is_null before it looks for one.
    json& wrapper = j["optional_type"];
    wrapper["is_null"] = value.IsNull;
    if (!value.IsNull) Put(wrapper["value"], value.Value);
  } else if constexpr (IsSequence<T>::value) {
    json& items = j[IsSequence<T>::kName];
    items = json::array();
    // json has no reserve of its own, so the underlying array is reached by reference; its type
    // was set to array just above, or get_ref would throw.
    items.get_ref<json::array_t&>().reserve(value.size());
    for (const auto& element : value) Put(items.emplace_back(), element);
  } else if constexpr (IsMap<T>::value) {
    // Keys of a JSON object can only be strings, while a map here may have any key type Put
    // handles, so entries are written as pairs: {"map": [{"first": 1, "second": true}]}.
    json& items = j["map"];
    items = json::array();
    for (const auto& [key, mapped] : value) {
      // This reference holds only until the next emplace_back, which may move the array's
      // elements.
      json& item = items.emplace_back();
      Put(item["first"], key);
      Put(item["second"], mapped);
    }
  } else if constexpr (std::is_same_v<T, Vesk::Dto::SharedUnit>) {
    j = value == nullptr ? json(nullptr) : UnitToJson(*value);
  } else if constexpr (std::is_same_v<T, Vesk::Dto::Action>) {
    j = value.HasBranch() ? UnitToJson(value.Branch()) : json(nullptr);
  } else if constexpr (std::is_same_v<T, std::shared_ptr<const Vesk::Qeb::Item>>) {
    if (value == nullptr) {
      j = nullptr;
      return;
    }
    j["ID"] = KeyToJson(value->GetKey());
    j["DisplayedName"] = Narrow(value->GetDisplayedName());
    j["PathElement"] = Narrow(value->GetPathElement());
    json& parents = j["Parents"];
    parents = json::array();
    for (const Vesk::Qeb::ItemKey& parent : value->GetParents()) parents.push_back(KeyToJson(parent));
    j["FullPath"] = Narrow(value->GetPathElement());
    // Written but not read back: Take makes a ReadOnlyItem without looking at this key.
    j["@Is"] = "Vesk::Qeb::Item";
  } else if constexpr (std::is_same_v<T, Vesk::Qeb::ItemKey>) {
    j = KeyToJson(value);
  } else if constexpr (FamilyPointer<T>) {
    PutPolymorphic(j, value);
  } else {
    // The condition depends on T, so a plan member of an unsupported type stops the build instead
    // of failing during a run.
    static_assert(Record<T>, "a member type the peer does not write");
    PutRecord(j, value);
  }
}

// Branches mirror those of Put. A value of the wrong JSON type or an absent key throws, and what
// was read into `value` by then stays there.
template <typename T>
void Take(const json& j, T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
    value = j.get<T>();
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    value = Wide(j.get_ref<const std::string&>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = j.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, Common::Guid>) {
    value = GuidFrom(j.get_ref<const std::string&>());
  } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    value = j.get_binary();
  } else if constexpr (Serialization::NamedEnum<T>) {
    const std::string& name = j.at(Serialization::EnumTable<T>::kTypeName).template get_ref<const std::string&>();
    for (const Serialization::EnumName& entry : Serialization::EnumTable<T>::kNames) {
      // Names are matched, not numbers. A name that is not in the table leaves `value` unchanged.
      if (name == entry.Name) value = static_cast<T>(entry.Value);
    }
  } else if constexpr (IsOptional<T>::value) {
    const json& wrapper = j.at("optional_type");
    value.IsNull = wrapper.at("is_null").get<bool>();
    if (!value.IsNull) Take(wrapper.at("value"), value.Value);
  } else if constexpr (IsSequence<T>::value) {
    const json& items = j.at(IsSequence<T>::kName);
    value.clear();
    // std::vector has reserve and std::list does not, so the call is compiled in only where it
    // exists.
    if constexpr (requires { value.reserve(items.size()); }) value.reserve(items.size());
    for (const json& element : items) Take(element, value.emplace_back());
  } else if constexpr (IsMap<T>::value) {
    value.clear();
    for (const json& item : j.at("map")) {
      // Key and mapped value are read into locals first because a key cannot be changed once it is
      // in the map. If a key occurs twice, emplace keeps the first entry.
      typename T::key_type key{};
      typename T::mapped_type mapped{};
      Take(item.at("first"), key);
      Take(item.at("second"), mapped);
      value.emplace(std::move(key), std::move(mapped));
    }
  } else if constexpr (std::is_same_v<T, Vesk::Dto::SharedUnit>) {
    // JsonToUnit returns a unique_ptr, and the shared pointer takes over its ownership.
    value = j.is_null() ? nullptr : Vesk::Dto::SharedUnit(JsonToUnit(j));
  } else if constexpr (std::is_same_v<T, Vesk::Dto::Action>) {
    value = j.is_null() ? Vesk::Dto::Action() : Vesk::Dto::Action(Lyx::PlainObjectData(JsonToUnit(j), Factory()));
  } else if constexpr (std::is_same_v<T, std::shared_ptr<const Vesk::Qeb::Item>>) {
    if (j.is_null()) {
      value = nullptr;
      return;
    }
    // The item is reached through a pointer to const, so it cannot be filled field by field; its
    // parts are gathered first and passed to the constructor together. Note the argument order
    // there: the path element comes before the displayed name.
    std::vector<Vesk::Qeb::ItemKey> parents;
    for (const json& parent : j.at("Parents")) parents.push_back(KeyFrom(parent));
    value = std::make_shared<Vesk::Qeb::ReadOnlyItem>(
        KeyFrom(j.at("ID")), Wide(j.at("PathElement").get_ref<const std::string&>()), std::move(parents),
        Wide(j.at("DisplayedName").get_ref<const std::string&>()), nullptr);
  } else if constexpr (std::is_same_v<T, Vesk::Qeb::ItemKey>) {
    value = KeyFrom(j);
  } else if constexpr (FamilyPointer<T>) {
    TakePolymorphic(j, value);
  } else {
    static_assert(Record<T>, "a member type the peer does not read");
    TakeRecord(j, value);
  }
}

}  // namespace

void ToJson(const Vesk::Dto::BackupPlan& plan, nlohmann::json& json) {
  // Clears whatever the caller's value held, so a reused one is accepted. When it is a member of a
  // larger object, only that member is replaced.
  json = nlohmann::json::object();
  Put(json["Root"], plan);
}

// Expects the "Root" wrapper that ToJson adds and throws without it.
void FromJson(const nlohmann::json& json, Vesk::Dto::BackupPlan& plan) { Take(json.at("Root"), plan); }

// Iterating over an object gives its values, so keys are not counted. {"Root": {"a": 1, "b": [2,
// 3]}} gives 3; a null counts as one value, an empty object or array as none.
size_t CountValues(const nlohmann::json& json) {
  if (json.is_object() || json.is_array()) {
    size_t count = 0;
    for (const nlohmann::json& element : json) count += CountValues(element);
    return count;
  }
  return 1;
}

}  // namespace Bench::BackupPlanPeer
