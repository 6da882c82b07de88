// The unit byte form: the writer entry point, the reader and the rebuilding of a unit.
#include "enterprise/common/lyx/blob_walking_route.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/binary_data_provider.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_accumulator.h"
#include "enterprise/common/lyx/unit_building_walkers.h"
#include "enterprise/common/lyx/unit_walker.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x351351f36518c56aull;

constexpr uint8_t kLastKindByte = static_cast<uint8_t>(ValueTypeIndex::kError);

// The most input bytes that the malformed-input error shows.
constexpr size_t kMaxMalformedBytesShown = 1024;

// The byte form of the empty error: its version byte alone.
constexpr uint8_t kEmptyErrorForm = 0x01;

bool IsEmptyErrorForm(const uint8_t* bytes, uint32_t length) {
  return length == 0 || (length == 1 && bytes[0] == kEmptyErrorForm);
}

// Appends what it is given to a byte vector it borrows.
class BlobWriter final : public BinaryDataConsumer {
 public:
  explicit BlobWriter(ByteArray& bytes) : bytes_(bytes) {}
  void Write(const uint8_t* data, uint32_t length) override {
    if (length == 1) {
      bytes_.push_back(*data);  // tags and nil: most writes are one byte
      return;
    }
    bytes_.insert(bytes_.end(), data, data + length);
  }

 private:
  ByteArray& bytes_;
};

// Thrown by the rebuilding walker when a unit would open deeper than the limit; the reader
// turns it into the malformed-input error at the item that opened it.
struct NestingTooDeep {};

// The building walker of UnitFromBinary: refuses a nesting deeper than the limit, so that the
// recursive walks, comparisons and destruction of the unit stay within the stack.
class BoundedBuildingWalker final : public UnitBuildingWalker {
 public:
  explicit BoundedBuildingWalker(UnitAccumulator& accumulator)
      : UnitBuildingWalker(accumulator), accumulator_(accumulator) {}

  void Property(const StaticName& name) override {
    UnitBuildingWalker::Property(name);
    Check();
  }
  void Trait(const StaticName& name) override {
    UnitBuildingWalker::Trait(name);
    Check();
  }
  void Nil() override {
    UnitBuildingWalker::Nil();
    Check();
  }
  void Bool(bool value) override {
    UnitBuildingWalker::Bool(value);
    Check();
  }
  void Byte(unsigned char value) override {
    UnitBuildingWalker::Byte(value);
    Check();
  }
  void SByte(signed char value) override {
    UnitBuildingWalker::SByte(value);
    Check();
  }
  void Word(unsigned short value) override {
    UnitBuildingWalker::Word(value);
    Check();
  }
  void SWord(short value) override {
    UnitBuildingWalker::SWord(value);
    Check();
  }
  void DWord(unsigned int value) override {
    UnitBuildingWalker::DWord(value);
    Check();
  }
  void SDWord(int value) override {
    UnitBuildingWalker::SDWord(value);
    Check();
  }
  void QWord(unsigned long long value) override {
    UnitBuildingWalker::QWord(value);
    Check();
  }
  void SQWord(long long value) override {
    UnitBuildingWalker::SQWord(value);
    Check();
  }
  void Double(double value) override {
    UnitBuildingWalker::Double(value);
    Check();
  }
  void Blob(const ByteArray& value) override {
    UnitBuildingWalker::Blob(value);
    Check();
  }
  void Guid(const Common::Guid& value) override {
    UnitBuildingWalker::Guid(value);
    Check();
  }
  void String(const Common::String& value) override {
    UnitBuildingWalker::String(value);
    Check();
  }
  void Error(const Common::Error& value) override {
    UnitBuildingWalker::Error(value);
    Check();
  }
  void Array(const View::ArrayValue& value) override {
    UnitBuildingWalker::Array(value);
    Check();
  }
  void Composite(const View::CompositeValue& value) override {
    UnitBuildingWalker::Composite(value);
    Check();
  }

 private:
  void Check() const {
    if (accumulator_.Depth() > kMaxByteFormNesting) throw NestingTooDeep();
  }

  UnitAccumulator& accumulator_;
};

// Plays one input onto one walker; positions are indexes into the input.
class ByteFormReader {
 public:
  ByteFormReader(const uint8_t* data, size_t size, UnitWalker& walker) : data_(data), size_(size), walker_(walker) {}

  void Run() {
    walker_.BeginUnit();
    try {
      while (position_ < size_) Item();
    } catch (const NestingTooDeep&) {
      Malformed(item_start_);
    }
  }

 private:
  void Item() {
    item_start_ = position_;
    switch (data_[position_]) {
      case 'A':
        walker_.Array(empty_array_);
        ++position_;
        return;
      case 'C':
        walker_.BeginUnit();
        walker_.Composite(empty_composite_);
        ++position_;
        return;
      case 'E':
        walker_.End();
        ++position_;
        return;
      case 'U':
        walker_.BeginUnit();
        ++position_;
        return;
      case 'P':
      case 'T': {
        const bool property = data_[position_] == 'P';
        const StaticName& name = ReadName();
        if (property) {
          walker_.Property(name);
        } else {
          walker_.Trait(name);
        }
        // A value may follow the name directly, without "U".
        if (position_ < size_ && data_[position_] <= kLastKindByte) {
          item_start_ = position_;
          ReadValue();
        }
        return;
      }
      default:
        if (data_[position_] > kLastKindByte) Malformed(position_);
        ReadValue();
        return;
    }
  }

  // True when `count` bytes follow `at` inside the input.
  bool Holds(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }

  // The payload of `count` bytes at `at`, which ends inside the input, or the item is malformed.
  const uint8_t* Payload(size_t at, size_t count) const {
    if (!Holds(at, count)) Malformed(item_start_);
    return data_ + at;
  }

  template <typename T>
  T Number(size_t at) const {
    const uint8_t* bytes = Payload(at, sizeof(T));
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<std::make_unsigned_t<T>>((bits << 8) | bytes[i]);
    return static_cast<T>(bits);
  }

  // A payload with its 32-bit length in front, at `at`; moves the position past it.
  const uint8_t* LengthAndBytes(size_t at, uint32_t& length) {
    length = Number<uint32_t>(at);
    const uint8_t* bytes = Payload(at + 4, length);
    position_ = at + 4 + length;
    return bytes;
  }

  // floor(length / 2) UTF-16LE units into the scratch text.
  const Common::String& Units(const uint8_t* bytes, uint32_t length) {
    const size_t count = length / 2;
    text_.resize(count);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(text_.data(), bytes, count * 2);
    } else {
      for (size_t i = 0; i < count; ++i) text_[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return text_;
  }

  // When the UTF-16LE units are all ASCII (as most names are), their text up to the first 0 unit;
  // false otherwise.
  static bool AsciiText(const uint8_t* bytes, uint32_t length, std::string& text) {
    const size_t count = length / 2;
    text.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t low = bytes[2 * i];
      if (bytes[2 * i + 1] != 0 || low >= 0x80) return false;
      if (low == 0) {
        text.resize(i);
        return true;
      }
      text[i] = static_cast<char>(low);
    }
    return true;
  }

  // The tag, a byte taken to be the string kind byte, the length and the units. Valid until the
  // next name is read.
  const StaticName& ReadName() {
    if (!Holds(position_, 2)) Malformed(item_start_);
    uint32_t length = 0;
    const uint8_t* bytes = LengthAndBytes(position_ + 2, length);
    // The same few names recur all over a tree: each is decoded once.
    // The slot is picked by the length and three of the bytes: cheap, and rarely shared by two
    // names of one tree (which then only decode again).
    uint32_t key = length;
    if (length >= 2)
      key ^= (uint32_t{bytes[0]} << 8) ^ (uint32_t{bytes[length / 2]} << 16) ^ (uint32_t{bytes[length - 2]} << 24);
    CachedName& cached = names_[(key * 0x9e3779b1u) >> 26];
    if (cached.filled && cached.bytes.size() == length &&
        (length == 0 || std::memcmp(cached.bytes.data(), bytes, length) == 0)) {
      return cached.name;
    }
    std::string text;
    if (!AsciiText(bytes, length, text)) {
      const Common::String& units = Units(bytes, length);
      Common::Utf16ToUtf8(text, units.data(), units.size());
    }
    cached.bytes.assign(bytes, bytes + length);
    cached.name = StaticName::Owning(text);
    cached.filled = true;
    return cached.name;
  }

  // The value whose kind byte (0 to 14) is at the position.
  void ReadValue() {
    const size_t at = position_ + 1;
    switch (static_cast<ValueTypeIndex>(data_[position_])) {
      case ValueTypeIndex::kNil:
        position_ = at;
        walker_.Nil();
        return;
      case ValueTypeIndex::kBoolean:
        position_ = at + 1;
        walker_.Bool(Number<uint8_t>(at) != 0);
        return;
      case ValueTypeIndex::kByte:
        position_ = at + 1;
        walker_.Byte(Number<uint8_t>(at));
        return;
      case ValueTypeIndex::kSByte:
        position_ = at + 1;
        walker_.SByte(Number<int8_t>(at));
        return;
      case ValueTypeIndex::kWord:
        position_ = at + 2;
        walker_.Word(Number<uint16_t>(at));
        return;
      case ValueTypeIndex::kSWord:
        position_ = at + 2;
        walker_.SWord(Number<int16_t>(at));
        return;
      case ValueTypeIndex::kDWord:
        position_ = at + 4;
        walker_.DWord(Number<uint32_t>(at));
        return;
      case ValueTypeIndex::kSDWord:
        position_ = at + 4;
        walker_.SDWord(Number<int32_t>(at));
        return;
      case ValueTypeIndex::kQWord:
        position_ = at + 8;
        walker_.QWord(Number<uint64_t>(at));
        return;
      case ValueTypeIndex::kSQWord:
        position_ = at + 8;
        walker_.SQWord(Number<int64_t>(at));
        return;
      case ValueTypeIndex::kDouble:
        position_ = at + 8;
        walker_.Double(std::bit_cast<double>(Number<uint64_t>(at)));
        return;
      case ValueTypeIndex::kBlob: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        walker_.Blob(ByteArray(bytes, bytes + length));
        return;
      }
      case ValueTypeIndex::kGuid: {
        const uint8_t* bytes = Payload(at, 16);
        position_ = at + 16;
        walker_.Guid(Common::Guid::FromBytes(std::span<const uint8_t, 16>(bytes, 16)));
        return;
      }
      case ValueTypeIndex::kString: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        walker_.String(Units(bytes, length));
        return;
      }
      case ValueTypeIndex::kError: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        Common::Error error = Common::Error::Deserialize(bytes, length);
        // Only the empty payload and the empty error's form read as no record; anything else
        // that does is not an error's byte form, and must not become a success.
        if (error.GetHead() == nullptr && !IsEmptyErrorForm(bytes, length)) Malformed(item_start_);
        walker_.Error(error);
        return;
      }
      case ValueTypeIndex::kArray:
      case ValueTypeIndex::kComposite:
        break;  // no kind byte: the callers pass only bytes up to 14
    }
    Malformed(position_);
  }

  // The malformed-input error at `position`, naming the whole input.
  [[noreturn]] void Malformed(size_t position) const {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    // A text four times the size of a large input would itself exhaust memory: past the limit
    // the input is cut and marked "...".
    const size_t shown = std::min(size_, kMaxMalformedBytesShown);
    Common::String hex;
    hex.reserve(shown * 2 + 3);
    for (size_t i = 0; i < shown; ++i) {
      hex.push_back(kDigits[data_[i] >> 4]);
      hex.push_back(kDigits[data_[i] & 0xf]);
    }
    if (shown < size_) hex.append(u"...");
    const std::string decimal = std::to_string(static_cast<unsigned long long>(position));
    const Common::String text = Common::SubstitutePlaceholders(
        Common::String(Common::LookupLocalizedText(Common::Texts::kLyxMalformedByteForm)),
        {hex, Common::String(decimal.begin(), decimal.end())});
    throw Common::Error(kErrorMalformedByteForm, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "Follow", 251));
  }

  const uint8_t* data_;
  size_t size_;
  UnitWalker& walker_;
  size_t position_ = 0;
  // The first byte of the item being read.
  size_t item_start_ = 0;
  // Reused for every text, so reading a string allocates only when it outgrows the last.
  Common::String text_;
  // Names by the bytes they were read from.
  struct CachedName {
    std::vector<uint8_t> bytes;
    StaticName name;
    bool filled = false;
  };
  CachedName names_[64];  // as many as the slot's 6 bits pick
  // Stand-ins for Array and Composite, which have no value in memory to hand over.
  const ArrayValueHolder empty_array_;
  const CompositeValueHolder empty_composite_;
};

}  // namespace

void UnitToBinary(const View::Unit& unit, ByteArray& bytes) {
  BlobWriter writer(bytes);
  BinaryDataProvider provider(writer);
  WalkValueFirstGuide guide;
  WalkHierarchy(unit, guide, provider);
}

void Follow(const uint8_t* data, size_t size, UnitWalker& walker) { ByteFormReader(data, size, walker).Run(); }

std::unique_ptr<Construction::Unit> UnitFromBinary(const ByteArray& bytes, const Construction::UnitFactory& factory) {
  if (bytes.empty()) return nullptr;
  UnitAccumulator accumulator(factory);
  BoundedBuildingWalker walker(accumulator);
  Follow(bytes.data(), bytes.size(), walker);
  return accumulator.Result();
}

}  // namespace Lyx::Util
