// A small record with a field of every form that writers produce, its writer and its reader
// over the serializer interfaces, and the property the object-model deserializer's fuzz
// target checks: whatever unit the reader is given, only Common::Error leaves a read, the
// unit is left as it was, and the record read, written and read again gives the same unit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"

namespace LyxDeserializerFuzz {

using Serialization::Key;

enum class Mode : uint32_t { kIdle = 0, kBusy = 1 };

// A nested record of another module (7).
struct Inner {
  std::u16string Name;
  uint32_t Level = 0;
  bool operator==(const Inner&) const = default;
};

struct Sample {
  bool Flag = false;
  uint8_t Small = 0;
  Common::Guid Id;
  std::u16string Title;
  uint32_t Count = 0;
  double Ratio = 0;
  unsigned long long Big = 0;
  int Delta = 0;
  long long Offset = 0;
  std::string Label;
  short Tiny = 0;
  unsigned short Port = 0;
  std::vector<uint8_t> Bytes;
  Mode State = Mode::kIdle;
  std::vector<long long> Values;
  std::map<std::string, uint32_t> Names;
  bool LimitIsNull = true;
  uint32_t Limit = 0;
  bool ChildIsNull = true;
  Inner Child;
  std::vector<Inner> Items;
  uint32_t PointerMark = 0;
  Inner Pointer;
  std::u16string ShapeClass;
  Inner Shape;
  std::unique_ptr<Lyx::Construction::Unit> Extra;
  // What the reader found as versions: the root's and the child's.
  uint64_t RootVersion = 0;
  uint64_t ChildVersion = 0;
};

inline const Serialization::MetaInfo& SampleInfo() {
  static const Serialization::MetaInfo info =
      Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Test::Sample"}});
  return info;
}

inline const Serialization::MetaInfo& InnerInfo() {
  static const Serialization::MetaInfo info =
      Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Test::Inner"}});
  return info;
}

inline const Serialization::MetaInfo& ObscuredInfo() {
  static const Serialization::MetaInfo info = Serialization::MakeMetaInfo({{"Obscured", Serialization::kNilValue, ""}});
  return info;
}

inline Key Named(const char* name) { return Key(name, false); }

inline void WriteInner(Serialization::Serializer& s, const Inner& inner) {
  s.Write(Named("Name"), inner.Name);
  s.Write(Named("Level"), inner.Level);
}

// A nested Inner field F of module 7.
inline void WriteInnerField(Serialization::Serializer& s, const char* name, const Inner& inner) {
  Serialization::FlagsScope flags(s, 7);
  Serialization::ObjectScope object(s, Key(name, flags.Flags(), InnerInfo(), nullptr, false));
  WriteInner(s, inner);
}

inline void WriteSample(Serialization::Serializer& s, const Sample& v) {
  s.Write(Named("Flag"), v.Flag);
  s.Write(Named("Small"), v.Small);
  s.Write(Named("Id"), v.Id);
  s.Write(Key("Title", 0, nullptr, ObscuredInfo(), false), v.Title);
  s.Write(Named("Count"), v.Count);
  s.Write(Named("Ratio"), v.Ratio);
  s.Write(Named("Big"), static_cast<uint64_t>(v.Big));
  s.Write(Named("Delta"), static_cast<int32_t>(v.Delta));
  s.Write(Named("Offset"), static_cast<int64_t>(v.Offset));
  s.Write(Named("Label"), v.Label);
  s.Write(Named("Tiny"), static_cast<int16_t>(v.Tiny));
  s.Write(Named("Port"), static_cast<uint16_t>(v.Port));
  s.Write(Named("Bytes"), v.Bytes);
  {
    Serialization::ObjectScope field(s, Named("State"));
    s.Write(Named("Mode"), std::string(v.State == Mode::kBusy ? "Busy" : "Idle"));
  }
  {
    Serialization::ObjectScope field(s, Named("Values"));
    Serialization::ObjectScope container(s, Named("vector"));
    for (const long long value : v.Values) s.Write(Named("item"), static_cast<int64_t>(value));
  }
  {
    Serialization::ObjectScope field(s, Named("Names"));
    Serialization::ObjectScope container(s, Named("map"));
    for (const auto& [name, number] : v.Names) {
      Serialization::ObjectScope item(s, Named("item"));
      s.Write(Named("first"), name);
      s.Write(Named("second"), number);
    }
  }
  {
    Serialization::ObjectScope field(s, Named("Limit"));
    Serialization::ObjectScope optional(s, Named("optional_type"));
    s.Write(Named("is_null"), v.LimitIsNull);
    if (!v.LimitIsNull) s.Write(Named("value"), v.Limit);
  }
  {
    Serialization::ObjectScope field(s, Named("Child"));
    Serialization::ObjectScope optional(s, Named("optional_type"));
    s.Write(Named("is_null"), v.ChildIsNull);
    if (!v.ChildIsNull) WriteInnerField(s, "value", v.Child);
  }
  {
    Serialization::ObjectScope field(s, Named("Items"));
    Serialization::ObjectScope container(s, Named("list"));
    for (const Inner& item : v.Items) WriteInnerField(s, "item", item);
  }
  {
    Serialization::ObjectScope field(s, Named("Pointer"));
    Serialization::ObjectScope pointer(s, Named("raw_ptr"));
    s.Write(Named("ptr_mark"), v.PointerMark);
    WriteInnerField(s, "ptr_value", v.Pointer);
  }
  {
    Serialization::ObjectScope field(s, Named("Shape"));
    Serialization::ObjectScope pointer(s, Named("shared_ptr"));
    s.Write(Named("ClassID"), v.ShapeClass);
    Serialization::ObjectScope object(s, Named("Object"));
    WriteInner(s, v.Shape);
  }
  {
    Serialization::ObjectScope field(s, Named("Extra"));
    Lyx::Serialization::WriteOwnedUnit(s, v.Extra);
  }
}

// Runs `read`; a Common::Error is dropped and the field keeps what it holds.
template <typename F>
void Field(F&& read) {
  try {
    read();
  } catch (const Common::Error&) {
  }
}

inline void ReadInner(Serialization::Deserializer& d, Inner& inner) {
  Field([&] { d.Read(Named("Name"), inner.Name); });
  Field([&] { d.Read(Named("Level"), inner.Level); });
}

inline void ReadSample(Serialization::Deserializer& d, Sample& v) {
  v.RootVersion = d.GetSubjectVersion();
  Field([&] { d.Read(Named("Flag"), v.Flag); });
  Field([&] { d.Read(Named("Small"), v.Small); });
  Field([&] { d.Read(Named("Id"), v.Id); });
  Field([&] { d.Read(Named("Title"), v.Title); });
  Field([&] { d.Read(Named("Count"), v.Count); });
  Field([&] { d.Read(Named("Ratio"), v.Ratio); });
  Field([&] { d.Read(Named("Big"), v.Big); });
  Field([&] { d.Read(Named("Delta"), v.Delta); });
  Field([&] { d.Read(Named("Offset"), v.Offset); });
  Field([&] { d.Read(Named("Label"), v.Label); });
  Field([&] { d.Read(Named("Tiny"), v.Tiny); });
  Field([&] { d.Read(Named("Port"), v.Port); });
  Field([&] { d.Read(Named("Bytes"), v.Bytes); });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("State"));
    std::string name;
    d.Read(Named("Mode"), name);
    v.State = name == "Busy" ? Mode::kBusy : Mode::kIdle;
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Values"));
    Serialization::DeserializationScope container(d, Named("vector"));
    v.Values.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      v.Values.emplace_back();
      d.Read(next, v.Values.back());
    }
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Names"));
    Serialization::DeserializationScope container(d, Named("map"));
    v.Names.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      Serialization::DeserializationScope entry(d, next);
      std::string name;
      uint32_t number = 0;
      d.Read(Named("first"), name);
      d.Read(Named("second"), number);
      v.Names.emplace(name, number);
    }
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Limit"));
    Serialization::DeserializationScope optional(d, Named("optional_type"));
    v.LimitIsNull = true;
    v.Limit = 0;
    bool is_null = true;
    d.Read(Named("is_null"), is_null);
    if (is_null) return;
    uint32_t limit = 0;
    d.Read(Named("value"), limit);
    v.LimitIsNull = false;
    v.Limit = limit;
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Child"));
    Serialization::DeserializationScope optional(d, Named("optional_type"));
    v.ChildIsNull = true;
    v.Child = Inner();
    bool is_null = true;
    d.Read(Named("is_null"), is_null);
    if (is_null) return;
    Inner child;
    Serialization::DeserializationScope value(d, Named("value"));
    v.ChildVersion = d.GetSubjectVersion();
    ReadInner(d, child);
    v.ChildIsNull = false;
    v.Child = child;
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Items"));
    Serialization::DeserializationScope container(d, Named("list"));
    v.Items.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      v.Items.emplace_back();
      Serialization::DeserializationScope element(d, next);
      ReadInner(d, v.Items.back());
    }
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Pointer"));
    Serialization::DeserializationScope pointer(d, Named("raw_ptr"));
    Field([&] { d.Read(Named("ptr_mark"), v.PointerMark); });
    Serialization::DeserializationScope value(d, Named("ptr_value"));
    ReadInner(d, v.Pointer);
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Shape"));
    Serialization::DeserializationScope pointer(d, Named("shared_ptr"));
    if (d.GetNextKey() == Key("ClassID", false)) d.Read(Named("ClassID"), v.ShapeClass);
    Serialization::DeserializationScope object(d, Named("Object"));
    ReadInner(d, v.Shape);
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Named("Extra"));
    Lyx::Serialization::ReadOwnedUnit(d, v.Extra);
  });
}

// The unit form of `sample` written under "Root" with Flags 1.
inline std::unique_ptr<Lyx::Construction::Unit> SampleToUnit(const Sample& sample) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Lyx::GetDefaultUnitFactory(), unit);
  {
    Serialization::ObjectScope root(*s, Key("Root", 1, SampleInfo(), nullptr, false));
    WriteSample(*s, sample);
  }
  s.reset();
  return unit;
}

// Reads a Sample from `root` (may be null) through "Root". A failure to enter "Root" passes on.
inline void UnitToSample(const Lyx::View::Unit* root, Sample& sample) {
  std::unique_ptr<Serialization::Deserializer> d =
      Lyx::Serialization::CreateDeserializer(root, 0, Lyx::GetDefaultUnitFactory());
  Serialization::DeserializationScope scope(*d, Named("Root"));
  ReadSample(*d, sample);
}

inline bool SameBytes(const Lyx::View::Unit* a, const Lyx::View::Unit* b) {
  if (a == nullptr || b == nullptr) return a == b;
  Lyx::ByteArray left;
  Lyx::ByteArray right;
  Lyx::Util::UnitToBinary(*a, left);
  Lyx::Util::UnitToBinary(*b, right);
  return left == right;
}

// Reads the unit byte form `data`, then a Sample from it; writes that Sample and reads it
// again. Only Common::Error may leave a read; the unit must be unchanged by reading; the two
// written forms must have the same bytes. False with the reason in `why` otherwise.
inline bool ReadWriteReadAgrees(const uint8_t* data, size_t size, std::string& why) {
  std::unique_ptr<Lyx::Construction::Unit> input;
  try {
    input = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), Lyx::GetDefaultUnitFactory());
  } catch (const Common::Error&) {
    return true;
  }
  Lyx::ByteArray before;
  if (input != nullptr) Lyx::Util::UnitToBinary(*input, before);
  Sample first;
  try {
    UnitToSample(input.get(), first);
  } catch (const Common::Error&) {
    return true;
  }
  if (input != nullptr) {
    Lyx::ByteArray after;
    Lyx::Util::UnitToBinary(*input, after);
    if (after != before) {
      why = "reading changed the unit";
      return false;
    }
  }
  std::unique_ptr<Lyx::Construction::Unit> written;
  try {
    written = SampleToUnit(first);
  } catch (const Common::Error& e) {
    why = "the record read does not write: code " + std::to_string(e.GetCode());
    return false;
  }
  Sample second;
  try {
    UnitToSample(written.get(), second);
  } catch (const Common::Error& e) {
    why = "the written record does not read: code " + std::to_string(e.GetCode());
    return false;
  }
  std::unique_ptr<Lyx::Construction::Unit> again = SampleToUnit(second);
  if (!SameBytes(written.get(), again.get())) {
    why = "the record written again has another byte form";
    return false;
  }
  return true;
}

}  // namespace LyxDeserializerFuzz
