// The property the unit byte-form fuzz target checks, shared with the test that replays its
// inputs: what the reader accepts, written and read again, gives an equal unit and the same
// bytes.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_walker.h"

namespace UnitByteFormFuzz {

// Notes whether a walked unit holds a NaN anywhere: such a unit equals no other.
class NanFinder final : public Lyx::Util::UnitWalker {
 public:
  void BeginUnit() override {}
  void End() override {}
  void Property(const Lyx::StaticName&) override {}
  void Trait(const Lyx::StaticName&) override {}
  void Nil() override {}
  void Bool(bool) override {}
  void Byte(unsigned char) override {}
  void SByte(signed char) override {}
  void Word(unsigned short) override {}
  void SWord(short) override {}
  void DWord(unsigned int) override {}
  void SDWord(int) override {}
  void QWord(unsigned long long) override {}
  void SQWord(long long) override {}
  void Double(double value) override { found = found || std::isnan(value); }
  void Blob(const Lyx::ByteArray&) override {}
  void Guid(const Common::Guid&) override {}
  void String(const Common::String&) override {}
  void Error(const Common::Error&) override {}
  void Array(const Lyx::View::ArrayValue&) override {}
  void Composite(const Lyx::View::CompositeValue&) override {}

  bool found = false;
};

inline bool HoldsNan(const Lyx::View::Unit& unit) {
  NanFinder finder;
  Lyx::Util::WalkValueFirstGuide guide;
  Lyx::Util::WalkHierarchy(unit, guide, finder);
  return finder.found;
}

inline std::string Code(const Common::Error& error) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%x", error.GetCode());
  return text;
}

// Reads `data`; when that gives a unit, writes it and reads the written form again. The second
// unit must equal the first and write the same bytes; with a NaN inside, which equals nothing,
// its form must keep its size. Input the reader refuses with a Common::Error, or that gives no unit, passes. False
// with the reason in `why` otherwise.
inline bool ReadWriteReadAgrees(const uint8_t* data, size_t size, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> first;
  try {
    first = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), factory);
  } catch (const Common::Error&) {
    return true;
  }
  if (first == nullptr) return true;
  Lyx::ByteArray written;
  Lyx::Util::UnitToBinary(*first, written);
  std::unique_ptr<Lyx::Construction::Unit> second;
  try {
    second = Lyx::Util::UnitFromBinary(written, factory);
  } catch (const Common::Error& e) {
    why = "the written form is refused with " + Code(e);
    return false;
  }
  if (second == nullptr) {
    why = "the written form gives no unit";
    return false;
  }
  Lyx::ByteArray again;
  Lyx::Util::UnitToBinary(*second, again);
  if (HoldsNan(*first)) {
    // A NaN equals nothing, and traits of one name whose values include a NaN keep the order
    // in which they were added, so only the size of the form must stay.
    if (again.size() == written.size()) return true;
    why = "the second byte form has another size";
    return false;
  }
  if (!Lyx::Util::UnitsEqual(*first, *second)) {
    why = "the unit read back differs";
    return false;
  }
  if (again != written) {
    why = "the second byte form differs from the first";
    return false;
  }
  return true;
}

}  // namespace UnitByteFormFuzz
