// A small record with a field of every form that writers produce, written and read through
// its field table: the record of the object-model deserializer's fuzz target (row 0).
#pragma once
#include <bit>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/serialize/unit_field.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace LyxDeserializerFuzz {

// EnumTable below pairs 0 with "Idle" and 1 with "Busy", so an enumerator added or renumbered here
// needs its pair changed there too.
enum class Mode : uint32_t { kIdle = 0, kBusy = 1 };

// A nested record of another module (7).
struct Inner {
  std::u16string Name;
  uint32_t Level = 0;
  bool operator==(const Inner&) const = default;
};

// Every member stands in three places: here, in the comparison below and in kFields of the table.
// One left out of kFields is not filled or written through the table, and one left out of the
// comparison can come back changed while the two values still count as equal.
struct Sample {
  bool Flag = false;
  uint8_t Small = 0;
  Common::Guid Id;
  std::u16string Title;
  uint32_t Count = 0;
  double Ratio = 0;
  uint64_t Big = 0;
  int32_t Delta = 0;
  int64_t Offset = 0;
  std::string Label;
  int16_t Tiny = 0;
  uint16_t Port = 0;
  std::vector<uint8_t> Bytes;
  Mode State = Mode::kIdle;
  std::vector<int64_t> Values;
  std::map<std::string, uint32_t> Names;
  Core::Optional<uint32_t> Limit;
  Core::Optional<Inner> Child;
  std::list<Inner> Items;
  Serialization::RawPointer<Inner> Pointer;
  Serialization::PolymorphicPointer<Inner> Shape;
  // An owning pointer, so a Sample can be moved but not copied. TableRowAgrees needs no copy: it
  // default-constructs both of its values and fills them by reading.
  std::unique_ptr<Lyx::Construction::Unit> Extra;

  // Field by field; Ratio by its bits (a NaN equals itself), Extra by its unit.
  bool operator==(const Sample& other) const {
    // std::tie holds references, so comparing copies no string or container. Ratio and Extra stay
    // out, because == on a double fails for NaN and == on the pointers would ask for the same
    // unit, not an equal one.
    const auto plain = [](const Sample& s) {
      return std::tie(s.Flag, s.Small, s.Id, s.Title, s.Count, s.Big, s.Delta, s.Offset, s.Label, s.Tiny, s.Port,
                      s.Bytes, s.State, s.Values, s.Names, s.Limit, s.Child, s.Items, s.Pointer, s.Shape);
    };
    if (plain(*this) != plain(other)) return false;
    // By bits 0.0 and -0.0 differ, although == calls them equal, so a lost sign is noticed too.
    if (std::bit_cast<uint64_t>(Ratio) != std::bit_cast<uint64_t>(other.Ratio)) return false;
    // With a null on either side the pointers themselves are compared: null with null is equal,
    // null with a unit is not. Past this line both can be dereferenced.
    if (Extra == nullptr || other.Extra == nullptr) return Extra == other.Extra;
    return Lyx::Util::UnitsEqual(*Extra, *other.Extra);
  }
};

// Built on the first call and then shared: each caller gets a reference to the same object.
inline const Serialization::MetaInfo& SampleInfo() {
  static const Serialization::MetaInfo info = Serialization::MakeTypeRecord("Test::Sample");
  return info;
}

inline const Serialization::MetaInfo& InnerInfo() {
  static const Serialization::MetaInfo info = Serialization::MakeTypeRecord("Test::Inner");
  return info;
}

}  // namespace LyxDeserializerFuzz

template <>
inline const Serialization::MetaInfo& Serialization::GetMetaInfo<LyxDeserializerFuzz::Sample>() {
  return LyxDeserializerFuzz::SampleInfo();
}

template <>
inline const Serialization::MetaInfo& Serialization::GetMetaInfo<LyxDeserializerFuzz::Inner>() {
  return LyxDeserializerFuzz::InnerInfo();
}

template <>
struct Serialization::EnumTable<LyxDeserializerFuzz::Mode> {
  static constexpr const char* kTypeName = "Mode";
  static constexpr EnumName kNames[] = {{0, "Idle"}, {1, "Busy"}};
  static constexpr EnumSite kSite = {"lyx_deserializer_property", 1};
};

template <>
struct Serialization::Table<LyxDeserializerFuzz::Inner> {
  using T = LyxDeserializerFuzz::Inner;
  // Differs from the 1 in Sample's table, so Child and Items put a record of one module inside a
  // record of another.
  static constexpr uint64_t kModule = 7;
  static constexpr auto kFields = std::make_tuple(Field("Name", &T::Name), Field("Level", &T::Level));
};

template <>
struct Serialization::Table<LyxDeserializerFuzz::Sample> {
  using T = LyxDeserializerFuzz::Sample;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(
      Field("Flag", &T::Flag), Field("Small", &T::Small), Field("Id", &T::Id), Field("Title", &T::Title),
      Field("Count", &T::Count), Field("Ratio", &T::Ratio), Field("Big", &T::Big), Field("Delta", &T::Delta),
      Field("Offset", &T::Offset), Field("Label", &T::Label), Field("Tiny", &T::Tiny), Field("Port", &T::Port),
      Field("Bytes", &T::Bytes), Field("State", &T::State), Field("Values", &T::Values), Field("Names", &T::Names),
      Field("Limit", &T::Limit), Field("Child", &T::Child), Field("Items", &T::Items),
      Field("Pointer", &T::Pointer), Field("Shape", &T::Shape), Field("Extra", &T::Extra));
  // The title carries the trait "Obscured" (the text itself travels as it is).
  static const FieldMetaInfoMap& FieldTraits() {
    static const FieldMetaInfoMap traits({{"Title", {{"Obscured", kNilValue, ""}}}});
    return traits;
  }
};
