// A narrow UTF-8 text as a string unit.
#include "enterprise/managers/vesk/qeb/common/narrow_string_unit.h"

#include <string>

#include "core/common/string.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

std::unique_ptr<Lyx::Construction::Unit> NarrowStringToUnit(const char* text,
                                                            const Lyx::Construction::UnitFactory& factory) {
  if (text == nullptr) text = "";
  // Plain ASCII, the usual case, is widened byte by byte.
  const char* end = text;
  while (*end != '\0' && static_cast<unsigned char>(*end) < 0x80) ++end;
  if (*end == '\0') return factory.CreateString(Common::String(text, end));
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
    serializer->Write(Serialization::Key("Root", false), std::string(text));
  }
  return unit;
}
