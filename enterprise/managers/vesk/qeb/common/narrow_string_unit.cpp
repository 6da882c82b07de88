// A narrow UTF-8 text as a string unit.
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"

#include <string>

#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

std::unique_ptr<Lyx::Construction::Unit> NarrowStringToUnit(const char* text,
                                                            const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
    serializer->Write(Serialization::Key("Root", false), std::string(text == nullptr ? "" : text));
  }
  return unit;
}
