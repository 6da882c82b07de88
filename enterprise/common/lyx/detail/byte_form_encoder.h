// The items of the unit byte form, encoded onto any byte sink.
//
//   struct Sink { void Write(const uint8_t* data, uint32_t length); } sink;
//   Lyx::Detail::ByteFormEncoder<Sink> encoder(sink);
//   encoder.Tag('P');
//   encoder.Name(name);
#pragma once
#include <algorithm>
#include <concepts>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/value_interfaces.h"
#include "enterprise/common/lyx/value_type_index.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Detail {

// The 32-bit length of a payload of `size` bytes; throws Lyx::ModuleError 0xfa0001 for 4 GiB
// or more.
uint32_t ByteFormPayloadLength(size_t size);

// `Sink` offers Write(const uint8_t* data, uint32_t length), `data` borrowed for the call, and
// may offer `uint8_t* Room(size_t length)` (room for `length` bytes, valid until its next call)
// with `void Commit(size_t length)` (the first `length` bytes of the room are written), which
// texts and names are then encoded into directly. Each call writes one whole item (or a tag); a
// blob, string or error payload of 4 GiB or more throws as ByteFormPayloadLength does, before
// anything of its item is written.
template <typename Sink>
class ByteFormEncoder {
 public:
  explicit ByteFormEncoder(Sink& sink) : sink_(sink) {}

  void Tag(uint8_t tag) { sink_.Write(&tag, 1); }

  // The name as a string value of the UTF-16 form of its UTF-8 text.
  void Name(const StaticName& name) {
    const std::string_view text = name.GetView();
    // Most names are short and ASCII: each byte is its own UTF-16 unit, and the whole item goes
    // out in one write.
    if constexpr (kHasRoom) {
      if (text.size() <= kShortTextUnits) {
        uint8_t* item = sink_.Room(5 + 2 * text.size());
        item[0] = KindByte(ValueTypeIndex::kString);
        StoreLittleEndian(item + 1, static_cast<uint32_t>(2 * text.size()));
        unsigned char high = 0;
        for (size_t i = 0; i < text.size(); ++i) {
          const auto byte = static_cast<unsigned char>(text[i]);
          high |= byte;
          item[5 + 2 * i] = byte;
          item[6 + 2 * i] = 0;
        }
        if (high < 0x80) {
          sink_.Commit(5 + 2 * text.size());
          return;
        }
      }
    } else if (text.size() <= kShortTextUnits) {
      uint8_t item[5 + 2 * kShortTextUnits];
      item[0] = KindByte(ValueTypeIndex::kString);
      StoreLittleEndian(item + 1, static_cast<uint32_t>(2 * text.size()));
      bool ascii = true;
      for (size_t i = 0; i < text.size() && ascii; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        ascii = byte < 0x80;
        item[5 + 2 * i] = byte;
        item[6 + 2 * i] = 0;
      }
      if (ascii) {
        sink_.Write(item, static_cast<uint32_t>(5 + 2 * text.size()));
        return;
      }
    }
    Common::String wide;
    Common::Utf8ToUtf16(wide, text.data(), text.size());
    Text(wide.data(), wide.size());
  }

  void Nil() { Tag(KindByte(ValueTypeIndex::kNil)); }

  // The kind byte of `T` and the value little-endian; a bool as one byte 0 or 1, a double as
  // its 64 bits.
  template <typename T>
  void Scalar(T value) {
    if constexpr (std::is_same_v<T, bool>) {
      Number(KindByte(ValueTypeIndex::kBoolean), static_cast<uint8_t>(value ? 1 : 0));
    } else if constexpr (std::is_same_v<T, double>) {
      Number(KindByte(ValueTypeIndex::kDouble), std::bit_cast<uint64_t>(value));
    } else {
      Number(KindByte(kValueTypeIndexOf<T>), value);
    }
  }

  void Blob(const std::vector<uint8_t>& value) {
    uint8_t head[5];
    head[0] = KindByte(ValueTypeIndex::kBlob);
    const uint32_t length = ByteFormPayloadLength(value.size());
    StoreLittleEndian(head + 1, length);
    sink_.Write(head, sizeof(head));
    if (length != 0) sink_.Write(value.data(), length);
  }

  void Guid(const Common::Guid& value) {
    // The stored bytes are the three numeric fields little-endian, then the eight 8-bit fields.
    uint8_t item[17];
    item[0] = KindByte(ValueTypeIndex::kGuid);
    std::memcpy(item + 1, value.Bytes().data(), 16);
    sink_.Write(item, sizeof(item));
  }

  void Text(const char16_t* units, size_t count) {
    const uint32_t length =
        ByteFormPayloadLength(count > std::numeric_limits<uint32_t>::max() / 2 ? size_t{1} << 32 : count * 2);
    if constexpr (kHasRoom && std::endian::native == std::endian::little) {
      uint8_t* item = sink_.Room(size_t{5} + length);
      item[0] = KindByte(ValueTypeIndex::kString);
      StoreLittleEndian(item + 1, length);
      std::memcpy(item + 5, units, length);
      sink_.Commit(size_t{5} + length);
      return;
    }
    if (count <= kShortTextUnits) {
      // The whole item in one write.
      uint8_t item[5 + 2 * kShortTextUnits];
      item[0] = KindByte(ValueTypeIndex::kString);
      StoreLittleEndian(item + 1, length);
      for (size_t i = 0; i < count; ++i) StoreLittleEndian(item + 5 + 2 * i, static_cast<uint16_t>(units[i]));
      sink_.Write(item, 5 + length);
      return;
    }
    uint8_t head[5];
    head[0] = KindByte(ValueTypeIndex::kString);
    StoreLittleEndian(head + 1, length);
    sink_.Write(head, sizeof(head));
    if constexpr (std::endian::native == std::endian::little) {
      sink_.Write(reinterpret_cast<const uint8_t*>(units), length);
    } else {
      uint8_t chunk[256];
      for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, sizeof(chunk) / 2);
        for (size_t i = 0; i < n; ++i) StoreLittleEndian(chunk + 2 * i, static_cast<uint16_t>(units[done + i]));
        sink_.Write(chunk, static_cast<uint32_t>(2 * n));
        done += n;
      }
    }
  }

  void Error(const Common::Error& value) {
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> bytes = value.Serialize(size);
    uint8_t head[5];
    head[0] = KindByte(ValueTypeIndex::kError);
    StoreLittleEndian(head + 1, size);
    sink_.Write(head, sizeof(head));
    if (size != 0) sink_.Write(bytes.get(), size);
  }

 private:
  // Texts of up to this many UTF-16 units are written as one item.
  static constexpr size_t kShortTextUnits = 128;
  static constexpr bool kHasRoom = requires(Sink& sink, size_t n) {
    { sink.Room(n) } -> std::same_as<uint8_t*>;
    sink.Commit(n);
  };

  static constexpr uint8_t KindByte(ValueTypeIndex kind) { return static_cast<uint8_t>(kind); }

  // Stores `value` little-endian at `out`.
  template <typename T>
  static void StoreLittleEndian(uint8_t* out, T value) {
    static_assert(std::is_integral_v<T>, "integers only");
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
      out[i] = static_cast<uint8_t>(bits & 0xffu);
      if constexpr (sizeof(T) > 1) bits = static_cast<U>(bits >> 8);
    }
  }

  template <typename T>
  void Number(uint8_t kind, T value) {
    uint8_t item[1 + sizeof(T)];
    item[0] = kind;
    StoreLittleEndian(item + 1, value);
    sink_.Write(item, sizeof(item));
  }

  Sink& sink_;
};

}  // namespace Lyx::Detail
