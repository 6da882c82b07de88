// The walker that writes the unit byte form.
#include "enterprise/common/lyx/binary_data_provider.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

constexpr uint8_t kBeginTag = 'U';
constexpr uint8_t kEndTag = 'E';
constexpr uint8_t kArrayTag = 'A';
constexpr uint8_t kCompositeTag = 'C';
constexpr uint8_t kPropertyTag = 'P';
constexpr uint8_t kTraitTag = 'T';

// Texts of up to this many UTF-16 units are written as one item.
constexpr size_t kShortTextUnits = 128;

constexpr uint8_t KindByte(ValueTypeIndex kind) { return static_cast<uint8_t>(kind); }

// Stores `value` little-endian at `out`.
template <typename T>
void StoreLittleEndian(uint8_t* out, T value) {
  static_assert(std::is_integral_v<T>, "integers only");
  using U = std::make_unsigned_t<T>;
  U bits = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) {
    out[i] = static_cast<uint8_t>(bits & 0xffu);
    if constexpr (sizeof(T) > 1) bits = static_cast<U>(bits >> 8);
  }
}

// The 32-bit length of a payload of `size` bytes; 4 GiB or more cannot be written.
uint32_t PayloadLength(size_t size) {
  if (size <= std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(size);
  throw ModuleError(::Lyx::Detail::MakeObjectModelError(
      kErrorMissingOrInvalid, Common::LookupLocalizedText(Common::Texts::kLyxByteFormValueTooLong),
      COMMON_ERROR_LOCATION()));
}

}  // namespace

void BinaryDataProvider::BeginUnit() { consumer_.Write(&kBeginTag, 1); }
void BinaryDataProvider::End() { consumer_.Write(&kEndTag, 1); }

void BinaryDataProvider::Property(const StaticName& name) {
  consumer_.Write(&kPropertyTag, 1);
  Name(name);
}

void BinaryDataProvider::Trait(const StaticName& name) {
  consumer_.Write(&kTraitTag, 1);
  Name(name);
}

void BinaryDataProvider::Name(const StaticName& name) {
  const std::string_view text = name.GetView();
  // Most names are short and ASCII: each byte is its own UTF-16 unit, and the whole item goes
  // out in one write.
  if (text.size() <= kShortTextUnits) {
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
      consumer_.Write(item, static_cast<uint32_t>(5 + 2 * text.size()));
      return;
    }
  }
  Common::String wide;
  Common::Utf8ToUtf16(wide, text.data(), text.size());
  Text(wide.data(), wide.size());
}

void BinaryDataProvider::Nil() {
  const uint8_t kind = KindByte(ValueTypeIndex::kNil);
  consumer_.Write(&kind, 1);
}

template <typename T>
void BinaryDataProvider::Number(uint8_t kind, T value) {
  uint8_t item[1 + sizeof(T)];
  item[0] = kind;
  StoreLittleEndian(item + 1, value);
  consumer_.Write(item, sizeof(item));
}

void BinaryDataProvider::Bool(bool value) {
  Number(KindByte(ValueTypeIndex::kBoolean), static_cast<uint8_t>(value ? 1 : 0));
}
void BinaryDataProvider::Byte(unsigned char value) { Number(KindByte(ValueTypeIndex::kByte), value); }
void BinaryDataProvider::SByte(signed char value) { Number(KindByte(ValueTypeIndex::kSByte), value); }
void BinaryDataProvider::Word(unsigned short value) { Number(KindByte(ValueTypeIndex::kWord), value); }
void BinaryDataProvider::SWord(short value) { Number(KindByte(ValueTypeIndex::kSWord), value); }
void BinaryDataProvider::DWord(unsigned int value) { Number(KindByte(ValueTypeIndex::kDWord), value); }
void BinaryDataProvider::SDWord(int value) { Number(KindByte(ValueTypeIndex::kSDWord), value); }
void BinaryDataProvider::QWord(unsigned long long value) { Number(KindByte(ValueTypeIndex::kQWord), value); }
void BinaryDataProvider::SQWord(long long value) { Number(KindByte(ValueTypeIndex::kSQWord), value); }
void BinaryDataProvider::Double(double value) {
  Number(KindByte(ValueTypeIndex::kDouble), std::bit_cast<uint64_t>(value));
}

void BinaryDataProvider::Blob(const ByteArray& value) {
  uint8_t head[5];
  head[0] = KindByte(ValueTypeIndex::kBlob);
  const uint32_t length = PayloadLength(value.size());
  StoreLittleEndian(head + 1, length);
  consumer_.Write(head, sizeof(head));
  if (length != 0) consumer_.Write(value.data(), length);
}

void BinaryDataProvider::Guid(const Common::Guid& value) {
  // The stored bytes are the three numeric fields little-endian, then the eight 8-bit fields.
  uint8_t item[17];
  item[0] = KindByte(ValueTypeIndex::kGuid);
  std::memcpy(item + 1, value.Bytes().data(), 16);
  consumer_.Write(item, sizeof(item));
}

void BinaryDataProvider::String(const Common::String& value) { Text(value.data(), value.size()); }

void BinaryDataProvider::Text(const char16_t* units, size_t count) {
  const uint32_t length = PayloadLength(count > std::numeric_limits<uint32_t>::max() / 2 ? size_t{1} << 32 : count * 2);
  if (count <= kShortTextUnits) {
    // The whole item in one write.
    uint8_t item[5 + 2 * kShortTextUnits];
    item[0] = KindByte(ValueTypeIndex::kString);
    StoreLittleEndian(item + 1, length);
    for (size_t i = 0; i < count; ++i) StoreLittleEndian(item + 5 + 2 * i, static_cast<uint16_t>(units[i]));
    consumer_.Write(item, 5 + length);
    return;
  }
  uint8_t head[5];
  head[0] = KindByte(ValueTypeIndex::kString);
  StoreLittleEndian(head + 1, length);
  consumer_.Write(head, sizeof(head));
  if constexpr (std::endian::native == std::endian::little) {
    consumer_.Write(reinterpret_cast<const uint8_t*>(units), length);
  } else {
    uint8_t chunk[256];
    for (size_t done = 0; done < count;) {
      const size_t n = std::min(count - done, sizeof(chunk) / 2);
      for (size_t i = 0; i < n; ++i) StoreLittleEndian(chunk + 2 * i, static_cast<uint16_t>(units[done + i]));
      consumer_.Write(chunk, static_cast<uint32_t>(2 * n));
      done += n;
    }
  }
}

void BinaryDataProvider::Error(const Common::Error& value) {
  uint32_t size = 0;
  const std::unique_ptr<uint8_t[]> bytes = value.Serialize(size);
  uint8_t head[5];
  head[0] = KindByte(ValueTypeIndex::kError);
  StoreLittleEndian(head + 1, size);
  consumer_.Write(head, sizeof(head));
  if (size != 0) consumer_.Write(bytes.get(), size);
}

void BinaryDataProvider::Array(const View::ArrayValue&) { consumer_.Write(&kArrayTag, 1); }
void BinaryDataProvider::Composite(const View::CompositeValue&) { consumer_.Write(&kCompositeTag, 1); }

}  // namespace Lyx::Util
