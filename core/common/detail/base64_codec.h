// Base64 coding over any code-unit type, shared by the UTF-16 and the 8-bit forms.
#pragma once
#include <cstdint>
#include <type_traits>

namespace Common::Detail {

inline constexpr uint8_t kBase64TableInvalid = 0x40;
inline constexpr uint8_t kBase64TableSkip = 0x41;
inline constexpr uint8_t kBase64TablePad = 0x42;

// Writes 4 units for every started group of three bytes (fewer without pad); returns the end.
template <typename Unit>
Unit* Base64Encode(Unit* out, const uint8_t* begin, const uint8_t* end, const char* alphabet,
                   bool pad) {
  const auto put = [&](unsigned index) {
    *out++ = static_cast<Unit>(static_cast<unsigned char>(alphabet[index]));
  };
  const uint8_t* in = begin;
  for (; end - in >= 3; in += 3) {
    put(in[0] >> 2);
    put(((in[0] & 3u) << 4) | (in[1] >> 4));
    put(((in[1] & 15u) << 2) | (in[2] >> 6));
    put(in[2] & 63u);
  }
  if (end - in == 1) {
    put(in[0] >> 2);
    put((in[0] & 3u) << 4);
    if (pad) {
      *out++ = static_cast<Unit>('=');
      *out++ = static_cast<Unit>('=');
    }
  } else if (end - in == 2) {
    put(in[0] >> 2);
    put(((in[0] & 3u) << 4) | (in[1] >> 4));
    put((in[1] & 15u) << 2);
    if (pad) *out++ = static_cast<Unit>('=');
  }
  return out;
}

// Decodes through a 128-entry table (digit values 0..63, or the markers above); returns the end
// of the written bytes, or nullptr when the input is not valid. See the public header for the
// rules of the strict mode.
template <typename Unit>
uint8_t* Base64Decode(uint8_t* out, const Unit* begin, const Unit* end, const uint8_t* table,
                      bool strict) {
  using Wide = std::make_unsigned_t<Unit>;
  // Table entry of a unit, or the invalid marker for one past 7 bits.
  const auto entry = [table](Unit unit) -> uint8_t {
    const auto value = static_cast<Wide>(unit);
    return value < 128 ? table[value] : kBase64TableInvalid;
  };
  uint32_t accumulator = 0;
  int count = 0;
  const Unit* in = begin;
  for (; in != end; ++in) {
    const uint8_t value = entry(*in);
    if (value == kBase64TableSkip) continue;
    if (value == kBase64TablePad) break;
    if (value >= 64) return nullptr;
    accumulator = (accumulator << 6) | value;
    if (++count == 4) {
      *out++ = static_cast<uint8_t>(accumulator >> 16);
      *out++ = static_cast<uint8_t>(accumulator >> 8);
      *out++ = static_cast<uint8_t>(accumulator);
      accumulator = 0;
      count = 0;
    }
  }
  if (!strict) {
    // The data ends at the first pad or at the end; a partial group gives what bits it holds.
    if (count == 2) {
      *out++ = static_cast<uint8_t>(accumulator >> 4);
    } else if (count == 3) {
      *out++ = static_cast<uint8_t>(accumulator >> 10);
      *out++ = static_cast<uint8_t>(accumulator >> 2);
    }
    return out;
  }
  if (in == end) return count == 0 ? out : nullptr;
  // At a pad character.
  if (count == 2) {
    for (++in; in != end && entry(*in) == kBase64TableSkip; ++in) {
    }
    if (in == end || entry(*in) != kBase64TablePad) return nullptr;
    *out++ = static_cast<uint8_t>(accumulator >> 4);
  } else if (count == 3) {
    *out++ = static_cast<uint8_t>(accumulator >> 10);
    *out++ = static_cast<uint8_t>(accumulator >> 2);
  } else {
    return nullptr;
  }
  for (++in; in != end; ++in) {
    if (entry(*in) != kBase64TableSkip) return nullptr;
  }
  return out;
}

}  // namespace Common::Detail
