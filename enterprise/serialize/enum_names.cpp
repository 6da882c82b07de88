// Enumerations written and read by the names of their enumerators.
#include "enterprise/serialize/enum_names.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Serialization {
namespace {

// Base of the location number in both errors. The writer adds its site's line, so 35 gives a
// number ending in 3d7a, while the reader uses the base alone.
constexpr uint64_t kFileConstant = 0x6e2a94f0c18b3d57ull;
constexpr uint32_t kUnknownEnumTraceLevel = 3;
constexpr char kAssertExpression[] = "!\"Unknown value of enum!\"";
constexpr char kAssertFile[] = "../../../enterprise/serialize/utils";
constexpr int kWriterAssertLine = 104;
constexpr int kReaderAssertLine = 115;

}  // namespace

void WriteEnumName(Serializer& serializer, const char* type_name, std::span<const EnumName> names, uint32_t value,
                   const EnumSite& site) {
  const char* found = nullptr;
  for (const EnumName& entry : names) {
    // The first row with the value wins. If two names share a value, the earlier is written,
    // though the reader accepts both.
    if (entry.Value != value) continue;
    found = entry.Name;
    break;
  }
  std::string name;
  if (found != nullptr) {
    name = found;
  } else {
    // The signed form lets the reader restore the bits: 0xffffffff is written as "-1", which
    // strtoll and the casts turn back into 0xffffffff.
    name = std::to_string(static_cast<int32_t>(value));
    // Copying char by char into UTF-16 is valid because the number holds only ASCII digits and
    // perhaps a minus sign.
    const std::u16string text = u"Invalid enum value: " + std::u16string(name.begin(), name.end());
    const Common::Error error(kErrorInvalidEnumValue, text.c_str(),
                              Common::ErrorLocation{kFileConstant + site.WriterLine, site.Unit, "operator<<",
                                                    site.WriterLine});
    Common::TraceError(kUnknownEnumTraceLevel, error);
    Common::SafeAssert(kAssertExpression, kAssertFile, kWriterAssertLine);
  }
  serializer.Write(Key(type_name, false), name);
}

uint32_t ReadEnumName(Deserializer& deserializer, const char* type_name, std::span<const EnumName> names,
                      const EnumSite& site) {
  std::string name;
  // A failure here throws before any value is returned, which is why ReadEnum leaves its variable
  // unchanged.
  deserializer.Read(Key(type_name, false), name);
  for (const EnumName& entry : names) {
    // The match is exact and case-sensitive. Text with an embedded NUL never matches, since its
    // size exceeds the length strlen finds for an equal prefix.
    if (name.size() == std::strlen(entry.Name) && name == entry.Name) return entry.Value;
  }
  const Common::Error error(kErrorInvalidEnumValue, "SERIALIZER_ERROR_INVALID_ENUM_VALUE",
                            Common::ErrorLocation{kFileConstant, site.Unit, "operator>>", 0});
  Common::TraceError(kUnknownEnumTraceLevel, error);
  Common::SafeAssert(kAssertExpression, kAssertFile, kReaderAssertLine);
  // strtoll stops at the first byte that is no digit, and at an embedded NUL.
  const long long number = std::strtoll(name.c_str(), nullptr, 10);
  // Keeps the low 32 bits: "7x" gives 7, "x" gives 0 and "4294967297" gives 1. Numbers beyond 64
  // bits are clamped by strtoll first, so a huge positive one gives 0xffffffff.
  return static_cast<uint32_t>(static_cast<unsigned long long>(number));
}

}  // namespace Serialization
