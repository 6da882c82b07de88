// The property the value-text fuzz target checks, shared with the test that replays its inputs:
// the text of a unit made from the bytes, read back into a new unit of the same kind, gives the
// same text.
#pragma once
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/unit_value_text.h"

namespace ValueTextFuzz {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

// The first byte picks the kind (boolean to error, 1 to 14); the rest is the value: integers
// and the double from up to 8 little-endian bytes, the GUID from 16, a blob from all of them,
// a string from all as UTF-16 little-endian units, an error from a 4-byte code and then units.
inline UnitPtr UnitOf(const uint8_t* data, size_t size, uint32_t& kind) {
  const Lyx::Construction::UnitFactory& f = Lyx::GetDefaultUnitFactory();
  kind = size == 0 ? 1 : data[0] % 14 + 1;
  const uint8_t* rest = size == 0 ? data : data + 1;
  const size_t n = size == 0 ? 0 : size - 1;
  uint64_t bits = 0;
  for (size_t i = 0; i < n && i < 8; ++i) bits |= static_cast<uint64_t>(rest[i]) << (8 * i);
  const auto units = [](const uint8_t* bytes, size_t count) {
    Common::String text(count / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
  };
  switch (kind) {
    case 1: return f.CreateBoolean((bits & 1) != 0);
    case 2: return f.CreateByte(static_cast<unsigned char>(bits));
    case 3: return f.CreateSByte(static_cast<signed char>(bits));
    case 4: return f.CreateWord(static_cast<unsigned short>(bits));
    case 5: return f.CreateSWord(static_cast<short>(bits));
    case 6: return f.CreateDWord(static_cast<unsigned int>(bits));
    case 7: return f.CreateSDWord(static_cast<int>(bits));
    case 8: return f.CreateQWord(bits);
    case 9: return f.CreateSQWord(static_cast<long long>(bits));
    case 10: {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return f.CreateDouble(value);
    }
    case 11: return f.CreateBlob(Lyx::ByteArray(rest, rest + n));
    case 12: {
      uint8_t raw[16] = {};
      std::memcpy(raw, rest, n < 16 ? n : 16);
      return f.CreateGuid(Common::Guid::FromBytes(std::span<const uint8_t, 16>(raw, 16)));
    }
    case 13: return f.CreateString(units(rest, n));
    default: {
      const uint32_t code = static_cast<uint32_t>(bits);
      const Common::String text = n > 4 ? units(rest + 4, n - 4) : Common::String();
      return f.CreateError(Common::Error(code, text.c_str(), COMMON_ERROR_LOCATION()));
    }
  }
}

// A unit of `kind` read back from `text` with the C library's number readers, the GUID reader
// and UTF-8 up to the first zero unit.
inline UnitPtr ReadBack(uint32_t kind, const Common::String& text) {
  const Lyx::Construction::UnitFactory& f = Lyx::GetDefaultUnitFactory();
  std::string utf8;
  Common::Utf16ToUtf8(utf8, text.data(), text.size());
  const char* c = utf8.c_str();
  switch (kind) {
    case 1: return f.CreateBoolean(utf8 == "1");
    case 2: return f.CreateByte(static_cast<unsigned char>(std::strtoll(c, nullptr, 10)));
    case 3: return f.CreateSByte(static_cast<signed char>(std::strtoll(c, nullptr, 10)));
    case 4: return f.CreateWord(static_cast<unsigned short>(std::strtoull(c, nullptr, 10)));
    case 5: return f.CreateSWord(static_cast<short>(std::strtoll(c, nullptr, 10)));
    case 6: return f.CreateDWord(static_cast<unsigned int>(std::strtoull(c, nullptr, 10)));
    case 7: return f.CreateSDWord(static_cast<int>(std::strtoll(c, nullptr, 10)));
    case 8: return f.CreateQWord(std::strtoull(c, nullptr, 10));
    case 9: return f.CreateSQWord(std::strtoll(c, nullptr, 10));
    case 10: {
      errno = 0;
      double value = std::strtod(c, nullptr);
      // The 16 digits of a double near the largest one may round past it; that text stands
      // for the largest double, not for infinity.
      if (errno == ERANGE && std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
      return f.CreateDouble(value);
    }
    case 11: return f.CreateBlob(Lyx::ByteArray(utf8.begin(), utf8.end()));
    case 12: {
      Common::Guid guid;
      guid.Parse(c);
      return f.CreateGuid(guid);
    }
    case 13: return f.CreateString(text);
    default: {
      char* end = nullptr;
      const auto code = static_cast<uint32_t>(std::strtoull(c, &end, 10));
      const size_t colon = text.find(u": ");
      const Common::String head = colon == Common::String::npos ? Common::String() : text.substr(colon + 2);
      return f.CreateError(Common::Error(code, head.c_str(), COMMON_ERROR_LOCATION()));
    }
  }
}

// True when the unit made from the bytes has a text and its read-back unit has the same one.
inline bool TextReadsBack(const uint8_t* data, size_t size, std::string& why) {
  uint32_t kind = 0;
  const UnitPtr unit = UnitOf(data, size, kind);
  Common::String text;
  if (!Serialization::UnitValueToString(*unit, text)) {
    why = "a scalar unit has no text";
    return false;
  }
  const UnitPtr again = ReadBack(kind, text);
  Common::String text_again;
  if (!Serialization::UnitValueToString(*again, text_again) || text_again != text) {
    why = "kind " + std::to_string(kind) + ": \"" + ConvertToUtf8(text) + "\" reads back as \"" +
          ConvertToUtf8(text_again) + "\"";
    return false;
  }
  return true;
}

}  // namespace ValueTextFuzz
