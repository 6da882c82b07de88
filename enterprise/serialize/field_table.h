// Writers and readers of data types made from one static table of their fields, once per value
// form: scalars, nested tables, enums, wrappers, pointers and containers.
//
//   template <> struct Serialization::Table<Common::TimePeriod> {
//     static constexpr uint64_t kModule = 1;
//     static constexpr auto kFields = std::make_tuple(Field("PeriodType", &Common::TimePeriod::PeriodType),
//                                                     Field("Value", &Common::TimePeriod::Value));
//   };
//   Serialization::WriteFields(serializer, period);   // the body of operator<<
//   Serialization::ReadFields(deserializer, period);  // the body of operator>>
//
// A writer writes into the object its caller opened and catches nothing; the scopes close
// what it opened and put the flag word back when an error passes. A reader reads each field
// in its own catch of Common::Error, so a missing or failing field keeps what it held; a field
// that the deserializer says is missing is passed over without a failure being made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/obscurer.h"
#include "enterprise/serialize/optional.h"
#include "enterprise/serialize/pointers.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"
#include "enterprise/serialize/shared_blob.h"

namespace Serialization {

// Key names of the wrappers and containers.
namespace Names {
inline constexpr char kCheckedType[] = "checked_type";
inline constexpr char kIsInit[] = "is_init";
inline constexpr char kOptionalType[] = "optional_type";
inline constexpr char kIsNull[] = "is_null";
inline constexpr char kValue[] = "value";
inline constexpr char kVector[] = "vector";
inline constexpr char kList[] = "list";
inline constexpr char kMap[] = "map";
inline constexpr char kFirst[] = "first";
inline constexpr char kSecond[] = "second";
inline constexpr char kRawPtr[] = "raw_ptr";
inline constexpr char kPtrMark[] = "ptr_mark";
inline constexpr char kPtrValue[] = "ptr_value";
inline constexpr char kSharedPtr[] = "shared_ptr";
inline constexpr char kClassId[] = "ClassID";
inline constexpr char kObject[] = "Object";
}  // namespace Names

// How a field's value travels beyond what its member type says.
enum class FieldForm {
  kPlain,
  // A byte vector written as the current obscurer obscures it and unobscured when read.
  kObscured,
};

// How a reader treats one field.
enum class ReadRule {
  // The field's Common::Error is dropped and the field keeps what it held.
  kCatchEach,
  // The field's failure passes to the reader's caller.
  kNoCatch,
};

// One row of a type's table: the key, the member, its form and its reader rule. The module
// number, the type record and the way the value is written follow from the member's type.
template <typename Owner, typename Member, FieldForm kFieldForm, ReadRule kReadRule>
struct FieldSpec {
  using OwnerType = Owner;
  using MemberType = Member;
  static constexpr FieldForm kForm = kFieldForm;
  static constexpr ReadRule kRule = kReadRule;
  const char* Key;
  Member Owner::*Pointer;
};

template <FieldForm kForm = FieldForm::kPlain, ReadRule kRule = ReadRule::kCatchEach, typename Owner,
          typename Member>
constexpr FieldSpec<Owner, Member, kForm, kRule> Field(const char* key, Member Owner::*member) {
  return {key, member};
}

// Specialised per data type T with: kModule (the module number of T's namespace), kFields (a
// tuple of Field rows in write order), for a type with field traits a static function
// FieldTraits() returning its FieldMetaInfoMap, and for a record whose equality and printout
// walk the same rows `static constexpr bool kDescribes = true` (record_members.h). Its type
// record is GetMetaInfo<T>().
template <typename T>
struct Table;

template <typename T>
concept Tabled = requires {
  Table<T>::kModule;
  Table<T>::kFields;
};

// A table with `static constexpr bool kReadWhole = true` is read into a default value that
// replaces the target only once every field was read, so a failure leaves the target whole.
template <typename T>
concept ReadsWhole = requires {
  requires Table<T>::kReadWhole;
};

template <typename T>
concept HasFieldTraits = requires {
  { Table<T>::FieldTraits() } -> std::same_as<const FieldMetaInfoMap&>;
};

// How one value of type T is written under a key and read back: kModule, TypeInfo(),
// Write(serializer, key, value) and, unless the form is write-only, Read(deserializer, key,
// value). Specialised below per form; types with hand-written forms add their own.
template <typename T, typename Enable = void>
struct Codec;

template <typename T>
concept Encodable = requires(Serializer& s, const Key& k, const T& v) { Codec<T>::Write(s, k, v); };

template <typename T>
concept Decodable = requires(Deserializer& d, const Key& k, T& v) { Codec<T>::Read(d, k, v); };

template <typename T>
struct IsScalar
    : std::bool_constant<std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, Common::Guid> ||
                         std::is_same_v<T, Common::Error> || std::is_same_v<T, std::u16string> ||
                         std::is_same_v<T, uint32_t> || std::is_same_v<T, double> || std::is_same_v<T, uint64_t> ||
                         std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                         std::is_same_v<T, std::string> || std::is_same_v<T, int16_t> ||
                         std::is_same_v<T, uint16_t> || std::is_same_v<T, std::vector<uint8_t>> ||
                         std::is_same_v<T, SharedBlob>> {};

// What the deserializer's Read takes for a scalar of type T (its 64-bit overloads name
// `long long` types).
template <typename T>
using ReadTarget = std::conditional_t<std::is_same_v<T, uint64_t>, unsigned long long,
                                      std::conditional_t<std::is_same_v<T, int64_t>, long long, T>>;

// A scalar: the serializer's operation of its kind under the key itself.
template <typename T>
struct Codec<T, std::enable_if_t<IsScalar<T>::value>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const T& value) { serializer.Write(key, value); }
  static void Read(Deserializer& deserializer, const Key& key, T& value) {
    if constexpr (std::is_same_v<ReadTarget<T>, T>) {
      deserializer.Read(key, value);
    } else {
      ReadTarget<T> read = value;
      deserializer.Read(key, read);
      value = static_cast<T>(read);
    }
  }
};

template <Tabled T>
void WriteFields(Serializer& serializer, const T& value);
template <Tabled T>
void ReadFields(Deserializer& deserializer, T& value);

// A nested table type: an object under the key holding the type's fields.
template <Tabled T>
struct Codec<T> {
  static constexpr uint64_t kModule = Table<T>::kModule;
  static const MetaInfo& TypeInfo() { return GetMetaInfo<T>(); }
  static void Write(Serializer& serializer, const Key& key, const T& value) {
    BorrowedObjectScope object(serializer, key);
    WriteFields(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, T& value) {
    BorrowedDeserializationScope node(deserializer, key);
    ReadFields(deserializer, value);
  }
};

// An enumeration: an object under the key holding its name.
template <NamedEnum E>
struct Codec<E> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const E& value) {
    BorrowedObjectScope object(serializer, key);
    WriteEnum(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, E& value) {
    BorrowedDeserializationScope node(deserializer, key);
    ReadEnum(deserializer, value);
  }
};

// Writes `value` under `name` inside a module scope of its type: a wrapper's "value", an
// element's "item", a map entry's "second".
template <Encodable X>
void WriteElement(Serializer& serializer, const char* name, const X& value) {
  FlagsScope flags(serializer, Codec<X>::kModule);
  const Key key(name, flags.Flags(), Codec<X>::TypeInfo(), EmptyMetaInfo(), false);
  Codec<X>::Write(serializer, key, value);
}

namespace Detail {

// The key of a fixed name, Flags 0 and no meta-information, made once and passed on by
// reference instead of one made per value.
template <const char* kName>
const Key& NamedKey() {
  static const Key key(kName, false);
  return key;
}

// The key WriteElement makes for an X under `kName`, made once for each flag word.
template <const char* kName, typename X, bool kFlagged>
const Key& ElementKey() {
  static const Key key(kName, kFlagged ? Codec<X>::kModule : 0, Codec<X>::TypeInfo(), EmptyMetaInfo(), false);
  return key;
}

}  // namespace Detail

// WriteElement of a fixed name.
template <const char* kName, Encodable X>
void WriteElement(Serializer& serializer, const X& value) {
  FlagsScope flags(serializer, Codec<X>::kModule);
  Codec<X>::Write(serializer,
                  flags.Changed() ? Detail::ElementKey<kName, X, true>() : Detail::ElementKey<kName, X, false>(),
                  value);
}

// F { "checked_type" { "is_init": bool, "value": X only when set } }; write-only.
template <Encodable X>
struct Codec<Core::Checked<X>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const Core::Checked<X>& value) {
    BorrowedObjectScope field(serializer, key);
    BorrowedObjectScope checked(serializer, Detail::NamedKey<Names::kCheckedType>());
    {
      FlagsScope flags(serializer, 0);
      serializer.Write(Detail::NamedKey<Names::kIsInit>(), value.IsInit);
    }
    if (value.IsInit) WriteElement<Names::kValue>(serializer, value.Value);
  }
};

// "optional_type" { "is_null": bool, "value": X only when not null }, into the object the
// caller opened for the field.
template <Encodable X>
void WriteOptionalType(Serializer& serializer, const Core::Optional<X>& value) {
  BorrowedObjectScope optional(serializer, Detail::NamedKey<Names::kOptionalType>());
  serializer.Write(Detail::NamedKey<Names::kIsNull>(), value.IsNull);
  if (!value.IsNull) WriteElement<Names::kValue>(serializer, value.Get());
}

// F { "optional_type" { "is_null": bool, "value": X only when not null } }. Once
// "optional_type" is entered the member is empty until a value has been read whole.
template <Encodable X>
struct Codec<Core::Optional<X>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const Core::Optional<X>& value) {
    BorrowedObjectScope field(serializer, key);
    WriteOptionalType(serializer, value);
  }
  static void Read(Deserializer& deserializer, const Key& key, Core::Optional<X>& value)
    requires Decodable<X>
  {
    BorrowedDeserializationScope field(deserializer, key);
    BorrowedDeserializationScope optional(deserializer, Detail::NamedKey<Names::kOptionalType>());
    value.Reset();
    bool is_null = true;
    deserializer.Read(Detail::NamedKey<Names::kIsNull>(), is_null);
    if (is_null) return;
    X read{};
    Codec<X>::Read(deserializer, Detail::NamedKey<Names::kValue>(), read);
    value.Set(std::move(read));
  }
};

// F { "raw_ptr" { "ptr_mark": u32, "ptr_value": X } }. A failure while reading leaves what was
// read before it.
template <Encodable X>
struct Codec<RawPointer<X>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const RawPointer<X>& value) {
    BorrowedObjectScope field(serializer, key);
    BorrowedObjectScope pointer(serializer, Detail::NamedKey<Names::kRawPtr>());
    serializer.Write(Detail::NamedKey<Names::kPtrMark>(), value.Mark);
    WriteElement<Names::kPtrValue>(serializer, value.Value);
  }
  static void Read(Deserializer& deserializer, const Key& key, RawPointer<X>& value)
    requires Decodable<X>
  {
    BorrowedDeserializationScope field(deserializer, key);
    BorrowedDeserializationScope pointer(deserializer, Detail::NamedKey<Names::kRawPtr>());
    deserializer.Read(Detail::NamedKey<Names::kPtrMark>(), value.Mark);
    Codec<X>::Read(deserializer, Detail::NamedKey<Names::kPtrValue>(), value.Value);
  }
};

// F { "shared_ptr" { "ClassID": text, "Object": X } }, "Object" with Flags 0 and no
// meta-information. Reading takes the class identity only where the node announces "ClassID";
// without it the identity is empty.
template <Encodable X>
struct Codec<PolymorphicPointer<X>> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const PolymorphicPointer<X>& value) {
    BorrowedObjectScope field(serializer, key);
    BorrowedObjectScope pointer(serializer, Detail::NamedKey<Names::kSharedPtr>());
    serializer.Write(Detail::NamedKey<Names::kClassId>(), value.ClassId);
    Codec<X>::Write(serializer, Detail::NamedKey<Names::kObject>(), value.Object);
  }
  static void Read(Deserializer& deserializer, const Key& key, PolymorphicPointer<X>& value)
    requires Decodable<X>
  {
    BorrowedDeserializationScope field(deserializer, key);
    BorrowedDeserializationScope pointer(deserializer, Detail::NamedKey<Names::kSharedPtr>());
    const Serialization::Key class_id(Names::kClassId, false);
    value.ClassId.clear();
    if (deserializer.GetNextKey() == class_id) deserializer.Read(class_id, value.ClassId);
    Codec<X>::Read(deserializer, Detail::NamedKey<Names::kObject>(), value.Object);
  }
};

namespace Detail {

template <typename C>
struct SequenceName;
template <typename X, typename A>
struct SequenceName<std::vector<X, A>> {
  static constexpr const char* kName = Names::kVector;
  static void WriteAware(ContainerAwareSerializer& aware, const Key& key, ContainerIterator& elements) {
    aware.WriteVector(key, elements);
  }
};
template <typename X, typename A>
struct SequenceName<std::list<X, A>> {
  static constexpr const char* kName = Names::kList;
  static void WriteAware(ContainerAwareSerializer& aware, const Key& key, ContainerIterator& elements) {
    aware.WriteList(key, elements);
  }
};

// The element key that readers compare NextKey with: "item", Flags 0, no meta-information.
inline const Key& ItemTemplateKey() {
  static const Key item(kItemKeyName, true);
  return item;
}

}  // namespace Detail

// A vector or a list: F { "vector" { "item" ... } } (or "list"), or the whole sequence to a
// container-aware serializer. Reading clears the member once its container node is entered.
template <typename C>
  requires requires { Detail::SequenceName<C>::kName; } && Encodable<typename C::value_type> &&
           (!std::is_same_v<C, std::vector<uint8_t>>)
struct Codec<C> {
  using X = typename C::value_type;
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const C& value) {
    if (ContainerAwareSerializer* aware = FindContainerAware(serializer)) {
      ValueIterator elements(value.begin(), value.end());
      Detail::SequenceName<C>::WriteAware(*aware, key, elements);
      return;
    }
    BorrowedObjectScope field(serializer, key);
    BorrowedObjectScope container(serializer, Detail::NamedKey<Detail::SequenceName<C>::kName>());
    for (const X& element : value) WriteElement<kItemKeyName>(serializer, element);
  }
  static void Read(Deserializer& deserializer, const Key& key, C& value)
    requires Decodable<X>
  {
    BorrowedDeserializationScope field(deserializer, key);
    BorrowedDeserializationScope container(deserializer, Detail::NamedKey<Detail::SequenceName<C>::kName>());
    value.clear();
    for (Serialization::Key next = deserializer.GetNextKey(); next == Detail::ItemTemplateKey();
         next = deserializer.GetNextKey()) {
      value.emplace_back();
      Codec<X>::Read(deserializer, next, value.back());
    }
  }
};

// A map: F { "map" { "item" { "first": K, "second": V } ... } }, or one value per entry to a
// container-aware serializer. Reading clears the member once "map" is entered; the first
// entry of a key wins.
template <typename K, typename V, typename Less, typename A>
  requires Encodable<K> && Encodable<V>
struct Codec<std::map<K, V, Less, A>> {
  using C = std::map<K, V, Less, A>;
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const C& value) {
    if (ContainerAwareSerializer* aware = FindContainerAware(serializer)) {
      MapIterator entries(value.begin(), value.end());
      aware->WriteMap(key, entries);
      return;
    }
    BorrowedObjectScope field(serializer, key);
    BorrowedObjectScope container(serializer, Detail::NamedKey<Names::kMap>());
    for (const auto& [entry_key, entry_value] : value) {
      FlagsScope flags(serializer, 0);
      BorrowedObjectScope item(serializer, Detail::NamedKey<kItemKeyName>());
      Codec<K>::Write(serializer, Detail::NamedKey<Names::kFirst>(), entry_key);
      WriteElement<Names::kSecond>(serializer, entry_value);
    }
  }
  static void Read(Deserializer& deserializer, const Key& key, C& value)
    requires Decodable<K> && Decodable<V>
  {
    BorrowedDeserializationScope field(deserializer, key);
    BorrowedDeserializationScope container(deserializer, Detail::NamedKey<Names::kMap>());
    value.clear();
    for (Serialization::Key next = deserializer.GetNextKey(); next == Detail::ItemTemplateKey();
         next = deserializer.GetNextKey()) {
      K entry_key{};
      V entry_value{};
      {
        BorrowedDeserializationScope item(deserializer, next);
        Codec<K>::Read(deserializer, Detail::NamedKey<Names::kFirst>(), entry_key);
        Codec<V>::Read(deserializer, Detail::NamedKey<Names::kSecond>(), entry_value);
      }
      value.emplace(std::move(entry_key), std::move(entry_value));
    }
  }
};

// An element of a table type, a scalar or an enum, as a container-aware serializer's
// iterators write it under "item".
template <typename T>
struct ItemWriter<T, std::enable_if_t<Encodable<T> && !std::is_same_v<T, std::u16string>>> {
  static void Write(Serializer& serializer, const Key& key, const T& value) { Codec<T>::Write(serializer, key, value); }
};

namespace Detail {

template <typename Owner>
const MetaInfo& FieldInfoOf(const char* name) {
  if constexpr (HasFieldTraits<Owner>) {
    return Table<Owner>::FieldTraits().Find(name);
  } else {
    (void)name;
    return EmptyMetaInfo();
  }
}

// The I-th field row of T's table.
template <typename T, size_t I>
using FieldAt = std::tuple_element_t<I, std::remove_cv_t<decltype(Table<T>::kFields)>>;

// The key of the I-th field of T's table as a writer writes it, made once for each flag word.
template <typename T, size_t I, bool kFlagged>
const Key& FieldWriteKey() {
  using Spec = FieldAt<T, I>;
  using X = typename Spec::MemberType;
  static const Key key(std::get<I>(Table<T>::kFields).Key, kFlagged ? Codec<X>::kModule : 0, Codec<X>::TypeInfo(),
                       FieldInfoOf<typename Spec::OwnerType>(std::get<I>(Table<T>::kFields).Key), false);
  return key;
}

// The key of the I-th field of T's table as a reader asks for it, made once.
template <typename T, size_t I>
const Key& FieldReadKey() {
  static const Key key(std::get<I>(Table<T>::kFields).Key, false);
  return key;
}

template <typename T, size_t I>
void WriteField(Serializer& serializer, const T& value) {
  using Spec = FieldAt<T, I>;
  using X = typename Spec::MemberType;
  static_assert(Encodable<X>, "a field's member type has no writer");
  const Spec& field = std::get<I>(Table<T>::kFields);
  const typename Spec::OwnerType& owner = value;
  FlagsScope flags(serializer, Codec<X>::kModule);
  const Key& key = flags.Changed() ? FieldWriteKey<T, I, true>() : FieldWriteKey<T, I, false>();
  if constexpr (Spec::kForm == FieldForm::kObscured) {
    static_assert(std::is_same_v<X, std::vector<uint8_t>>, "only byte vectors travel obscured");
    Codec<X>::Write(serializer, key, ObscureBytes(owner.*field.Pointer));
  } else {
    Codec<X>::Write(serializer, key, owner.*field.Pointer);
  }
}

template <typename Spec>
void ReadFieldValue(Deserializer& deserializer, const Key& key, const Spec& field, typename Spec::OwnerType& owner) {
  using X = typename Spec::MemberType;
  if constexpr (Spec::kForm == FieldForm::kObscured) {
    // Assigned only once unobscured, so a failure leaves the member as it was.
    X read{};
    Codec<X>::Read(deserializer, key, read);
    owner.*field.Pointer = UnobscureBytes(read);
  } else {
    Codec<X>::Read(deserializer, key, owner.*field.Pointer);
  }
}

template <typename T, size_t I, typename Target>
void ReadField(Deserializer& deserializer, Target& value) {
  using Spec = FieldAt<T, I>;
  using X = typename Spec::MemberType;
  const Spec& field = std::get<I>(Table<T>::kFields);
  typename Spec::OwnerType& owner = value;
  if constexpr (!Decodable<X>) {
    // A write-only form: nothing to read.
    (void)deserializer, (void)field, (void)owner;
  } else if constexpr (Spec::kRule == ReadRule::kNoCatch) {
    ReadFieldValue(deserializer, FieldReadKey<T, I>(), field, owner);
  } else {
    const Key& key = FieldReadKey<T, I>();
    // A missing field keeps what it held without a failure made and caught for it.
    if (!deserializer.HasKey(key)) return;
    try {
      ReadFieldValue(deserializer, key, field, owner);
    } catch (const Common::Error&) {
      // The field keeps what it held; the next field is read.
    }
  }
}

}  // namespace Detail

// Writes the fields of `value` in table order into the object the caller opened.
template <Tabled T>
void WriteFields(Serializer& serializer, const T& value) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    (Detail::WriteField<T, I>(serializer, value), ...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cv_t<decltype(Table<T>::kFields)>>>());
}

// Reads the fields of `value` in table order from the node the caller entered.
template <Tabled T>
void ReadFields(Deserializer& deserializer, T& value) {
  const auto read_all = [&deserializer]<size_t... I>(T& target, std::index_sequence<I...>) {
    (Detail::ReadField<T, I>(deserializer, target), ...);
  };
  constexpr auto kIndexes =
      std::make_index_sequence<std::tuple_size_v<std::remove_cv_t<decltype(Table<T>::kFields)>>>();
  if constexpr (ReadsWhole<T>) {
    T read{};
    read_all(read, kIndexes);
    value = std::move(read);
  } else {
    read_all(value, kIndexes);
  }
}

// True when every field of the table compares equal.
template <Tabled T>
bool FieldsEqual(const T& a, const T& b) {
  return std::apply([&](const auto&... fields) { return ((a.*fields.Pointer == b.*fields.Pointer) && ...); },
                    Table<T>::kFields);
}

}  // namespace Serialization

// Defines the stream operators of a table type through its table, in the type's namespace:
//   SERIALIZATION_FIELD_STREAMS(Schedule)
#define SERIALIZATION_FIELD_STREAMS(Type)                                                          \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value) { \
    Serialization::WriteFields(serializer, value);                                                  \
    return serializer;                                                                              \
  }                                                                                                 \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value) { \
    Serialization::ReadFields(deserializer, value);                                                 \
    return deserializer;                                                                            \
  }
