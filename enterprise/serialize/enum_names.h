// Enumerations written and read by the names of their enumerators.
//
//   template <> struct Serialization::EnumTable<StagingRunType> {
//     static constexpr const char* kTypeName = "StagingRunType";
//     static constexpr EnumName kNames[] = {{0, "STAGING_RUN_TYPE_BEFORE_BACKUP"}, ...};
//     static constexpr EnumSite kSite = {"staging_common", 35};
//   };
#pragma once
#include <cstdint>
#include <span>
#include <type_traits>

namespace Serialization {

class Serializer;
class Deserializer;

inline constexpr uint32_t kErrorInvalidEnumValue = 0x9c0008;

struct EnumName {
  uint32_t Value;
  const char* Name;
};

// Where the writer and reader of an enumeration stand: the source unit named in their errors
// and the line of the writer.
struct EnumSite {
  const char* Unit;
  uint32_t WriterLine;
};

// Specialised per enumeration E: kTypeName (the key of the name), kNames (in declaration
// order) and kSite.
template <typename E>
struct EnumTable;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumTable<E>::kTypeName;
  EnumTable<E>::kNames;
  EnumTable<E>::kSite;
};

// Writes the name of `value` as the narrow text `type_name`. A value without a name is
// written as its decimal text read as a signed 32-bit number, after tracing 0x9c0008 at level
// 3 and a safe assertion; nothing is thrown for it. Errors of the serializer pass through.
void WriteEnumName(Serializer& serializer, const char* type_name, std::span<const EnumName> names, uint32_t value,
                   const EnumSite& site);

// Reads the narrow text `type_name` and returns the value of that name. An unknown name
// traces 0x9c0008 at level 3, asserts, and gives the low 32 bits of the signed decimal
// number at the text's start (0 when there is none). A failed read throws, as the
// deserializer does.
uint32_t ReadEnumName(Deserializer& deserializer, const char* type_name, std::span<const EnumName> names,
                      const EnumSite& site);

template <NamedEnum E>
void WriteEnum(Serializer& serializer, E value) {
  WriteEnumName(serializer, EnumTable<E>::kTypeName, EnumTable<E>::kNames, static_cast<uint32_t>(value),
                EnumTable<E>::kSite);
}

// `value` is changed only when the name was read.
template <NamedEnum E>
void ReadEnum(Deserializer& deserializer, E& value) {
  value = static_cast<E>(ReadEnumName(deserializer, EnumTable<E>::kTypeName, EnumTable<E>::kNames, EnumTable<E>::kSite));
}

}  // namespace Serialization

// Defines the stream operators of a named enumeration, in the enumeration's namespace.
#define SERIALIZATION_ENUM_STREAMS(Type)                                                           \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value) { \
    Serialization::WriteEnum(serializer, value);                                                    \
    return serializer;                                                                              \
  }                                                                                                 \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value) { \
    Serialization::ReadEnum(deserializer, value);                                                   \
    return deserializer;                                                                            \
  }
